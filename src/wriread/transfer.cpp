#include "wriread/transfer.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "dialogs/wait_box.h"
#include "model/app_config.h"
#include "platform/enlarge_notice.h"
#include "platform/keys.h"
#include "platform/serial_line.h"
#include "platform/serial_ports.h"
#include "platform/terminal.h"
#include "toolkit/general.h"
#include "toolkit/window.h"
#include "wriread/byte_sender.h"
#include "wriread/data_check.h"
#include "wriread/image_decode.h"
#include "wriread/radio_image.h"
#include "wriread/serial_port.h"
#include "wriread/transfer_record.h"

namespace qm590 {
namespace {

const std::string box_on_text =
    "  ***** Deactivate the PB770 programmer *****||"
    "   1. Turn Off the QM590 radio.|"
    "   2. Turn On  the PB770 programmer.|";
const std::string radio_on_text =
    "|"
    "   1. Turn On the QM590 radio.|"
    "   2. Press Enter to continue.|";
const std::string cloning_text =
    "|"
    "   1. Press the Cloning buttons while|"
    "      turning on the QM590 radio.|"
    "   2. Press Enter to continue.|";
const std::string led_text =
    "If the LED is blinking, programming was successful.|"
    "If the LED is not blinking, programming has failed.|";

// The sync bytes that start the radio's image; the receiver keeps them in
// place as the first three bytes.
constexpr uint8_t sync_bytes[] = {0x60, 0x70, 0x80};

// What the last Program sent.
SendRecord last_record;
const PacedSender::Options* sender_options = nullptr;

int16_t selected_base() { return app_config.com_port == 1 ? com1_base : app_config.com_port == 2 ? com2_base : 0; }

// What the messages call the line: its device, or the port.
std::string line_name() {
  const std::string device = serial_device_for_base(selected_base());
  if (!device.empty()) return device;
  return app_config.com_port == 2 ? "COM2" : "COM1";
}

// The port is the transfer's from its set-up to its end, however it ends;
// then another program, or another qm590, may use it until the next one.
struct PortHeld {
  PortHeld() = default;
  PortHeld(const PortHeld&) = delete;
  PortHeld& operator=(const PortHeld&) = delete;
  ~PortHeld() { serial_close(); }
};

// Both set-ups, on the selected port, before every Program and every Read.
bool set_up_line(TransferFace& face) {
  face.setting_up_line();
  const int16_t base = selected_base();
  int16_t result = serial_open_box(base);
  if (result == serial_ok) result = serial_open_radio(base);
  if (result == serial_ok) return true;
  std::string reason = serial_error_message();
  // Who holds the device, or which group would let the user in, says more
  // than the refused open.
  const std::string device = serial_device_for_base(base);
  if ((result == serial_busy || result == serial_denied) && !device.empty()) {
    const std::string why = platform::port_problem(platform::machine_view(), device);
    if (!why.empty()) reason = device + ": " + why;
  }
  face.set_up_failed(reason);
  return false;
}

// The frame's first steps, shared by Program and Read: false when there is no
// port to use.
bool port_available(TransferFace& face) {
  if (app_config.com_port == 0 || selected_base() == 0) {
    face.no_port();
    return false;
  }
  return true;
}

// What receive_image says when the face ended the wait.
const std::string stopped_reading = "stopped";

// One attempt of Read into the buffer; "" when the image came whole, else
// why not.
std::string receive_image(RadioImage& image_buffer, TransferFace& face, std::size_t& received) {
  std::copy(std::begin(sync_bytes), std::end(sync_bytes), image_buffer.begin());
  received = 0;
  if (serial_wait_sync([&face] { return face.stop_waiting(); }) != 1) {
    if (!serial_line_ok()) return serial_error_message();
    if (face.stop_waiting()) return stopped_reading;
    return line_name() + ": the radio sent no image (no sync bytes within 82 seconds)";
  }
  received = std::size(sync_bytes);
  for (std::size_t i = std::size(sync_bytes); i < image_buffer.size(); ++i) {
    image_buffer[i] = static_cast<uint8_t>(serial_receive_byte());
    // The first byte that does not come ends the read: waiting 5.5 s for each
    // of the rest would hold the operator for hours.
    if (serial_timed_out()) {
      if (!serial_line_ok()) return serial_error_message();
      return line_name() + ": the radio stopped sending after " + std::to_string(i) + " of " +
             std::to_string(radio_image_size) + " bytes";
    }
    received = i + 1;
    if ((i + 1) % frame_size == 0) {
      face.image_progress(i + 1);
      if (face.stop_waiting()) return stopped_reading;
    }
  }
  return {};
}

// Lines of at most `width` characters, broken at blanks.
std::string wrapped(const std::string& text, std::size_t width, int& lines) {
  std::string out, line;
  lines = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "|";
      ++lines;
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    start = end + 1;
  }
  if (!line.empty()) {
    out += line + "|";
    ++lines;
  }
  return out;
}

// A message over the middle of the screen: its heading, then the reason.
int alert_with_reason(const std::string& heading, const std::string& reason, const std::string& b1,
                      const std::string& b2) {
  int lines = 0;
  const std::string text = heading + "|" + wrapped(reason, 56, lines);
  return ui_alert(print_centred, text, 6, 10, 9 + lines, 71, b1, b2, "");
}

// The menu commands: the dialogs, the editor when the check refuses, the
// keyboard looked at after each block.
class DialogFace final : public TransferFace {
 public:
  DialogFace() = default;
  explicit DialogFace(void (*edit_channels)()) : edit_channels_(edit_channels) {}

  void no_port() override {
    // A device the operator named but detection could not take: say why.
    const std::string problem = serial_port_problem();
    if (!problem.empty()) {
      alert_with_reason("COM port is unavailable", problem, "Cancel", "");
      return;
    }
    ui_alert(print_centred, "COM port is unavailable", 6, 22, 9, 58, "Cancel", "", "");
  }
  bool data_check_passed() override {
    if (check_programming_data() == check_passed) return true;
    if (edit_channels_ != nullptr) edit_channels_();  // on the channel that the check made current
    return false;
  }
  bool confirm(Instruction instruction) override {
    // A key pressed before the box showed (a second Enter at the box before)
    // must not answer it: the operator has to have seen this step.
    platform::discard_input();
    switch (instruction) {
      case Instruction::switch_box_on:
      case Instruction::radio_on:
        return ui_alert(print_cut, instruction_text(instruction), 8, 18, 14, 63, "OK", "Cancel", "") == 1;
      case Instruction::radio_cloning:
        return ui_alert(print_cut, instruction_text(instruction), 8, 20, 14, 60, "OK", "Cancel", "") == 1;
    }
    return false;
  }
  void set_up_failed(const std::string& reason) override {
    alert_with_reason("COM port is unavailable", reason, "Cancel", "");
  }

  // The box keeps the place and size of the system's text; its time line
  // says how long the passes really take, counted down, and a line below
  // the Esc line says which pass is going out.
  void programming_started() override {
    const std::string system_text = "Please Wait Approximately 4 Minutes";
    shown_time_ = programming_time_text(static_cast<std::size_t>(program_passes) * block_count);
    shown_pass_ = 0;
    show_wait_box("....Programming....", shown_time_, "< ESC: Abort >", system_text.size());
    show_progress(1, static_cast<std::size_t>(program_passes) * block_count);
    show_on_notice(1, 0);
    platform::refresh();
  }
  // Any other key is taken and ignored.
  bool stop_after_block(int pass, int block) override {
    const std::size_t left = static_cast<std::size_t>(program_passes - pass) * block_count +
                             static_cast<std::size_t>(block_count - block);
    show_progress(block == block_count && pass < program_passes ? pass + 1 : pass, left);
    show_on_notice(pass, block);
    // Ending the program from the request to enlarge the terminal answers
    // Esc here: the operator's stop, after this block.
    return ui_inkey() == keys::esc;
  }
  void programming_ended() override {
    platform::set_notice_activity("", "");
    ui_close_window(wait_box_window);
    ui_beep();
  }
  void look_at_led() override { ui_alert(print_centred, led_message(), 6, 12, 10, 67, "OK", "", ""); }
  void line_failed(const std::string& reason) override {
    alert_with_reason("Communication failed", reason, "OK", "");
  }

  void reading_started() override {
    show_wait_box("....Reading....", "Please Wait Approximately 1 Minute", "");
  }
  void image_progress(std::size_t) override {}
  void image_received() override {
    ui_close_window(wait_box_window);
    ui_beep();
  }
  bool retry_read(const std::string&) override {
    ui_close_window(wait_box_window);
    platform::discard_input();
    return ui_alert(print_centred, "Communication failed", 6, 28, 9, 62, "Retry", "Cancel", "") == 1;
  }

 private:
  // Rewrites a line of the wait box only when its text changes.
  void show_progress(int pass, std::size_t blocks_left) {
    const std::string time = programming_time_text(blocks_left);
    if (time != shown_time_) show_in_wait_box(3, time);
    if (pass != shown_pass_)
      show_in_wait_box(5, "Pass " + std::to_string(pass) + " of " + std::to_string(program_passes));
    shown_time_ = time;
    shown_pass_ = pass;
  }
  // The passes go on under the request to enlarge a terminal that became
  // too small: its last line says how far they are.
  static void show_on_notice(int pass, int block) {
    platform::set_notice_activity("Programming: pass " + std::to_string(pass) + " of " +
                                      std::to_string(program_passes) + ", block " + std::to_string(block) +
                                      " of " + std::to_string(block_count) + " sent",
                                  "Programming stops after this block.");
  }
  static void show_in_wait_box(int row, const std::string& text) {
    const WindowRecord* box = ui_window(wait_box_window);
    if (box == nullptr || ui_current_window() != wait_box_window) return;
    ui_locate(row, 1);
    ui_print(print_cut, std::string(static_cast<std::size_t>(box->col2 - box->col1 + 1), ' '));
    ui_locate(row, 2);
    ui_print(print_centred, text);
  }

  void (*edit_channels_)() = nullptr;  // only Program checks the data
  std::string shown_time_;
  int shown_pass_ = 0;
};

}  // namespace

const std::string& instruction_text(Instruction instruction) {
  switch (instruction) {
    case Instruction::switch_box_on: return box_on_text;
    case Instruction::radio_on: return radio_on_text;
    case Instruction::radio_cloning: return cloning_text;
  }
  return box_on_text;
}

const std::string& led_message() { return led_text; }

std::string programming_time_text(std::size_t blocks_left) {
  const platform::Duration left = serial_radio_pacing().period * static_cast<int64_t>(blocks_left * frame_size);
  // To the nearest minute, and never less than one while bytes are left.
  const auto minutes = std::max<int64_t>(1, (left + std::chrono::seconds(30)) / std::chrono::minutes(1));
  return "Please Wait Approximately " + std::to_string(minutes) + (minutes == 1 ? " Minute" : " Minutes");
}

const SendRecord& last_program_record() { return last_record; }

void use_sender_options(const PacedSender::Options* options) { sender_options = options; }

TransferResult program_command(TransferFace& face) {
  if (!port_available(face)) return TransferResult::no_port;
  if (!face.data_check_passed()) return TransferResult::data_refused;
  if (!face.confirm(Instruction::switch_box_on)) return TransferResult::cancelled;
  const PortHeld held;
  if (!set_up_line(face)) return TransferResult::set_up_failed;
  if (!face.confirm(Instruction::radio_on)) return TransferResult::cancelled;
  return program_radio(face);
}

TransferResult read_command(TransferFace& face) {
  if (!port_available(face)) return TransferResult::no_port;
  if (!face.confirm(Instruction::switch_box_on)) return TransferResult::cancelled;
  const PortHeld held;
  if (!set_up_line(face)) return TransferResult::set_up_failed;
  if (!face.confirm(Instruction::radio_cloning)) return TransferResult::cancelled;
  return read_radio(face);
}

TransferResult program_radio(TransferFace& face) {
  last_record = SendRecord{};  // nothing sent yet by this Program
  face.programming_started();
  platform::SerialLine* line = serial_line();
  if (!line) {
    face.programming_ended();
    face.line_failed(serial_error_message());
    return TransferResult::failed;
  }
  // The bytes go out from a thread of their own, on their own schedule; this
  // thread builds the frames ahead of them and looks at the keyboard after
  // each block.
  PacedSender sender(*line, serial_radio_pacing(),
                     sender_options ? *sender_options : PacedSender::options_for_clock());
  if (!sender.pacing().refusal.empty()) face.pacing_refused(sender.pacing().refusal);
  constexpr std::size_t total = static_cast<std::size_t>(program_passes) * block_count;
  PassState pass_state;
  const bool started = sender.started();
  last_record = send_frames(
      sender, total,
      [&](std::size_t queued) {
        const int k = static_cast<int>(queued % block_count) + 1;
        if (k == 1) pass_state = PassState{};  // running number 1, no code written yet
        // The block is built just before it is sent; the image is never held whole.
        const BlockFrame frame = frame_block(block_address(k), encode_block(k, pass_state));
        return std::vector<uint8_t>(frame.begin(), frame.end());
      },
      // A block is never cut short: the keyboard is looked at between blocks.
      [&](std::size_t sent) {
        return face.stop_after_block(static_cast<int>(sent / block_count) + 1,
                                     static_cast<int>(sent % block_count) + 1);
      });
  face.programming_ended();
  if (last_record.line_failed) {
    // Nothing more reaches the radio; the rest would only fail too.
    face.line_failed(started ? serial_error_message() : "the program could not start its sending thread");
    return TransferResult::failed;
  }
  face.look_at_led();
  return last_record.frames == total ? TransferResult::completed : TransferResult::stopped;
}

TransferResult read_radio(TransferFace& face) {
  RadioImage image_buffer{};
  for (;;) {
    face.reading_started();
    std::size_t received = 0;
    const std::string failure = receive_image(image_buffer, face, received);
    face.image_bytes(std::span<const uint8_t>(image_buffer.data(), received));
    if (failure.empty()) {
      // The data changes only here, once the whole image is in.
      decode_image(image_buffer);
      face.image_received();
      return TransferResult::completed;
    }
    if (failure == stopped_reading) return TransferResult::stopped;
    // Retry waits again on the same line set-up.
    if (!face.retry_read(failure)) return TransferResult::failed;
  }
}

// The menu commands note what went over the line for their caller's journal.
TransferResult program_command(void (*edit_channels)(), TransferRecord* record) {
  DialogFace face(edit_channels);
  if (record == nullptr) return program_command(face);
  RecordingFace recording(face);
  const TransferResult result = program_command(recording);
  *record = recording.record();
  record->device = line_name();
  return result;
}

TransferResult read_command(TransferRecord* record) {
  DialogFace face;
  if (record == nullptr) return read_command(face);
  RecordingFace recording(face);
  const TransferResult result = read_command(recording);
  *record = recording.record();
  record->device = line_name();
  return result;
}

void program_radio() {
  DialogFace face;
  program_radio(face);
}

void read_radio() {
  DialogFace face;
  read_radio(face);
}

}  // namespace qm590
