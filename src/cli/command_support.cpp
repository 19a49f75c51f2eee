/*
 * Gives the commands their common ground: reading file arguments, loading data, writing output and
 * wording failures. The functions that read or write report a failure themselves and answer false,
 * so a caller only has to return its status. A named output passes through a ReplacementFile that
 * is opened, written and committed in this order, while "-" goes to std::cout, which
 * finish_standard_output flushes before it settles the exit status. Two flags last for the whole
 * process: force_replace, to be set before any output is opened, and write_error_reported.
 */
#include "cli/command_support.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "cli/commands.h"
#include "files/data_file.h"
#include "model/programming_data.h"
#include "platform/dos_files.h"
#include "platform/text_escape.h"

namespace qm590 {
namespace {

// The name the usage gives the output: the word after "-o" in the table.
std::string output_word(const char* command) {
  // From arguments such as "FILE.DAT -o FILE.csv [--all]" this takes "FILE.csv", the text between
  // "-o " and the next blank or the end. An unknown command or one without -o gives "FILE".
  const Command* entry = find_command(command);
  const std::string arguments = entry != nullptr ? entry->arguments : "";
  const std::size_t at = arguments.find("-o ");
  if (at == std::string::npos) return "FILE";
  const std::string rest = arguments.substr(at + 3);
  return rest.substr(0, rest.find(' '));
}

const char* const not_a_data_file = "not a data file of the QM590 radio (its first line is not QM590)";

// Reports a failure for the functions that answer true or false.
bool failed(const std::string& name, const std::string& reason, std::ostream& err) {
  command_failure(name, reason, err);
  return false;
}

bool force_replace = false;

// An existing regular file (through any link) that its owner may not write
// is kept as a guard against replacing a master file by mistake.
bool read_only_target(const std::string& name) {
  // A name that stat cannot find counts as not read-only and is left to open_path to judge. Only
  // the owner's write bit matters, not whether this process could write, so the guard holds for
  // root too.
  struct stat st {};
  return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

const char* const read_only_reason = "read-only (its owner may not write it); --force replaces it";

// The replacement of an output file, opened. A symbolic link stays and the
// file it names is the one replaced; a pipe, device or socket is refused
// here, before any byte. False after the reason has been reported.
bool open_output(const std::string& name, platform::ReplacementFile& file, std::ostream& err) {
  if (!force_replace && read_only_target(name)) return failed(name, read_only_reason, err);
  const platform::DiskError error = file.open_path(name);
  if (error == platform::DiskError::none) return true;
  return failed(name, file_failure_reason(error, file.error_number()), err);
}

}  // namespace

int parse_command_files(const CommandForm& form, const std::vector<std::string>& args, CommandFiles& files) {
  files = {};
  bool have_output = false;
  bool operands = false;  // after --
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Only the first "--" ends the options; a second one is an operand like any other word.
    if (!operands && args[i] == "--") {
      operands = true;
    } else if (operands) {
      if (!files.input.empty())
        return usage_error(form.command,
                           std::string("one ") + form.input_kind + " only, " + args[i] + " is one too many");
      files.input = args[i];
    } else if (form.has_output && args[i] == "-o") {
      // The word after -o is taken as the name without a look at its form, which lets "-" through.
      // have_output, not an empty name, records that the option was seen.
      if (i + 1 >= args.size()) return usage_error(form.command, "-o needs a file name, or - for standard output");
      if (have_output) return usage_error(form.command, "-o is given twice");
      files.output = args[++i];
      have_output = true;
    } else if (is_option_word(args[i])) {
      // A lone "-" is no option word, so it passes on as the input and means standard input.
      return usage_error(form.command, "unknown option " + args[i]);
    } else if (files.input.empty()) {
      files.input = args[i];
    } else {
      return usage_error(form.command,
                         std::string("one ") + form.input_kind + " only, " + args[i] + " is one too many");
    }
  }
  // An empty argument counts as a missing one, since emptiness is the mark for no input yet.
  if (files.input.empty()) return usage_error(form.command, std::string("the ") + form.input_kind + " is missing");
  if (form.has_output && !have_output) {
    return usage_error(form.command, "-o " + output_word(form.command) + " is missing (- for standard output)");
  }
  return command_succeeded;
}

int usage_error(const std::string& command, const std::string& message, std::ostream& err) {
  const Command* entry = find_command(command);
  err << "qm590: " << command << ": " << message << "\nusage: qm590 " << command << " "
      << (entry != nullptr ? entry->arguments : "") << "\n";
  return command_misused;
}

// Returns command_failed in every case, so that a command can report and return in one statement.
int command_failure(const std::string& name, const std::string& reason, std::ostream& err) {
  // Names and reasons come from files, devices and the command line.
  err << "qm590: " << platform::escape_control_bytes(input_name(name)) << ": "
      << platform::escape_control_bytes(reason) << "\n";
  return command_failed;
}

std::string errno_text(int error_number) { return platform::errno_text(error_number); }

std::string file_failure_reason(platform::DiskError error, int error_number) {
  if (error == platform::DiskError::not_a_file) return "not a regular file (a pipe, device or socket)";
  if (error == platform::DiskError::broken_link) return "a symbolic link to a file that does not exist";
  // An error number of 0 would give the text for success, so it is replaced by a general I/O
  // error.
  return errno_text(error_number != 0 ? error_number : EIO);
}

bool read_command_input(const std::string& name, std::size_t limit, std::string& bytes, std::ostream& err) {
  int error_number = 0;
  const platform::DiskError error = name == "-" ? platform::read_standard_input(bytes, limit, &error_number)
                                                : platform::read_file(name, bytes, limit, &error_number);
  if (error == platform::DiskError::none) return true;
  return failed(name, file_failure_reason(error, error_number), err);
}

std::string input_name(const std::string& name) { return name == "-" ? "standard input" : name; }

bool load_command_data(const std::string& name, ProgrammingData& data, std::ostream& err) {
  data = ProgrammingData{};
  std::string bytes;
  if (!read_command_input(name, data_file_read_limit, bytes, err)) return false;
  // Parsing works on a copy, so after a refused file the caller's data holds defaults and not half
  // of a file. A cut file is only reported, under the same name, and still loads.
  ProgrammingData loaded = data;
  int values = 0;
  if (!read_data_file(bytes, loaded, &values)) {
    return failed(name, not_a_data_file, err);
  }
  // Read as Load reads it, but not in silence: a cut file is a lost channel.
  if (const std::string cut = cut_data_file_text(values); !cut.empty())
    command_failure(input_name(name), cut, err);
  data = loaded;
  return true;
}

bool passes_data_check(const std::string& name, const ProgrammingData& data, DataCheck& check, std::ostream& err) {
  check = check_data(data);
  return report_data_check(name, check, err);
}

bool report_data_check(const std::string& name, const DataCheck& check, std::ostream& err) {
  const std::string refusal = data_check_refusal(check);
  // An empty refusal means that the check passed: true is returned and nothing is printed.
  return refusal.empty() || failed(name, refusal, err);
}

std::string data_check_refusal(const DataCheck& check) {
  if (check.result == check_no_channel)
    return "At least one channel must be programmed: no channel has a receive frequency";
  if (check.result == check_no_common_step)
    return "INVALID frequency in " + channel_name(check.channel) +
           ": Common Reference Frequency could not be found";
  if (check.result == check_out_of_range) return check.reason;
  return {};
}

// Without a precision to_chars writes the shortest text that reads back as the same number, "12.5"
// or "5", which fits well within 32 characters. It adds no terminating zero, so the end pointer
// sets the length.
std::string step_text(double step_khz) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, step_khz).ptr;
  return std::string(text, end);
}

bool write_command_output(const std::string& name, std::string_view bytes, std::ostream& err) {
  if (name == "-") {
    // Clears an old error number, so that a failure is not explained by an earlier, unrelated one.
    // The flush below brings a failure out here, while it can still be returned.
    errno = 0;
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::cout.flush();
    if (std::cout) return true;
    report_write_error(errno, err);
    return false;
  }
  platform::ReplacementFile file;
  if (!open_output(name, file, err)) return false;
  platform::DiskError error = file.write(bytes);
  // Commits only after a complete write; whichever of the two steps failed, its error is the one
  // reported.
  if (error == platform::DiskError::none) error = file.commit();
  if (error == platform::DiskError::none) return true;
  return failed(name, file_failure_reason(error, file.error_number()), err);
}

bool can_write_command_output(const std::string& name, std::ostream& err) {
  // Opens through the same function as the real write, so both apply the same read-only guard and
  // --force setting, but the probe is dropped without a commit.
  platform::ReplacementFile probe;  // it leaves nothing behind
  return name == "-" || open_output(name, probe, err);
}

void set_force_replace(bool force) { force_replace = force; }

bool is_option_word(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

// Removes every occurrence before "--" and leaves the operands alone: "a --all b -- --all" becomes
// "a b -- --all" with the answer true.
bool take_flag(std::vector<std::string>& args, const std::string& flag) {
  const auto operands = std::find(args.begin(), args.end(), "--");
  const auto end = std::remove(args.begin(), operands, flag);
  // Must be worked out before the erase, which invalidates both iterators.
  const bool given = end != operands;
  args.erase(end, operands);
  return given;
}

std::vector<std::string>::const_iterator options_end(const std::vector<std::string>& args) {
  return std::find(args.begin(), args.end(), "--");
}

namespace {
bool write_error_reported = false;
}  // namespace

void report_write_error(int error_number, std::ostream& err) {
  // After a failed write std::cout stays in its failed state, so finish_standard_output meets the
  // same failure again; this keeps it to one message.
  if (write_error_reported) return;
  write_error_reported = true;
  err << "qm590: write error: " << errno_text(error_number != 0 ? error_number : EIO) << "\n";
}

int finish_standard_output(int status, std::ostream& err) {
  errno = 0;
  std::cout.flush();
  // Both the C++ stream and C's stdout are tested, since either may hold an error.
  const bool failed_write = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  if (!failed_write) return status;
  report_write_error(errno, err);
  // A failure turns success into command_failed, but a status that already tells of an error, such
  // as command_misused, is kept.
  return status == command_succeeded ? command_failed : status;
}

}  // namespace qm590
