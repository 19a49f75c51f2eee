#pragma once
// What the sub-commands share: their arguments (one input file and, for most,
// -o OUTPUT), their one-line messages, and reading and writing the files they
// are given. Any path serves, not only DOS names in the current directory;
// "-" as the output is standard output.

#include <cstddef>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "image/data_check.h"
#include "model/programming_data.h"
#include "platform/dos_files.h"

namespace qm590 {

inline constexpr int command_succeeded = 0;
inline constexpr int command_failed = 1;
inline constexpr int command_misused = 2;

// The shape of a command's arguments.
struct CommandForm {
  const char* command;     // its name in the command table, for the usage
  const char* input_kind;  // "data file", "image": what the messages call the input
  bool has_output;         // takes -o OUTPUT
};

struct CommandFiles {
  std::string input;
  std::string output;  // empty for a command without -o
};

// The input and -o OUTPUT in any order. command_succeeded, or
// command_misused after the usage error has been reported.
int parse_command_files(const CommandForm& form, const std::vector<std::string>& args, CommandFiles& files);

// "qm590: COMMAND: message" and the command's usage line on standard error;
// answers command_misused.
int usage_error(const std::string& command, const std::string& message, std::ostream& err = std::cerr);
// "qm590: NAME: reason" on standard error, NAME "-" said as standard input;
// answers command_failed.
int command_failure(const std::string& name, const std::string& reason, std::ostream& err = std::cerr);
// The text of an errno in lower case ("no such file or directory").
std::string errno_text(int error_number);

// Why a file cannot be read or replaced, in plain words: the errno's text,
// or what stands at the name when that is no file to read or replace.
std::string file_failure_reason(platform::DiskError error, int error_number);

// The first `limit` bytes of a file, read as it holds them; "-" is standard
// input, read to its end (or the limit) whatever it is; a pipe, device or
// socket is refused at once, never waited on. False after the failure has been reported.
bool read_command_input(const std::string& name, std::size_t limit, std::string& bytes,
                        std::ostream& err = std::cerr);
// What the messages call an input: "standard input" for "-", else the name.
std::string input_name(const std::string& name);
// A data file into `data` as Load reads it, from the values of a fresh
// start. False, with the data at those values, after reporting a file
// that cannot be read or is not a data file. A file cut short is read all
// the same, with one line that says where it ends.
bool load_command_data(const std::string& name, ProgrammingData& data, std::ostream& err = std::cerr);
// The data check on `data`, its outcome in `check`. False after reporting,
// for the data file of that name, why it refuses the data.
bool passes_data_check(const std::string& name, const ProgrammingData& data, DataCheck& check,
                       std::ostream& err = std::cerr);
// The same for a check already made: true when it passed, else says why.
bool report_data_check(const std::string& name, const DataCheck& check, std::ostream& err);
// Why the check refuses the data, as report_data_check says it; "" when it passed.
std::string data_check_refusal(const DataCheck& check);
// The reference step in kHz as a plain decimal: "2.5", "5", "6.25".
std::string step_text(double step_khz);
// The whole output or none: a file is replaced only once its new bytes are
// complete and synced, and a failure leaves any earlier file as it was. "-"
// is standard output; a pipe, device or socket of the name is refused, never
// written or waited on, and so is an existing file that its owner may not
// write, unless --force was given. False after the failure has been reported.
bool write_command_output(const std::string& name, std::string_view bytes, std::ostream& err = std::cerr);
// Whether write_command_output would take the name, found out before the
// work (a read from the radio) rather than after; nothing is left behind.
// False after the reason has been reported.
bool can_write_command_output(const std::string& name, std::ostream& err = std::cerr);
// --force of the command line: read-only output files are replaced too. For
// the whole run of one command; off until set.
void set_force_replace(bool force);

// An argument that is an option word: it begins with - and is not "-" alone
// (standard input or output).
bool is_option_word(const std::string& arg);
// A flag taken out of the arguments wherever it stands before "--"; true
// when it was there.
bool take_flag(std::vector<std::string>& args, const std::string& flag);
// Where the options end: at the first "--", after which every argument is
// a file or a device, even one that begins with -; args.end() when none.
std::vector<std::string>::const_iterator options_end(const std::vector<std::string>& args);
// "qm590: write error: reason" once per run, for output that did not reach
// standard output.
void report_write_error(int error_number, std::ostream& err = std::cerr);
// At the end of a run: standard output flushed, and a write that failed
// anywhere in the run reported (once) and made status 1 at least.
int finish_standard_output(int status, std::ostream& err = std::cerr);

}  // namespace qm590
