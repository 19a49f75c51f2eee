#pragma once
// A fleet: one Program on several ports side by side, one radio behind a
// PB770 box on each. The data is checked once and the operator is asked once
// for all the radios; each port then gets its own box set-up and its own
// sending thread with its own schedule, so each radio gets its bytes at the
// pace of a single Program. A port that fails stops only its own radio.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "wriread/byte_sender.h"
#include "wriread/radio_image.h"
#include "wriread/transfer.h"

namespace qm590 {
namespace platform {
class SerialLine;
}

inline constexpr std::size_t fleet_blocks = static_cast<std::size_t>(program_passes) * block_count;

struct FleetPort {
  std::string device;                    // the device to open, and the port's name in every message
  platform::SerialLine* line = nullptr;  // tests: the line to use instead of opening the device
};

enum class FleetOutcome : uint8_t {
  waiting,    // not begun, or still sending
  completed,  // seven passes sent
  stopped,    // stopped after a block, or cancelled before the passes
  failed,     // the device did not open, or the line failed
};

// One port, as far as it got.
struct FleetPortResult {
  FleetOutcome outcome = FleetOutcome::waiting;
  std::string reason;        // failed: why (the device is not named in it)
  std::size_t blocks = 0;    // whole blocks sent, of fleet_blocks
  SendRecord record;         // what its sender saw
};

class FleetFace {
 public:
  virtual ~FleetFace() = default;

  // The data check, once for all the radios: true when it passed and set
  // reference_step.
  virtual bool data_check_passed() = 0;
  // The instruction for `radios` radios at once (fleet_instruction_text).
  virtual bool confirm(Instruction instruction, int radios) = 0;
  // The box set-ups begin, on every port at once (about 6 seconds in all).
  virtual void setting_up_lines(int /*ports*/) {}
  // A port did not open or take the box set-up; it takes no further part.
  virtual void set_up_failed(std::size_t port, const std::string& reason) = 0;
  virtual void programming_started() = 0;
  // The system would not pace the senders in real time.
  virtual void pacing_refused(const std::string& /*reason*/) {}
  // Called on the port's own thread after each of its blocks (pass 1..7,
  // block 1..484), on several threads at once: true to stop that port here.
  // It must not wait.
  virtual bool stop_after_block(std::size_t port, int pass, int block) = 0;
  // On the calling thread, after every few blocks of a port (under a
  // second), the last block of each pass, and the end of each port.
  virtual void progress(const std::vector<FleetPortResult>& ports) = 0;
  // After every port has ended, before the LED message.
  virtual void programming_ended(const std::vector<FleetPortResult>& ports) = 0;
  virtual void look_at_led() = 0;
  // A journal entry could not be kept; the message names the file.
  virtual void journal_failed(const std::string& message) = 0;
};

struct FleetRun {
  // completed only when every radio completed; data_refused and cancelled
  // as for one port; failed or stopped otherwise (failed when any failed).
  TransferResult result = TransferResult::failed;
  std::vector<FleetPortResult> ports;
};

// The whole Program sequence on every port. `data_file` names the data in
// each port's journal entry.
FleetRun program_fleet(const std::vector<FleetPort>& ports, const std::string& data_file, FleetFace& face);

// The instruction for several radios, made from the one for a single radio
// ("Turn On the 4 QM590 radios."); for one radio it is that text unchanged.
std::string fleet_instruction_text(Instruction instruction, int radios);

}  // namespace qm590
