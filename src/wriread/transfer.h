#pragma once
// Program and Read: the Transfer menu's two commands. The frames check the
// port, run the data check before programming, take the operator through
// switching the box and the radio and set up the line; program_radio sends
// the image seven times, read_radio receives the radio's image and decodes it.
//
// The sequence is the same for the dialogs and for the batch commands; what
// the operator sees and answers on the way is a TransferFace. The calls
// without a face are the menu commands, on the dialogs.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "wriread/byte_sender.h"

namespace qm590 {

struct TransferRecord;  // wriread/transfer_record.h

inline constexpr int program_passes = 7;

// The operator instructions, in the order the two commands show them.
enum class Instruction : uint8_t {
  switch_box_on,  // radio off, PB770 on: both commands
  radio_on,       // Program: turn the radio on
  radio_cloning,  // Read: cloning buttons held while turning the radio on
};
// The instruction as the dialogs show it, "|" ending each line.
const std::string& instruction_text(Instruction instruction);
// After Program, whether it ran to its end or was stopped.
const std::string& led_message();

enum class TransferResult : uint8_t {
  completed,      // seven passes sent, or an image received and decoded
  no_port,        // no serial port to use
  data_refused,   // the data check found a problem
  cancelled,      // the operator cancelled an instruction or a retry
  set_up_failed,  // the device could not be opened or set up
  stopped,        // Program stopped by the operator after a block
  failed,         // the line failed, or no whole image came
};

// The wait box line of Program: the minutes that the passes still take, at
// one byte every byte pause ("Please Wait Approximately 11 Minutes" for all
// seven).
std::string programming_time_text(std::size_t blocks_left);

// A RecordingFace (transfer_record.h) passes every call on to the face it
// stands before: a call added here is passed on there too.
class TransferFace {
 public:
  virtual ~TransferFace() = default;

  // "COM port is unavailable".
  virtual void no_port() = 0;
  // The data check before Program: true when it passed and set
  // reference_step; otherwise the face has shown why.
  virtual bool data_check_passed() = 0;
  // True when the operator answers OK.
  virtual bool confirm(Instruction instruction) = 0;
  // The device would not open or take the line settings; the reason names it.
  virtual void set_up_failed(const std::string& reason) = 0;
  // The line set-up begins (about 6 seconds of box commands).
  virtual void setting_up_line() {}

  // The wait box of Program, then the passes.
  virtual void programming_started() = 0;
  // The system would not let the bytes be paced in real time; they go out at
  // normal priority. The reason says what would allow it.
  virtual void pacing_refused(const std::string& /*reason*/) {}
  // After each block: the pass 1..7 and block 1..484 just sent. True to stop
  // here; it must not wait.
  virtual bool stop_after_block(int pass, int block) = 0;
  // The wait box goes and the bell sounds, however Program ended.
  virtual void programming_ended() = 0;
  // The LED message, after the passes or a stop.
  virtual void look_at_led() = 0;
  // The line failed while sending; nothing more was sent.
  virtual void line_failed(const std::string& reason) = 0;

  // The wait box of Read, at each attempt.
  virtual void reading_started() = 0;
  // Looked at while Read waits for the radio: true ends the wait at once,
  // and the Read with it. It must not wait.
  virtual bool stop_waiting() { return false; }
  // Called every few bytes of the image with the count received so far; it
  // must be quick, the next byte is due within a character time.
  virtual void image_progress(std::size_t received) = 0;
  // After each attempt of Read: the bytes received, the sync bytes first
  // (all 17424 when the image came whole). For the journal; it may not wait.
  virtual void image_bytes(std::span<const uint8_t> /*received*/) {}
  // An image came whole and has been decoded: the wait box goes, the bell
  // sounds.
  virtual void image_received() = 0;
  // No whole image came: the wait box goes, "Communication failed"; true for
  // Retry. The reason says what happened, naming the device.
  virtual bool retry_read(const std::string& reason) = 0;
};

// The menu commands, on the dialogs. When the data check refuses the data,
// Program opens edit_channels (the channel editor, from the layer above) on
// the channel the check made current.
// With a record, what went over the line is noted there for the journal.
TransferResult program_command(void (*edit_channels)(), TransferRecord* record = nullptr);
TransferResult read_command(TransferRecord* record = nullptr);
// The same sequences with another face.
TransferResult program_command(TransferFace& face);
TransferResult read_command(TransferFace& face);

// The inner procedures: the line has been set up by the frame just before.
void program_radio();
void read_radio();
TransferResult program_radio(TransferFace& face);
TransferResult read_radio(TransferFace& face);

// What the last Program sent: bytes and whole blocks, the byte periods as the
// writes returned, and the pacing it had.
const SendRecord& last_program_record();

// Tests: the options of Program's sender in place of those the clock calls
// for (nullptr: the clock's).
void use_sender_options(const PacedSender::Options* options);

}  // namespace qm590
