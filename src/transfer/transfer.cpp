#include "transfer/transfer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "dialogs/wait_box.h"
#include "image/image_decode.h"
#include "link/serial_port.h"
#include "model/app_config.h"
#include "platform/batch_io.h"
#include "platform/enlarge_notice.h"
#include "platform/keys.h"
#include "platform/local_state.h"
#include "platform/serial_line.h"
#include "platform/small_thread.h"
#include "platform/terminal.h"
#include "toolkit/general.h"
#include "toolkit/window.h"
#include "transfer/data_check_alert.h"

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

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

std::string now_text() { return platform::local_time().text; }

const link::PacedSender::Options* test_sender_options = nullptr;

bool stop_asked() { return platform::stop_cause() != 0; }

// The stop signals only ask for a stop while the set-up and the transfer
// run, and at the prompts after the set-up of a face that can stop them.
struct StopsCaught {
  StopsCaught() { platform::catch_stop_signals(); }
  ~StopsCaught() { platform::release_stop_signals(); }
  StopsCaught(const StopsCaught&) = delete;
  StopsCaught& operator=(const StopsCaught&) = delete;
};

// One port of a transfer: its line and how far it got.
struct PortRun {
  TransferPort given;
  link::RadioPort port;
  PortOutcome outcome;
  bool ready = false;  // set up, waiting for the passes or the read
};

std::vector<PortRun> runs_of(const std::vector<TransferPort>& ports) {
  std::vector<PortRun> runs(ports.size());
  for (std::size_t i = 0; i < ports.size(); ++i) {
    runs[i].given = ports[i];
    runs[i].outcome.device = ports[i].device;
  }
  return runs;
}

void end_port(PortRun& p, TransferResult result) {
  p.outcome.result = result;
  p.outcome.ended = now_text();
  p.ready = false;
}

void stop_port(PortRun& p, const std::string& where) {
  p.outcome.stop_cause = platform::stop_cause();
  p.outcome.stopped_at = where;
  end_port(p, TransferResult::stopped);
}

// Opens the port. A port that does not open never reached a line: it keeps
// no journal entry.
bool open_port(PortRun& p) {
  p.outcome.started = now_text();
  int16_t r = link::serial_ok;
  if (p.given.line) p.port.use(*p.given.line, p.given.device);
  else r = p.port.open(p.given.device);
  if (r == link::serial_ok) {
    p.outcome.line_set_up = true;
    return true;
  }
  p.outcome.reason = p.port.error_reason();
  end_port(p, TransferResult::set_up_failed);
  return false;
}

// Gives an open port both set-ups, on a thread of its own.
void set_up_port(PortRun& p) {
  int16_t r = p.port.set_up_box(stop_asked);
  if (r == link::serial_ok) r = p.port.set_up_radio();
  if (r == link::serial_ok) {
    p.ready = true;
    return;
  }
  if (r == link::serial_stopped) return;  // said for every port at once, below
  p.outcome.reason = p.port.error_reason();
  end_port(p, TransferResult::set_up_failed);
}

void say_set_up_failed(const PortRun& p, TransferFace& face) {
  face.set_up_failed(p.outcome.device.empty() ? p.outcome.reason : p.outcome.device + ": " + p.outcome.reason);
}

// The ports are opened first, and the set-up is said only for those that
// opened; their box set-ups then run side by side: six seconds in all,
// however many ports. False when a stop came during them: no port goes on.
bool set_up_ports(std::vector<PortRun>& runs, TransferFace& face) {
  std::vector<PortRun*> opened;
  std::vector<std::string> devices;
  for (PortRun& p : runs) {
    if (!open_port(p)) {
      say_set_up_failed(p, face);
      continue;
    }
    opened.push_back(&p);
    devices.push_back(p.outcome.device);
  }
  if (opened.empty()) return true;
  link::serial_calibrate();
  face.setting_up(devices);
  {
    std::vector<platform::SmallThread> threads;
    for (PortRun* p : opened) threads.emplace_back([p] { set_up_port(*p); });
    for (platform::SmallThread& t : threads) t.join();
  }
  for (PortRun* p : opened)
    if (p->outcome.result == TransferResult::set_up_failed) say_set_up_failed(*p, face);
  if (!stop_asked()) return true;
  for (PortRun* p : opened)
    if (p->outcome.result != TransferResult::set_up_failed) stop_port(*p, "during the box set-up");
  return false;
}

int ready_count(const std::vector<PortRun>& runs) {
  return static_cast<int>(std::count_if(runs.begin(), runs.end(), [](const PortRun& p) { return p.ready; }));
}

// An instruction answered Cancel, or interrupted by a stop: the ports still
// waiting end there.
void cancel_ready(std::vector<PortRun>& runs) {
  for (PortRun& p : runs) {
    if (!p.ready) continue;
    if (stop_asked()) stop_port(p, "at the instruction");
    else end_port(p, TransferResult::cancelled);
  }
}

TransferRun finish(std::vector<PortRun>& runs) {
  TransferRun run;
  bool all_completed = !runs.empty(), any_failed = false, any_cancelled = false;
  for (PortRun& p : runs) {
    const TransferResult r = p.outcome.result;
    all_completed = all_completed && r == TransferResult::completed;
    any_failed = any_failed || r == TransferResult::failed || r == TransferResult::set_up_failed;
    any_cancelled = any_cancelled || r == TransferResult::cancelled;
    if (r == TransferResult::stopped && run.stop_cause == 0) run.stop_cause = p.outcome.stop_cause;
    run.ports.push_back(std::move(p.outcome));
  }
  run.result = all_completed   ? TransferResult::completed
               : any_cancelled ? TransferResult::cancelled
               : any_failed    ? TransferResult::failed
                               : TransferResult::stopped;
  if (runs.size() == 1 && run.ports[0].result == TransferResult::set_up_failed)
    run.result = TransferResult::set_up_failed;
  return run;
}

// What the senders tell the calling thread: that something changed.
class Board {
 public:
  void changed() {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      ++changes_;
    }
    changed_.notify_all();
  }
  void wait(std::size_t& seen) {
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait(hold, [&] { return changes_ != seen; });
    seen = changes_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t changes_ = 0;
};

// One port's passes: its image and its sender.
struct Sending {
  PortRun* run = nullptr;
  RadioImage image{};
  std::unique_ptr<link::PacedSender> sender;
  std::size_t queued = 0;
};

std::vector<uint8_t> frame_of(const RadioImage& image, std::size_t k) {
  const auto first = image.begin() + static_cast<std::ptrdiff_t>((k % block_count) * frame_size);
  return {first, first + frame_size};
}

// The first pass as it went out, for the journal.
std::vector<uint8_t> sent_pass(const RadioImage& image, std::size_t bytes) {
  const auto n = static_cast<std::ptrdiff_t>(std::min(bytes, image.size()));
  return {image.begin(), image.begin() + n};
}

// Sends the passes on every ready port, each from its own sender thread; the
// calling thread queues the frames, looks at the face for a stop between
// waits and shows the progress.
void program_radio(std::vector<PortRun>& runs, TransferFace& face, const ProgramOptions& options,
                   const ProgrammingData& data, double step_khz) {
  // One pass of the image, the same for every pass; a port may have its own.
  const RadioImage common = encode_image(data, step_khz);
  std::vector<Sending> sendings;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (!runs[i].ready) continue;
    Sending s;
    s.run = &runs[i];
    s.image = common;
    if (options.port_image) options.port_image(i, s.image);
    sendings.push_back(std::move(s));
  }
  face.programming_started(static_cast<int>(sendings.size()));

  Board board;
  link::PacedSender::Options sender_options = options.sender        ? *options.sender
                                              : test_sender_options ? *test_sender_options
                                                                    : link::PacedSender::options_for_clock();
  sender_options.stop_before_frame = stop_asked;
  sender_options.on_change = [&board] { board.changed(); };
  const link::BytePacing pacing = link::serial_radio_pacing();
  std::vector<std::string> told;
  for (Sending& s : sendings) {
    link::PacedSender::Options port_options = sender_options;
    port_options.frames = {s.image.data(), s.image.size()};
    s.sender = std::make_unique<link::PacedSender>(*s.run->port.line(), pacing, port_options);
    // Each refusal said once for the run: every sender asks the same system.
    const platform::PacingGrant& grant = s.sender->pacing();
    for (const std::string& refusal :
         {grant.refusal.empty() ? "" : "sending at normal priority: " + grant.refusal,
          grant.lock_refusal.empty() ? "" : "the sender's memory is not locked: " + grant.lock_refusal}) {
      if (refusal.empty() || std::find(told.begin(), told.end(), refusal) != told.end()) continue;
      face.pacing_refused(refusal);
      told.push_back(refusal);
    }
  }

  std::vector<PortOutcome> shown(runs.size());
  std::size_t seen = 0;
  const std::size_t ahead = std::max<std::size_t>(sender_options.frames_ahead, 1);
  for (bool first = true;; first = false) {
    // The keyboard between waits, never before the first block.
    if (!first && !stop_asked())
      if (const int cause = face.poll_stop(); cause != 0) platform::request_stop(cause);
    bool all_ended = true;
    for (Sending& s : sendings) {
      if (!s.sender) continue;
      PortOutcome& o = s.run->outcome;
      const link::PacedSender::Progress p = s.sender->poll();
      o.blocks = p.sent;
      if (!p.ended && !p.failed && p.sent < program_blocks) {
        all_ended = false;
        continue;
      }
      const bool started = s.sender->started();
      o.record = s.sender->finish();
      o.blocks = o.record.frames;
      o.image = sent_pass(s.image, o.record.bytes);
      if (o.record.line_failed) {
        o.reason = started ? s.run->port.error_reason() : "the program could not start its sending thread";
        if (o.reason.empty()) o.reason = "the line failed";
        end_port(*s.run, TransferResult::failed);
      } else if (o.blocks == program_blocks) {
        end_port(*s.run, TransferResult::completed);
      } else {
        stop_port(*s.run, stop_place(o.blocks));
      }
      s.sender.reset();
    }
    for (std::size_t i = 0; i < runs.size(); ++i) shown[i] = runs[i].outcome;
    if (all_ended) break;
    face.progress(shown);
    // The next frames last, so that with frames in lockstep the sender and
    // this thread never run at once. No more than `ahead` beyond those sent
    // when this round began: each block is looked at once.
    for (Sending& s : sendings) {
      if (!s.sender) continue;
      if (stop_asked()) {
        s.sender->stop();
        continue;
      }
      link::PacedSender::Progress p = s.sender->poll();
      const std::size_t limit = std::min(program_blocks, p.sent + ahead);
      for (; p.room && s.queued < limit; p = s.sender->poll()) s.sender->queue(frame_of(s.image, s.queued++));
    }
    board.wait(seen);
  }
}

// What receive_image says when it was asked to stop.
const std::string stopped_reading = "stopped";

// One attempt of Read into the buffer; "" when the image came whole, else
// why not.
std::string receive_image(link::RadioPort& port, RadioImage& image_buffer, TransferFace& face,
                          std::size_t& received) {
  std::copy(std::begin(sync_bytes), std::end(sync_bytes), image_buffer.begin());
  received = 0;
  // Nothing has come yet: the operator may give up the wait.
  const auto abandon = [&face] {
    if (!stop_asked())
      if (const int cause = face.poll_stop(); cause != 0) platform::request_stop(cause);
    return stop_asked();
  };
  if (port.wait_sync(abandon) != 1) {
    if (!port.line_ok()) return port.error_message();
    if (stop_asked()) return stopped_reading;
    return port.device() + ": the radio sent no image (no sync bytes within 82 seconds)";
  }
  received = std::size(sync_bytes);
  for (std::size_t i = std::size(sync_bytes); i < image_buffer.size(); ++i) {
    image_buffer[i] = static_cast<uint8_t>(port.receive_byte());
    // The first byte that does not come ends the read: waiting 5.5 s for each
    // of the rest would hold the operator for hours.
    if (port.timed_out()) {
      if (!port.line_ok()) return port.error_message();
      return port.device() + ": the radio stopped sending after " + std::to_string(i) + " of " +
             std::to_string(radio_image_size) + " bytes";
    }
    received = i + 1;
    // A byte that no radio sends ends the read: the rest is not its image.
    if (const std::string fault = line_byte_fault(image_buffer, i); !fault.empty())
      return port.device() + ": " + fault;
    if ((i + 1) % frame_size == 0) {
      face.image_progress(i + 1);
      // Only the signals here: the keyboard is slow beside the bytes.
      if (stop_asked()) return stopped_reading;
    }
  }
  return {};
}

void read_radio(PortRun& p, TransferFace& face, DecodedImage* decoded) {
  RadioImage image_buffer{};
  for (;;) {
    face.reading_started();
    std::size_t received = 0;
    std::string failure;
    {
      const StopsCaught caught;
      failure = receive_image(p.port, image_buffer, face, received);
      p.outcome.image.assign(image_buffer.begin(), image_buffer.begin() + static_cast<std::ptrdiff_t>(received));
      if (failure == stopped_reading) {
        stop_port(p, received == 0 ? "while waiting for the radio"
                                   : "after " + std::to_string(received) + " of " +
                                         std::to_string(radio_image_size) + " bytes");
        face.reading_stopped(p.outcome);
        return;
      }
    }
    // The data changes only here, once the whole image is in and holds what
    // a radio holds.
    if (failure.empty()) {
      const std::string fault = decoded ? decode_received_image(image_buffer, *decoded)
                                        : decode_received_image(image_buffer);
      if (!fault.empty()) failure = p.port.device() + ": " + fault;
    }
    if (failure.empty()) {
      end_port(p, TransferResult::completed);
      face.image_received();
      return;
    }
    p.outcome.reason = failure;
    // Retry waits again on the same line set-up.
    if (!face.retry_read(failure)) {
      if (!stop_asked()) {
        end_port(p, TransferResult::failed);
        return;
      }
      stop_port(p, "at the retry prompt");
      face.reading_stopped(p.outcome);
      return;
    }
  }
}

// The first steps of the sequence, shared by Program and Read: the instruction
// for the box, then the set-ups. False when the transfer goes no further. Once
// a line is reached, a face whose prompts a stop signal ends keeps the signals
// caught to the end (`caught`).
bool switch_on_and_set_up(std::vector<PortRun>& runs, TransferFace& face, std::optional<StopsCaught>& caught) {
  if (!face.confirm(Instruction::switch_box_on, static_cast<int>(runs.size()))) return false;
  caught.emplace();
  const bool ready = set_up_ports(runs, face) && ready_count(runs) > 0;
  if (!face.prompts_stoppable()) caught.reset();
  return ready;
}

// The outcome, told to the face while the stop signals are still caught. A
// signal at a prompt after the transfer had ended (the LED message), or after
// the operator's own stop, ends the program all the same.
TransferRun finish(std::vector<PortRun>& runs, TransferFace& face) {
  TransferRun run = finish(runs);
  if (run.stop_cause <= 0 && platform::stop_signal() > 0) run.stop_cause = platform::stop_signal();
  face.ending(run);
  return run;
}

}  // namespace

const std::string& instruction_text(Instruction instruction) {
  switch (instruction) {
    case Instruction::switch_box_on:
      return box_on_text;
    case Instruction::radio_on:
      return radio_on_text;
    case Instruction::radio_cloning:
      return cloning_text;
  }
  return box_on_text;
}

std::string instruction_text(Instruction instruction, int radios) {
  std::string text = instruction_text(instruction);
  if (radios == 1) return text;
  const std::string n = std::to_string(radios);
  replace_all(text, "the QM590 radio", "the " + n + " QM590 radios");
  replace_all(text, "the PB770 programmer", "the " + n + " PB770 programmers");
  return text;
}

const std::string& led_message() { return led_text; }

std::string stop_place(std::size_t whole_blocks) {
  if (whole_blocks == 0) return "before the first block";
  const std::size_t last = whole_blocks - 1;
  return "after block " + std::to_string(last % block_count + 1) + " of pass " +
         std::to_string(last / block_count + 1);
}

std::string stop_text(const PortOutcome& o) {
  if (o.stop_cause == 0) return "stopped by the operator";
  std::string text = std::string("stopped by ") + platform::stop_cause_name(o.stop_cause);
  return o.stopped_at.empty() ? text : text + " " + o.stopped_at;
}

std::string programming_time_text(std::size_t blocks_left) {
  const platform::Duration left = link::serial_radio_pacing().period *
                                  static_cast<int64_t>(blocks_left * frame_size);
  // To the nearest minute, and never less than one while bytes are left.
  const auto minutes = std::max<int64_t>(1, (left + std::chrono::seconds(30)) / std::chrono::minutes(1));
  return "Please Wait Approximately " + std::to_string(minutes) + (minutes == 1 ? " Minute" : " Minutes");
}

TransferRun program_sequence(const std::vector<TransferPort>& ports, TransferFace& face,
                             const ProgramOptions& options) {
  if (ports.empty()) {
    face.no_port();
    return {.result = TransferResult::no_port};
  }
  face.checking_data();
  const ProgrammingData& data = options.data ? *options.data : programming_data;
  const DataCheck check = check_data(data);
  if (!options.data) keep_reference_step(check);
  face.data_checked(check);
  if (check.result != check_passed) return {.result = TransferResult::data_refused};

  std::vector<PortRun> runs = runs_of(ports);
  std::optional<StopsCaught> caught;
  if (switch_on_and_set_up(runs, face, caught)) {
    if (!face.confirm(Instruction::radio_on, ready_count(runs))) {
      cancel_ready(runs);
    } else {
      {
        const StopsCaught during_passes;
        program_radio(runs, face, options, data, check.step);
      }
      std::vector<PortOutcome> outcomes;
      for (const PortRun& p : runs) outcomes.push_back(p.outcome);
      face.programming_ended(outcomes);
      const bool all_completed = std::all_of(runs.begin(), runs.end(), [](const PortRun& p) {
        return p.outcome.result == TransferResult::completed;
      });
      if (all_completed) face.look_at_led();
    }
  }
  return finish(runs, face);
}

TransferRun read_sequence(const std::vector<TransferPort>& ports, TransferFace& face, DecodedImage* decoded) {
  if (ports.empty()) {
    face.no_port();
    return {.result = TransferResult::no_port};
  }
  std::vector<PortRun> runs = runs_of({ports.front()});
  std::optional<StopsCaught> caught;
  if (switch_on_and_set_up(runs, face, caught)) {
    if (!face.confirm(Instruction::radio_cloning, 1)) cancel_ready(runs);
    else read_radio(runs.front(), face, decoded);
  }
  return finish(runs, face);
}

namespace {

int16_t selected_base() { return app_config.com_port == 1 ? com1_base : app_config.com_port == 2 ? com2_base : 0; }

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
// keyboard looked at between blocks.
class DialogFace final : public TransferFace {
 public:
  DialogFace() = default;
  explicit DialogFace(void (*edit_refused)(int16_t, int)) : edit_refused_(edit_refused) {}

  void no_port() override {
    // A device the operator named but detection could not take: say why.
    const std::string problem = link::serial_port_problem();
    if (!problem.empty()) {
      alert_with_reason("COM port is unavailable", problem, "Cancel", "");
      return;
    }
    ui_alert(print_centred, "COM port is unavailable", 6, 22, 9, 58, "Cancel", "", "");
  }
  void checking_data() override { show_wait_box("....Checking Programming Data....", "Please Wait", ""); }
  void data_checked(const DataCheck& check) override {
    show_data_check_result(check);
    // On the channel that the check made current.
    if (check.result != check_passed && edit_refused_ != nullptr) edit_refused_(check.channel, check.field);
  }
  bool confirm(Instruction instruction, int) override {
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
  // The instruction box has gone; the screen beneath shows while the box is
  // set up.
  void setting_up(const std::vector<std::string>&) override { platform::refresh(); }
  void set_up_failed(const std::string& reason) override {
    alert_with_reason("COM port is unavailable", reason, "Cancel", "");
  }

  // The box keeps the place and size of the system's text; its time line
  // says how long the passes really take, counted down, and a line below
  // the Esc line says which pass is going out.
  void programming_started(int) override {
    const std::string system_text = "Please Wait Approximately 4 Minutes";
    shown_time_ = programming_time_text(program_blocks);
    shown_pass_ = 0;
    show_wait_box("....Programming....", shown_time_, "< ESC: Abort >", system_text.size());
    show_progress(1, program_blocks);
    show_on_notice(1, 0);
    platform::refresh();
  }
  // Esc or Ctrl-X stop; any other key is taken and ignored. Ending the
  // program from the request to enlarge the terminal answers Esc here: the
  // operator's stop after this block, by the Ctrl-X given there.
  int poll_stop() override {
    const std::string key = ui_inkey();
    if (key == keys::esc && platform::leave_requested()) return platform::stop_by_ctrl_x;
    if (key == keys::esc) return platform::stop_by_esc;
    if (key == keys::ctrl_x) return platform::stop_by_ctrl_x;
    return 0;
  }
  void progress(const std::vector<PortOutcome>& ports) override {
    const std::size_t sent = ports.empty() ? 0 : ports.front().blocks;
    const int pass = static_cast<int>(std::min<std::size_t>(sent / block_count + 1, program_passes));
    show_progress(pass, program_blocks - sent);
    show_on_notice(pass, static_cast<int>(sent - static_cast<std::size_t>(pass - 1) * block_count));
  }
  void programming_ended(const std::vector<PortOutcome>& ports) override {
    platform::set_notice_activity("", "");
    ui_close_window(wait_box_window);
    ui_beep();
    const PortOutcome& o = ports.front();
    // A signal ends the program now: no one may be there to answer.
    if (o.stop_cause > 0) return;
    if (o.result == TransferResult::failed)
      alert_with_reason("Communication failed", o.device + ": " + o.reason, "OK", "");
    if (o.result == TransferResult::stopped)
      alert_with_reason("Programming " + stop_text(o), "The radio may hold a partial image.", "OK", "");
  }
  void look_at_led() override { ui_alert(print_centred, led_message(), 6, 12, 10, 67, "OK", "", ""); }

  // The box says that Esc gives up the wait: nothing has come yet then.
  void reading_started() override {
    show_wait_box("....Reading....", "Please Wait Approximately 1 Minute", "< ESC: Abort >");
    platform::refresh();
  }
  void image_received() override {
    ui_close_window(wait_box_window);
    ui_beep();
  }
  bool retry_read(const std::string&) override {
    ui_close_window(wait_box_window);
    platform::discard_input();
    return ui_alert(print_centred, "Communication failed", 6, 28, 9, 62, "Retry", "Cancel", "") == 1;
  }
  void reading_stopped(const PortOutcome&) override { ui_close_window(wait_box_window); }

  // Every alert after the box set-up ends on a stop signal (answer 0).
  bool prompts_stoppable() const override { return true; }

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

  void (*edit_refused_)(int16_t, int) = nullptr;  // only Program checks the data
  std::string shown_time_;
  int shown_pass_ = 0;
};

}  // namespace

void use_sender_options(const link::PacedSender::Options* options) { test_sender_options = options; }

std::vector<TransferPort> selected_ports() {
  const int16_t base = selected_base();
  if (app_config.com_port == 0 || base == 0) return {};
  // What the messages call the line: its device, or the port.
  std::string device = link::serial_device_for_base(base);
  if (device.empty()) device = app_config.com_port == 2 ? "COM2" : "COM1";
  return {TransferPort{.device = device}};
}

TransferRun program_command(void (*edit_refused)(int16_t channel, int field)) {
  DialogFace face(edit_refused);
  return program_sequence(selected_ports(), face);
}

TransferRun read_command() {
  DialogFace face;
  return read_sequence(selected_ports(), face);
}

}  // namespace qm590
