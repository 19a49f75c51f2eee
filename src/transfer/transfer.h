#pragma once
// Program and Read: the Transfer menu's two commands, and the same sequence
// for the batch commands. Both sequences check the port, run the data check
// before programming, take the operator through switching the box and the
// radio and set up the line; Program then sends the image seven times,
// Read receives the radio's image and decodes it.
//
// One sequence runs over a list of ports: the menu's Program and a single
// --port are a list of one; a fleet is a list of several, each port with its
// own box set-up and its own sending thread, so that every radio gets its
// bytes at the pace of a single Program. What the operator sees and answers
// on the way is a TransferFace: the dialogs, the command line's prompts, a
// test's script. The sequence returns one outcome per port, from which the
// caller keeps the journal.
//
// Every stop is taken at a block boundary: the operator's Esc or Ctrl-X (the
// face reads them), Ctrl-C, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2 and
// SIGALRM (caught while the set-up and the transfer run, and at the prompts
// after the set-up when the face's prompts can be stopped). The block being
// sent goes out whole and nothing after it; a stop during the box set-up or
// at a prompt ends the transfer before any further radio byte.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/data_check.h"
#include "image/image_decode.h"
#include "image/radio_image.h"
#include "link/byte_sender.h"
#include "platform/clock.h"

namespace qm590 {
namespace platform {
class SerialLine;
}

inline constexpr int program_passes = 7;
inline constexpr std::size_t program_blocks = static_cast<std::size_t>(program_passes) * block_count;

// The operator instructions, in the order the two commands show them.
enum class Instruction : uint8_t {
  switch_box_on,  // radio off, PB770 on: both commands
  radio_on,       // Program: turn the radio on
  radio_cloning,  // Read: cloning buttons held while turning the radio on
};
// The instruction as the dialogs show it, "|" ending each line; for several
// radios it counts them ("Turn On the 4 QM590 radios.").
const std::string& instruction_text(Instruction instruction);
std::string instruction_text(Instruction instruction, int radios);
// After a Program that sent all seven passes.
const std::string& led_message();

enum class TransferResult : uint8_t {
  completed,      // seven passes sent, or an image received and decoded
  no_port,        // no serial port to use
  data_refused,   // the data check found a problem
  cancelled,      // the operator cancelled an instruction or a retry
  set_up_failed,  // the device could not be opened or set up
  stopped,        // stopped by the operator or a signal, at a block boundary
  failed,         // the line failed, or no whole image came
};

// One port of a transfer.
struct TransferPort {
  std::string device;                    // the device to open, and the port's name in every message
  platform::SerialLine* line = nullptr;  // a line of the caller's own instead (tests, benchmarks)
};

// What became of one port.
struct PortOutcome {
  std::string device;
  TransferResult result = TransferResult::cancelled;
  std::string reason;        // failed, set_up_failed: why, without the device
  int stop_cause = 0;        // stopped: what asked (platform::stop_cause), 0 for a cancel
  std::string stopped_at;    // stopped: "during the box set-up", "after block 72 of pass 2", ...
  bool line_set_up = false;  // the box set-up ran on the port: a transfer took place
  // Program: whole blocks sent, of program_blocks, and what the sender saw.
  std::size_t blocks = 0;
  link::SendRecord record;
  // Program: the first pass as it went out (as far as it went); Read: the
  // bytes received, the sync bytes first.
  std::vector<uint8_t> image;
  // The local time the port began its set-up and the time it ended
  // ("2026-12-25 11:16:03 +0000"; empty when it never began).
  std::string started, ended;
  std::string verdict;  // verify: what the comparison found (set by the caller)
};

// "after block 72 of pass 2", "before the first block".
std::string stop_place(std::size_t whole_blocks);
// "stopped by Ctrl-C after block 72 of pass 2", "stopped by SIGTERM during
// the box set-up", "stopped by the operator" (a cancelled instruction): one
// wording for one port or many, the screens and the journal.
std::string stop_text(const PortOutcome& outcome);

struct TransferRun {
  // completed only when every port completed; otherwise the first of:
  // no_port, data_refused, cancelled, failed (any port failed or did not set
  // up), stopped.
  TransferResult result = TransferResult::failed;
  int stop_cause = 0;  // what stopped it, when something did
  std::vector<PortOutcome> ports{};
};

// What the operator sees and answers. The calls come on the calling thread.
class TransferFace {
 public:
  virtual ~TransferFace() = default;

  // The list of ports is empty: "COM port is unavailable".
  virtual void no_port() = 0;
  // The data check before Program: begins (the dialogs show their wait box),
  // and its result. The sequence has set reference_step when it passed; when
  // it did not, the face says why (and the dialogs open the channel editor).
  virtual void checking_data() {}
  virtual void data_checked(const DataCheck& check) = 0;
  // True when the operator answers OK; `radios` is the number of radios the
  // instruction is for.
  virtual bool confirm(Instruction instruction, int radios) = 0;
  // The box set-ups begin, at once on every port that opened (about 6
  // seconds in all); `devices` are those ports.
  virtual void setting_up(const std::vector<std::string>& /*devices*/) {}
  // A port did not open or take the box set-up; it takes no further part.
  // The reason names the device.
  virtual void set_up_failed(const std::string& reason) = 0;

  // The passes begin on `ports` ports.
  virtual void programming_started(int ports) = 0;
  // The system would not pace the senders in real time, or would not keep
  // their memory locked: each said once, with what would allow it.
  virtual void pacing_refused(const std::string& /*what*/) {}
  // Looked at between blocks, and every few milliseconds while the passes
  // and the wait for the radio run: a stop cause (stop_by_esc, ...) to stop
  // every port after its block in progress, else 0. It must not wait.
  virtual int poll_stop() { return 0; }
  // The ports as far as they got, while the passes run: after every few
  // bytes, each block and the end of each port. It must be quick.
  virtual void progress(const std::vector<PortOutcome>& /*ports*/) {}
  // Every port has ended, however: the wait box goes, the bell sounds, and
  // each port's result is said once. The LED message follows only when the
  // passes went out whole on every port.
  virtual void programming_ended(const std::vector<PortOutcome>& ports) = 0;
  virtual void look_at_led() = 0;

  // Read: the wait box, at each attempt.
  virtual void reading_started() = 0;
  // Every frame of the image, with the count received so far; it must be
  // quick, the next byte is due within a character time.
  virtual void image_progress(std::size_t /*received*/) {}
  // An image came whole and has been decoded: the wait box goes, the bell
  // sounds.
  virtual void image_received() = 0;
  // No whole image came: the wait box goes, "Communication failed"; true for
  // Retry. The reason says what happened, naming the device.
  virtual bool retry_read(const std::string& reason) = 0;
  // Read was stopped (the outcome says by what); the wait box goes.
  virtual void reading_stopped(const PortOutcome& /*outcome*/) {}

  // True when a stop signal returns the face's prompts at once (confirm
  // false, retry_read false): the signals then stay caught from the box
  // set-up to the end, so that one at a later prompt stops the transfer
  // there. Otherwise they end the program at a prompt as before.
  virtual bool prompts_stoppable() const { return false; }
  // The sequence is about to let the signals end the program again; the
  // stop signals are still caught. The command line holds them here until
  // it has kept the record.
  virtual void ending(const TransferRun& /*run*/) {}
};

struct ProgramOptions {
  // The data to program, checked and encoded with the step the check finds.
  // Unset: the full screen's programming_data, whose reference_step the
  // check sets.
  const ProgrammingData* data = nullptr;
  // Called once for each port after the data check, with the image encoded
  // from the data: what the port's radio is to receive (each pass the
  // same). Unset: every port gets that image.
  std::function<void(std::size_t port, RadioImage& image)> port_image{};
  // Tests: the options of the senders in place of those the clock calls for.
  const link::PacedSender::Options* sender = nullptr;
};

// The whole Program sequence on every port of the list.
TransferRun program_sequence(const std::vector<TransferPort>& ports, TransferFace& face,
                             const ProgramOptions& options = {});
// The whole Read sequence on one port (the list holds one; an empty list is
// no port). The data change only when a whole image came that holds what a
// radio holds: `decoded` when given (its band kept when the image names
// none), else the full screen's programming_data and the values beside it.
TransferRun read_sequence(const std::vector<TransferPort>& ports, TransferFace& face,
                          DecodedImage* decoded = nullptr);

// The wait box line of Program: the minutes that the passes still take, at
// one byte every byte pause ("Please Wait Approximately 11 Minutes" for all
// seven).
std::string programming_time_text(std::size_t blocks_left);

// The menu commands, on the dialogs, on the port that the selected COM port
// stands for. When the data check refuses the data, Program calls
// edit_refused (the editors, from the layer above) with the channel and the
// field it refused (channel 0: the common data; field 0: none named).
TransferRun program_command(void (*edit_refused)(int16_t channel, int field));
TransferRun read_command();
// The port of the menu commands: empty when there is none.
std::vector<TransferPort> selected_ports();

// Tests: the options of every sender in place of those the clock calls for,
// where ProgramOptions gives none (nullptr: the clock's).
void use_sender_options(const link::PacedSender::Options* options);

}  // namespace qm590
