#pragma once
// qm590 program FILE.DAT --port DEVICE, qm590 read FILE.DAT --port DEVICE and
// qm590 verify FILE.DAT --port DEVICE: Program and Read without the dialogs,
// and a Read compared with what a data file programs; each transfer is kept
// in the journal. Without --port they use the device kept for COM1 in
// ports.conf, else the one kept for COM2. The operator instructions become
// prompts on the terminal (--yes answers them), progress goes to standard
// error as a bar on a terminal or a line per pass otherwise, and Ctrl-C stops
// programming after the block in progress.

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace qm590 {

// The arguments after the command's name. 0 when the transfer completed (and,
// for read, the data file was written), 1 when it was refused, cancelled,
// failed or stopped by Ctrl-C, 128 + n when the signal n (SIGTERM, SIGHUP)
// stopped it at a block boundary, 2 on a usage error. Program takes
// --port once for each radio, and --repeat; read and verify one port.
int program_command_line(const std::vector<std::string>& args);
int read_command_line(const std::vector<std::string>& args);
// 0 when the image the radio sent is the one Program sends for FILE.DAT
// ("the radio holds FILE.DAT" on standard output); 1 with the differences,
// FILE -> RADIO, as compare_images (data_diff.h) lists them and "the radio
// does not hold FILE.DAT (N differences)", or when the file does not pass
// the check or the read fails. The journal keeps "holds" or "differs (N)".
int verify_command_line(const std::vector<std::string>& args);

// The same with the operator's answers read from `in`, the messages written
// to `err`, whether `err` is a terminal (a progress bar) or not, and what
// throws away answers typed ahead before each prompt.
enum class TransferDirection : uint8_t { program, read, verify };
int run_transfer_command(TransferDirection direction, const std::vector<std::string>& args, std::istream& in,
                         std::ostream& err, bool terminal, const std::function<void()>& discard_typed = {});
// verify, its result to `out`.
int run_verify_command(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                       std::ostream& err, bool terminal, const std::function<void()>& discard_typed = {});

// True when the two names are the same device: the same text, or the same
// file once links are followed (a symbolic link to /dev/pts/3 is /dev/pts/3).
bool same_device(const std::string& a, const std::string& b);

// A dialog's text as lines on the terminal ("|" ends each line).
std::string lines_of(const std::string& dialog_text);
// An operator instruction as a prompt: true when the answer is OK (Enter);
// false on q, or when no answer comes (end of input). What was typed before
// the prompt is discarded first.
bool ask_instruction(const std::string& dialog_text, std::istream& in, std::ostream& err,
                     const std::function<void()>& discard_typed);

// One state of the progress bar: "pass 3 of 7 [####....]  38%  6:50 left";
// a negative time left is not known yet ("-:--").
std::string progress_bar(const std::string& what, std::size_t done, std::size_t total, platform::Duration left);

}  // namespace qm590
