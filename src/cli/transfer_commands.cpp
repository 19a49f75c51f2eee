#include "cli/transfer_commands.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <istream>
#include <ostream>

#include "app/startup.h"
#include "cli/command_support.h"
#include "cli/data_diff.h"
#include "cli/fleet_command.h"
#include "cli/ports_command.h"
#include "files/data_file.h"
#include "model/app_config.h"
#include "model/defaults.h"
#include "platform/batch_io.h"
#include "platform/dos_files.h"
#include "platform/ports_conf.h"
#include "platform/serial_ports.h"
#include "wriread/ani_codes.h"
#include "wriread/data_check.h"
#include "wriread/radio_image.h"
#include "wriread/serial_port.h"
#include "wriread/journal.h"
#include "wriread/transfer.h"
#include "wriread/transfer_record.h"

namespace qm590 {
namespace {

constexpr int bar_width = 30;
constexpr std::size_t program_total = program_passes * radio_image_size;

JournalWhat journal_what(TransferDirection direction) {
  switch (direction) {
    case TransferDirection::program: return JournalWhat::program;
    case TransferDirection::read: return JournalWhat::read;
    case TransferDirection::verify: return JournalWhat::verify;
  }
  return JournalWhat::program;
}

const char* command_name(TransferDirection direction) { return journal_what_name(journal_what(direction)); }

struct Arguments {
  std::string file;
  std::string device;                // the first --port
  std::vector<std::string> devices;  // program: every --port, in order
  bool yes = false;
  bool repeat = false;
  std::string ani;       // --ani: verify, the radio's code; program, the first code
  std::string ani_list;  // program: --ani-list FILE
};

// command_succeeded when the arguments are good, else the usage error's status.
int parse_arguments(TransferDirection direction, const std::vector<std::string>& args, Arguments& a,
                    std::ostream& err) {
  const std::string name = command_name(direction);
  auto usage = [&](const std::string& message) { return usage_error(name, message, err); };
  bool have_port = false;
  const bool takes_ani_list = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--port" || arg.starts_with("--port=")) {
      // Program drives a radio on each port given; read takes one.
      if (have_port && direction != TransferDirection::program) return usage("--port is given twice");
      std::string device;
      if (arg == "--port") {
        if (i + 1 >= args.size()) return usage("--port needs a serial device");
        device = args[++i];
      } else {
        device = arg.substr(7);
      }
      if (device.empty()) return usage("--port needs a serial device");
      for (const std::string& earlier : a.devices)
        if (same_device(earlier, device))
          return usage(device == earlier ? device + " is given twice"
                                         : device + " is given twice (it is " + earlier + ")");
      if (!have_port) a.device = device;
      a.devices.push_back(device);
      have_port = true;
    } else if ((direction == TransferDirection::verify && (arg == "--ani" || arg.starts_with("--ani="))) ||
               (takes_ani_list && (arg == "--ani-list" || arg.starts_with("--ani-list=")))) {
      const bool list = arg.starts_with("--ani-list");
      const std::string option = list ? "--ani-list" : "--ani";
      if (!a.ani.empty() || !a.ani_list.empty())
        return usage(a.ani.empty() == list ? option + " is given twice" : "--ani and --ani-list cannot go together");
      std::string value;
      if (arg == option) {
        if (i + 1 >= args.size()) return usage(option + (list ? " needs a file of ANI codes" : " needs an ANI code"));
        value = args[++i];
      } else {
        value = arg.substr(option.size() + 1);
      }
      if (value.empty()) return usage(option + (list ? " needs a file of ANI codes" : " needs an ANI code"));
      (list ? a.ani_list : a.ani) = value;
    } else if (arg == "--yes") {
      a.yes = true;
    } else if (arg == "--repeat" && direction == TransferDirection::program) {
      a.repeat = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return usage("unknown option " + arg);
    } else if (a.file.empty()) {
      a.file = arg;
    } else {
      return usage("one data file only, " + arg + " is one too many");
    }
  }
  if (a.file.empty()) return usage("the data file is missing");
  // Each batch waits for the technician; an answer given in advance would
  // start the next one on radios nobody has changed.
  if (a.repeat && a.yes) return usage("--repeat asks before each batch and cannot go with --yes");
  return command_succeeded;
}

// "m:ss".
std::string minutes_text(platform::Duration d) {
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(d).count();
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
  return text;
}

// What is left, at the pace so far; negative while there is no pace yet.
platform::Duration time_left(std::size_t done, std::size_t total, platform::Duration elapsed) {
  if (done == 0) return platform::Duration{-1};
  if (done >= total) return platform::Duration{0};
  return elapsed * static_cast<int64_t>(total - done) / static_cast<int64_t>(done);
}

// "block 484 of pass 1": the last of `whole` blocks sent whole.
std::string last_whole_block(std::size_t whole) {
  const std::size_t last = whole - 1;
  return "block " + std::to_string(last % block_count + 1) + " of pass " + std::to_string(last / block_count + 1);
}

// The prompts, messages and progress of the batch commands.
class BatchFace final : public TransferFace {
 public:
  BatchFace(const Arguments& a, std::istream& in, std::ostream& err, bool terminal,
            const std::function<void()>& discard_typed)
      : a_(a), in_(in), err_(err), terminal_(terminal), discard_typed_(discard_typed) {}

  void no_port() override {
    fail(a_.device, a_.device == "none" ? "COM port is unavailable (the port is none)"
                                        : "COM port is unavailable (the device carries the system console)");
  }

  bool data_check_passed() override {
    DataCheck check;
    if (!passes_data_check(a_.file, check, err_)) return false;
    reference_step = check.step;
    return true;
  }

  bool confirm(Instruction instruction) override {
    return a_.yes || ask_instruction(instruction_text(instruction), in_, err_, discard_typed_);
  }

  void set_up_failed(const std::string& reason) override { err_ << "qm590: " << reason << "\n"; }

  void programming_started() override {
    start_ = platform::clock().now();
    platform::catch_interrupt();
  }

  bool stop_after_block(int pass, int block) override {
    const std::size_t done = (static_cast<std::size_t>(pass - 1) * block_count + static_cast<std::size_t>(block)) * frame_size;
    const platform::Duration elapsed = platform::clock().now() - start_;
    const std::string what = "pass " + std::to_string(pass) + " of " + std::to_string(program_passes);
    if (terminal_) {
      draw(progress_bar(what, done, program_total, time_left(done, program_total, elapsed)));
    } else if (block == block_count) {
      err_ << "qm590: " << what << " sent, " << minutes_text(time_left(done, program_total, elapsed))
           << " left\n";
    }
    return platform::interrupt_requested();
  }

  void programming_ended() override {
    platform::release_interrupt();
    end_bar();
  }

  void look_at_led() override {
    if (platform::interrupt_requested()) {
      err_ << "qm590: " << a_.device << ": programming stopped by Ctrl-C after "
           << last_whole_block(last_program_record().frames) << "; the radio may hold a partial image\n";
    }
    err_ << lines_of(led_message());
  }

  void line_failed(const std::string& reason) override {
    const std::size_t whole = last_program_record().frames;
    err_ << "qm590: " << reason;
    if (whole == 0) {
      err_ << " (programming stopped in the first block)\n";
    } else {
      err_ << " (programming stopped; the last block that went whole was " << last_whole_block(whole) << ")\n";
    }
  }

  void setting_up_line() override {
    err_ << "qm590: " << a_.device << ": setting up the PB770 box (about 6 seconds)\n";
  }

  void pacing_refused(const std::string& reason) override {
    if (told_pacing_) return;
    told_pacing_ = true;
    err_ << "qm590: sending at normal priority: " << reason << "\n";
  }

  void reading_started() override {
    platform::catch_interrupt();
    err_ << "qm590: waiting for the radio's image (Ctrl-C stops)\n";
    start_ = platform::clock().now();
    first_frame_ = true;
  }

  void image_progress(std::size_t received) override {
    if (!terminal_) return;
    // The pace counts from the first frame, not from the wait for the radio.
    if (first_frame_) {
      start_ = platform::clock().now();
      first_ = received;
      first_frame_ = false;
    }
    const platform::Duration left =
        time_left(received - first_, radio_image_size - first_, platform::clock().now() - start_);
    draw(progress_bar("image", received, radio_image_size, left));
  }

  bool stop_waiting() override { return platform::interrupt_requested(); }

  void image_received() override {
    platform::release_interrupt();
    end_bar();
    err_ << "qm590: image received\n";
  }

  bool retry_read(const std::string& reason) override {
    platform::release_interrupt();
    end_bar();
    err_ << "qm590: " << reason << "\n";
    if (a_.yes) return false;  // a script would wait for ever on a radio that is off
    discard_typed_();
    err_ << "Communication failed. Retry? [y/N] " << std::flush;
    std::string answer;
    if (!std::getline(in_, answer)) {
      err_ << "\n";
      return false;
    }
    return answer == "y" || answer == "Y" || answer == "yes";
  }

 private:
  void fail(const std::string& name, const std::string& reason) { command_failure(name, reason, err_); }

  // Redraws the bar in place when its text changes, blanking what a longer
  // one left.
  void draw(const std::string& bar) {
    if (bar == drawn_) return;
    err_ << "\r" << bar;
    if (bar.size() < drawn_.size()) err_ << std::string(drawn_.size() - bar.size(), ' ');
    err_ << std::flush;
    drawn_ = bar;
  }
  void end_bar() {
    if (!drawn_.empty()) err_ << "\n";
    drawn_.clear();
  }

  const Arguments& a_;
  std::istream& in_;
  std::ostream& err_;
  bool terminal_;
  std::function<void()> discard_typed_;
  bool told_pacing_ = false;
  platform::TimePoint start_{};
  bool first_frame_ = true;
  std::size_t first_ = 0;
  std::string drawn_;
};

// The device given is COM1, and the only port: it is taken as given, and
// opening it tells what is wrong with it. A console port is still passed over.
void use_port(const std::string& device) {
  serial_configure_ports(device, "none");
  PortProbe probe = default_port_probe();
  probe.is_terminal = [](const std::string&) { return true; };
  serial_use_probe(probe);
  serial_calibrate();
  port_mask = com1_base = com2_base = 0;
  serial_detect_ports(port_mask, com1_base, com2_base);
  app_config.com_port = choose_port(port_mask);
}

// Whether the data file can be written where it is named, found out before
// the radio sends its image rather than after. Devices and pipes are written
// in place and are not tried.
bool can_replace(const std::string& name, std::ostream& err) {
  std::error_code ec;
  const auto status = std::filesystem::status(name, ec);
  if (std::filesystem::is_directory(status)) {
    command_failure(name, errno_text(EISDIR), err);
    return false;
  }
  if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) return true;
  platform::ReplacementFile probe;
  const platform::DiskError error = probe.open_path(name);
  if (error == platform::DiskError::none) return true;  // the probe leaves nothing behind
  command_failure(name, file_failure_reason(error, probe.error_number()), err);
  return false;
}

// verify --ani CODE: the radio is expected to hold the data file with that
// code for its ANI code, as a fleet Program gave it.
bool use_own_ani_code(const Arguments& a, std::ostream& err) {
  const std::string code = typed_ani_code(a.ani);
  std::string problem = ani_code_problem(code);
  if (!problem.empty()) {
    command_failure("--ani " + a.ani, problem, err);
    return false;
  }
  if (problem = ani_refusal(); !problem.empty()) {
    command_failure(a.file, problem, err);
    return false;
  }
  programming_data.common.ani_code = code;
  return true;
}

}  // namespace

std::string lines_of(const std::string& dialog_text) {
  std::string out;
  for (char c : dialog_text) out += c == '|' ? '\n' : c;
  return out;
}

bool ask_instruction(const std::string& dialog_text, std::istream& in, std::ostream& err,
                     const std::function<void()>& discard_typed) {
  // An answer typed before the prompt (a second Enter) must not answer it.
  if (discard_typed) discard_typed();
  err << lines_of(dialog_text) << "[Enter: OK, q: Cancel] " << std::flush;
  std::string answer;
  if (!std::getline(in, answer)) {
    err << "\n";
    return false;  // no one to answer
  }
  return answer.empty() || answer == "y" || answer == "yes" || answer == "ok" || answer == "OK";
}

std::string progress_bar(const std::string& what, std::size_t done, std::size_t total,
                         platform::Duration left) {
  if (done > total) done = total;
  const std::size_t filled = total == 0 ? 0 : done * bar_width / total;
  const std::size_t percent = total == 0 ? 0 : done * 100 / total;
  char tail[48];
  std::snprintf(tail, sizeof tail, "] %3zu%%  ", percent);
  std::string bar = what + " [" + std::string(filled, '#') + std::string(bar_width - filled, '.') + tail;
  bar += (left < platform::Duration{0} ? std::string("-:--") : minutes_text(left)) + " left";
  return bar;
}

namespace {

// The transfer of a command, kept in the journal. A journal that cannot be
// written is said in one line and changes nothing else.
TransferResult journalled_transfer(TransferDirection direction, const Arguments& a, TransferFace& face,
                                   std::ostream& err) {
  RecordingFace recording(face);
  const TransferResult result =
      direction == TransferDirection::program ? program_command(recording) : read_command(recording);
  TransferRecord record = recording.record();
  record.device = a.device;
  if (direction == TransferDirection::verify) record.ani_code = typed_ani_code(a.ani);
  const JournalResult kept = keep_in_journal(journal_what(direction), result, record, a.file);
  if (!kept.ok()) {
    err << "qm590: " << kept.path << ": " << errno_text(kept.error) << " (the journal does not hold this transfer)\n";
  }
  return result;
}

int run_transfer(TransferDirection direction, const std::vector<std::string>& args, std::istream& in,
                 std::ostream& out, std::ostream& err, bool terminal, const std::function<void()>& discard_typed) {
  Arguments a;
  if (int status = parse_arguments(direction, args, a, err); status != command_succeeded) return status;
  if (a.device.empty()) a.device = kept_transfer_port(platform::machine_view(), platform::ports_conf_path(), err);
  if (a.device.empty()) {
    return usage_error(command_name(direction),
                       std::string("--port DEVICE is missing (the serial device of the PB770 box), and no port is "
                                   "kept; ") + keep_a_port_hint,
                       err);
  }
  if (a.devices.empty()) a.devices.push_back(a.device);  // the kept port
  if (direction == TransferDirection::program && (a.devices.size() > 1 || a.repeat))
    return run_fleet_command({.file = a.file, .devices = a.devices, .repeat = a.repeat, .yes = a.yes}, in, err,
                             terminal, {}, discard_typed);

  set_defaults();  // as at start-up; Read decodes onto these, as in the program
  reference_step = 0.0;
  ProgrammingData expected;
  if (direction == TransferDirection::read) {
    if (!can_replace(a.file, err)) return command_failed;
  } else if (!load_command_data(a.file, err)) {
    return command_failed;
  }
  if (direction == TransferDirection::verify) {
    // Only data that can be programmed can be held by a radio.
    DataCheck check;
    if (!passes_data_check(a.file, check, err)) return command_failed;
    if (!a.ani.empty() && !use_own_ani_code(a, err)) return command_failed;
    expected = programming_data;
    set_defaults();  // the radio's data are read as read reads them
  }

  use_port(a.device);
  BatchFace face(a, in, err, terminal, discard_typed ? discard_typed : [] {});
  const TransferResult result = journalled_transfer(direction, a, face, err);
  platform::release_interrupt();
  serial_close();

  switch (result) {
    case TransferResult::completed: break;
    case TransferResult::stopped:
      if (direction != TransferDirection::program)
        err << "qm590: " << a.device << ": stopped by Ctrl-C while waiting for the radio; "
            << (direction == TransferDirection::read ? a.file + " is left as it was" : std::string("nothing compared"))
            << "\n";
      return command_failed;
    case TransferResult::cancelled: err << "qm590: cancelled\n"; return command_failed;
    default: return command_failed;  // the face has said why
  }
  switch (direction) {
    case TransferDirection::program: return command_succeeded;
    case TransferDirection::read:
      return write_command_output(a.file, format_data_file(programming_data), err) ? command_succeeded
                                                                                  : command_failed;
    case TransferDirection::verify: break;
  }
  const std::vector<std::string> differences = radio_differences(expected, programming_data);
  if (differences.empty()) {
    out << "the radio holds " << a.file << "\n";
    return command_succeeded;
  }
  for (const std::string& line : differences) out << line << "\n";
  return command_failed;
}

}  // namespace

int run_transfer_command(TransferDirection direction, const std::vector<std::string>& args,
                         std::istream& in, std::ostream& err, bool terminal,
                         const std::function<void()>& discard_typed) {
  return run_transfer(direction, args, in, std::cout, err, terminal, discard_typed);
}

int run_verify_command(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                       std::ostream& err, bool terminal, const std::function<void()>& discard_typed) {
  return run_transfer(TransferDirection::verify, args, in, out, err, terminal, discard_typed);
}

int program_command_line(const std::vector<std::string>& args) {
  return run_transfer_command(TransferDirection::program, args, std::cin, std::cerr,
                              platform::stderr_is_terminal(), platform::discard_typed_stdin);
}

int read_command_line(const std::vector<std::string>& args) {
  return run_transfer_command(TransferDirection::read, args, std::cin, std::cerr,
                              platform::stderr_is_terminal(), platform::discard_typed_stdin);
}

int verify_command_line(const std::vector<std::string>& args) {
  return run_verify_command(args, std::cin, std::cout, std::cerr, platform::stderr_is_terminal(),
                            platform::discard_typed_stdin);
}

}  // namespace qm590
