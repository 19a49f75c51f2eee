#include "cli/transfer_commands.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <istream>
#include <optional>
#include <ostream>

#include "cli/command_support.h"
#include "cli/data_diff.h"
#include "cli/fleet_ani.h"
#include "cli/json_output.h"
#include "cli/ports_command.h"
#include "files/data_file.h"
#include "image/ani_codes.h"
#include "image/data_check.h"
#include "image/image_decode.h"
#include "image/radio_image.h"
#include "journal/journal.h"
#include "link/port_inventory.h"
#include "link/ports_conf.h"
#include "link/serial_port.h"
#include "model/app_config.h"
#include "platform/batch_io.h"
#include "platform/dos_files.h"
#include "platform/text_escape.h"
#include "transfer/transfer.h"
#include "transfer/transfer_record.h"

namespace qm590 {
namespace {

constexpr int bar_width = 30;
constexpr std::size_t program_total = program_blocks * frame_size;

JournalWhat journal_what(TransferDirection direction) {
  switch (direction) {
    case TransferDirection::program:
      return JournalWhat::program;
    case TransferDirection::read:
      return JournalWhat::read;
    case TransferDirection::verify:
      return JournalWhat::verify;
  }
  return JournalWhat::program;
}

const char* command_name(TransferDirection direction) { return journal_what_name(journal_what(direction)); }

struct Arguments {
  TransferDirection direction = TransferDirection::program;
  std::string file;
  std::string device;                // the first --port
  std::vector<std::string> devices;  // program: every --port, in order
  bool yes = false;
  bool repeat = false;
  bool json = false;     // verify: the result as one JSON document
  std::string ani;       // --ani: verify, the radio's code; program, the first of the radios' codes
  std::string ani_list;  // program: --ani-list FILE, the radios' codes
};

// command_succeeded when the arguments are good, else the usage error's status.
int parse_arguments(TransferDirection direction, const std::vector<std::string>& args, Arguments& a,
                    std::ostream& err) {
  const std::string name = command_name(direction);
  auto usage = [&](const std::string& message) { return usage_error(name, message, err); };
  bool have_port = false;
  const bool takes_ani = direction != TransferDirection::read;
  const bool takes_ani_list = direction == TransferDirection::program;
  bool operands = false;  // after --
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (operands) {
      if (!a.file.empty()) return usage("one data file only, " + arg + " is one too many");
      a.file = arg;
    } else if (arg == "--") {
      operands = true;
    } else if (arg == "--port" || arg.starts_with("--port=")) {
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
    } else if ((takes_ani && (arg == "--ani" || arg.starts_with("--ani="))) ||
               (takes_ani_list && (arg == "--ani-list" || arg.starts_with("--ani-list=")))) {
      const bool list = arg.starts_with("--ani-list");
      const std::string option = list ? "--ani-list" : "--ani";
      if (!a.ani.empty() || !a.ani_list.empty())
        return usage(a.ani.empty() == list ? option + " is given twice"
                                           : "--ani and --ani-list cannot go together");
      std::string value;
      if (arg == option) {
        if (i + 1 >= args.size())
          return usage(option + (list ? " needs a file of ANI codes" : " needs an ANI code"));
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
    } else if (arg == "--json" && direction == TransferDirection::verify) {
      a.json = true;
    } else if (is_option_word(arg)) {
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
  // Cut to whole seconds, and the minutes do not turn into hours: 125.9 seconds give 2:05 and 3725
  // seconds give 62:05.
  const auto s = std::chrono::duration_cast<std::chrono::seconds>(d).count();
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
  return text;
}

// What is left, at the pace so far; negative while there is no pace yet.
platform::Duration time_left(std::size_t done, std::size_t total, platform::Duration elapsed) {
  // With 100 of 400 bytes sent in 10 seconds, 10 * 300 / 100 = 30 seconds are left. The two early
  // returns keep out a division by 0 and an unsigned difference that would wrap round.
  if (done == 0) return platform::Duration{-1};
  if (done >= total) return platform::Duration{0};
  return elapsed * static_cast<int64_t>(total - done) / static_cast<int64_t>(done);
}

// "19:50:01" of a local time "2027-01-04 19:50:01 +0000".
std::string clock_time(const std::string& local_time) {
  return local_time.size() >= 19 ? local_time.substr(11, 8) : local_time;
}

// What became of one port, after its device, once.
std::string result_text(const PortOutcome& o) {
  const std::string at = " at " + clock_time(o.ended);
  switch (o.result) {
    case TransferResult::completed:
      return "completed" + at;
    case TransferResult::stopped:
    case TransferResult::cancelled:
      return stop_text(o) + at + (o.record.bytes > 0 ? "; the radio may hold a partial image" : "");
    case TransferResult::set_up_failed:
      return "failed" + at + ": " + o.reason;  // before any byte of the radio
    default:
      return "failed" + at + ": " + o.reason + " (" + stop_place(o.blocks) + ")";
  }
}

// A line typed at a prompt; false at the end of the input or at a stop
// signal. Standard input's read is one a signal can cut short.
bool read_answer(std::istream& in, std::string& answer) {
  if (platform::stop_cause() != 0) return false;
  const bool own_input = &in == &std::cin;
  if (own_input) platform::begin_stoppable_prompt();
  const bool got = static_cast<bool>(std::getline(in, answer));
  if (own_input) platform::end_stoppable_prompt();
  return got && platform::stop_cause() == 0;
}

// The prompts, messages and progress of the batch commands, for one port or
// many.
class BatchFace final : public TransferFace {
 public:
  // A device, file name or reason in a message: names from the command line
  // and reasons from the line, their control bytes escaped.
  static std::string shown(const std::string& text) { return platform::escape_control_bytes(text); }

  BatchFace(const Arguments& a, std::istream& in, std::ostream& err, bool terminal,
            const std::function<void()>& discard_typed)
      : a_(a), in_(in), err_(err), terminal_(terminal), discard_typed_(discard_typed) {}

  void no_port() override { command_failure(a_.device, "COM port is unavailable", err_); }

  void data_checked(const DataCheck& check) override { report_data_check(a_.file, check, err_); }

  bool confirm(Instruction instruction, int radios) override {
    return a_.yes || ask_instruction(instruction_text(instruction, radios), in_, err_, discard_typed_);
  }

  void setting_up(const std::vector<std::string>& devices) override {
    results_said_ = false;
    if (devices.size() == 1)
      err_ << "qm590: " << shown(devices[0]) << ": setting up the PB770 box (about 6 seconds)\n";
    else err_ << "qm590: setting up the " << devices.size() << " PB770 boxes side by side (about 6 seconds)\n";
  }

  // One radio says why at once; a fleet says it in the port's line at the end.
  void set_up_failed(const std::string& reason) override {
    if (!fleet()) err_ << "qm590: " << shown(reason) << "\n";
  }

  void programming_started(int) override {
    start_ = platform::clock().now();
    passes_told_.assign(a_.devices.size(), 0);
    drawn_lines_.clear();
  }

  void pacing_refused(const std::string& what) override { err_ << "qm590: " << what << "\n"; }

  void progress(const std::vector<PortOutcome>& ports) override {
    if (ports.size() == 1) {
      single_progress(ports[0]);
      return;
    }
    if (terminal_) {
      draw_lines(ports);
      return;
    }
    for (std::size_t i = 0; i < ports.size(); ++i) {
      const std::size_t passes = ports[i].blocks / block_count;
      if (passes == passes_told_[i]) continue;
      passes_told_[i] = passes;
      err_ << "qm590: " << shown(ports[i].device) << ": pass " << passes << " of " << program_passes << " sent\n";
    }
  }

  void programming_ended(const std::vector<PortOutcome>& ports) override {
    if (ports.size() == 1 || !terminal_) progress(ports);
    else draw_lines(ports);
    end_bar();
    say_results(ports);
  }

  // A stop during the box set-up ends the transfer before the passes: each
  // port's result is said here then.
  void said_or_say(const TransferRun& run) {
    const bool set_up_failures = fleet() &&
                                 std::any_of(run.ports.begin(), run.ports.end(), [](const PortOutcome& o) {
                                   return o.result == TransferResult::set_up_failed;
                                 });
    if (!results_said_ && (run.result == TransferResult::stopped || set_up_failures)) say_results(run.ports);
    results_said_ = false;
  }

  void look_at_led() override { err_ << lines_of(led_message()); }

  void reading_started() override {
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
    const platform::Duration left = time_left(received - first_, radio_image_size - first_,
                                              platform::clock().now() - start_);
    draw(progress_bar("image", received, radio_image_size, left));
  }

  void image_received() override {
    end_bar();
    err_ << "qm590: image received\n";
  }

  // Enter retries, as Enter answers the other prompts; q or the end of the
  // input gives up.
  bool retry_read(const std::string& reason) override {
    end_bar();
    err_ << "qm590: " << shown(reason) << "\n";
    if (a_.yes) return false;  // a script would wait for ever on a radio that is off
    discard_typed_();
    err_ << "Communication failed. Enter: retry, q: cancel " << std::flush;
    std::string answer;
    if (!read_answer(in_, answer)) {
      err_ << "\n";
      return false;
    }
    return answer.empty() || answer == "y" || answer == "Y" || answer == "yes";
  }

  void reading_stopped(const PortOutcome& o) override {
    end_bar();
    results_said_ = true;
    err_ << "qm590: " << shown(o.device) << ": " << stop_text(o) << "; "
         << (a_.direction == TransferDirection::read ? shown(a_.file) + " is left as it was"
                                                     : std::string("nothing compared"))
         << "\n";
  }

  bool prompts_stoppable() const override { return true; }

  // The ending signals wait from here until the record is kept; one that
  // came after the last stop was looked at ends the program then.
  void ending(const TransferRun& run) override {
    platform::hold_ending_signals();
    const bool stopped = std::any_of(run.ports.begin(), run.ports.end(), [](const PortOutcome& o) {
      return o.result == TransferResult::stopped && o.stop_cause > 0;
    });
    if (const int cause = platform::stop_cause(); cause > 0 && !stopped) std::raise(cause);
  }

 private:
  bool fleet() const { return a_.devices.size() > 1; }

  // Each port's result once; one radio that did not set up has said so.
  void say_results(const std::vector<PortOutcome>& ports) {
    for (const PortOutcome& o : ports)
      if (fleet() || o.result != TransferResult::set_up_failed)
        err_ << "qm590: " << shown(o.device) << ": " << shown(result_text(o)) << "\n";
    results_said_ = true;
  }

  // One port: a bar on a terminal, else a line at the end of each pass.
  void single_progress(const PortOutcome& o) {
    const std::size_t done = o.blocks * frame_size;
    const platform::Duration left = time_left(done, program_total, platform::clock().now() - start_);
    const std::size_t pass = std::min<std::size_t>(o.blocks / block_count + 1, program_passes);
    if (terminal_) {
      draw(progress_bar("pass " + std::to_string(pass) + " of " + std::to_string(program_passes), done,
                        program_total, left));
    } else if (const std::size_t passes = o.blocks / block_count; passes != passes_told_[0]) {
      passes_told_[0] = passes;
      err_ << "qm590: pass " << passes << " of " << program_passes << " sent, " << minutes_text(left) << " left\n";
    }
  }

  // Redraws the bar in place when its text changes, blanking what a longer
  // one left.
  void draw(const std::string& bar) {
    // The same text is not written again, which spares the terminal most of the calls that change
    // nothing.
    if (bar == drawn_) return;
    err_ << "\r" << bar;
    // A bar 3 characters shorter than the last is followed by 3 blanks, which cover the old tail.
    if (bar.size() < drawn_.size()) err_ << std::string(drawn_.size() - bar.size(), ' ');
    err_ << std::flush;
    drawn_ = bar;
  }
  // Writes a line end only when a bar is on the line, so a second call does nothing. Forgetting
  // the text lets the next bar start as the first one.
  void end_bar() {
    if (!drawn_.empty()) err_ << "\n";
    drawn_.clear();
  }

  // A line per port, redrawn in place when any has changed.
  void draw_lines(const std::vector<PortOutcome>& ports) {
    const platform::Duration elapsed = platform::clock().now() - start_;
    std::vector<std::string> lines;
    std::size_t width = 0;  // the bars start in one column, /dev/pts/9 and /dev/pts/10 alike
    for (const PortOutcome& o : ports) width = std::max(width, shown(o.device).size());
    for (const PortOutcome& o : ports) {
      const std::string device = shown(o.device);
      std::string text = device + std::string(width - device.size() + 2, ' ');
      if (o.ended.empty()) {
        const std::size_t done = o.blocks * frame_size;
        const int pass = static_cast<int>(std::min<std::size_t>(o.blocks / block_count + 1, program_passes));
        text += progress_bar("pass " + std::to_string(pass) + " of " + std::to_string(program_passes), done,
                             program_total, time_left(done, program_total, elapsed));
      } else {
        // One word here: the result line that follows says the rest, once.
        text += o.result == TransferResult::completed ? "completed"
                : o.result == TransferResult::stopped ? "stopped"
                                                      : "failed";
      }
      lines.push_back(text);
    }
    if (lines == drawn_lines_) return;
    if (!drawn_lines_.empty()) err_ << "\x1b[" << drawn_lines_.size() << "A";
    for (const std::string& line : lines) err_ << "\r" << line << "\x1b[K\n";
    err_ << std::flush;
    drawn_lines_ = lines;
  }

  const Arguments& a_;
  std::istream& in_;
  std::ostream& err_;
  bool terminal_;
  std::function<void()> discard_typed_;
  platform::TimePoint start_{};
  bool first_frame_ = true;
  std::size_t first_ = 0;
  std::string drawn_;
  std::vector<std::size_t> passes_told_;
  std::vector<std::string> drawn_lines_;
  bool results_said_ = false;
};

// The image the first port received, whole (the caller has seen its size).
RadioImage radio_image_of(const TransferRun& run) {
  RadioImage radio{};
  std::copy(run.ports.front().image.begin(), run.ports.front().image.end(), radio.begin());
  return radio;
}

// verify --ani CODE: the radio is expected to hold the data file with that
// code for its ANI code, as a fleet Program gave it.
bool use_own_ani_code(const Arguments& a, ProgrammingData& data, std::ostream& err) {
  const std::string code = typed_ani_code(a.ani);
  std::string problem = ani_code_problem(code);
  if (!problem.empty()) {
    command_failure("--ani " + a.ani, problem, err);
    return false;
  }
  if (problem = ani_refusal(data); !problem.empty()) {
    command_failure(a.file, problem, err);
    return false;
  }
  data.common.ani_code = code;
  return true;
}

}  // namespace

bool same_device(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code ea, eb;
  const std::filesystem::path ca = std::filesystem::canonical(a, ea);
  const std::filesystem::path cb = std::filesystem::canonical(b, eb);
  return !ea && !eb && ca == cb;
}

// Dialog texts end their lines with "|", so "A|B|" becomes two lines.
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
  if (!read_answer(in, answer)) {
    err << "\n";
    return false;  // no one to answer
  }
  return answer.empty() || answer == "y" || answer == "yes" || answer == "ok" || answer == "OK";
}

std::string progress_bar(const std::string& what, std::size_t done, std::size_t total, platform::Duration left) {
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

// Each port's entry, from its outcome, with the port's own ANI code when it
// had one. A journal that cannot be written is said in one line and changes
// nothing else.
// The signals that end the program wait meanwhile, so that an entry is never
// half made; the first port's result is answered.
JournalResult keep_journal(TransferDirection direction, const TransferRun& run, const std::string& file,
                           std::ostream& err, const std::vector<std::string>& ani_codes = {}) {
  JournalResult first;
  for (std::size_t i = 0; i < run.ports.size(); ++i) {
    const PortOutcome& o = run.ports[i];
    const JournalResult kept = keep_in_journal(journal_what(direction), o, file,
                                               i < ani_codes.size() ? ani_codes[i] : std::string());
    if (!kept.ok()) err << "qm590: " << kept.message << "\n";
    if (i == 0) first = kept;
  }
  return first;
}

// Ending signals wait from the end of a transfer (BatchFace::ending) until
// its record is kept (and a read's data file written): then they end the
// program as ever.
struct RecordHeld {
  RecordHeld() { platform::hold_ending_signals(); }
  ~RecordHeld() { platform::release_ending_signals(); }
  RecordHeld(const RecordHeld&) = delete;
  RecordHeld& operator=(const RecordHeld&) = delete;
};

const std::string data_file_unwritten = "the data file could not be written";

// The status of a transfer that did not complete: 1, or 128 + n when the
// signal n stopped it (Ctrl-C is the operator's, and gives 1).
int stopped_status(const TransferRun& run) {
  if (run.result == TransferResult::stopped && run.stop_cause > 0 && run.stop_cause != SIGINT)
    return 128 + run.stop_cause;
  return command_failed;
}

// Enter starts the next batch, q ends; the end of input ends too. Keys typed
// during the batch answer nothing.
bool next_batch(std::istream& in, std::ostream& err, const std::function<void()>& discard_typed) {
  for (;;) {
    discard_typed();
    err << "Program the next radios? Enter to start, q to stop\n" << std::flush;
    std::string answer;
    if (!std::getline(in, answer)) return false;
    if (answer.empty()) return true;
    if (answer == "q" || answer == "Q") return false;
  }
}

// Program on every port, batch after batch with --repeat; with --ani or
// --ani-list each radio gets the image with its own ANI code.
int run_program(const Arguments& a, const ProgrammingData& data, const std::vector<TransferPort>& all_ports,
                BatchFace& face, std::istream& in, std::ostream& err, const std::function<void()>& discard_typed) {
  const FleetAni ani{.first = a.ani, .list_file = a.ani_list};
  AniCodes codes;
  if (ani.given() && !prepare_fleet_ani(ani, data, a.file, codes, err)) return command_failed;
  // A radio of the fleet gets the data with its own code, encoded as any data.
  const double step = check_data(data).step;
  int batches = 0, programmed = 0, failed = 0, stopped = 0;
  int status = command_succeeded;
  for (;;) {
    std::vector<TransferPort> ports = all_ports;
    std::vector<std::string> batch;  // the code of each port
    ProgramOptions options;
    options.data = &data;
    if (ani.given()) {
      if (!take_batch_codes(ani, codes, a.devices, batch, err)) {
        if (batches == 0) return command_failed;  // before any radio byte
        status = command_failed;
        break;
      }
      ports.resize(batch.size());  // a list's last codes go to the first ports
      options.port_image = [&batch, &data, step](std::size_t port, RadioImage& image) {
        ProgrammingData own = data;
        own.common.ani_code = batch[port];
        image = encode_image(own, step);
      };
    }
    const TransferRun run = program_sequence(ports, face, options);
    face.said_or_say(run);
    {
      const RecordHeld held;
      keep_journal(TransferDirection::program, run, a.file, err, batch);
    }
    if (ani.given()) {
      std::vector<bool> done;
      for (const PortOutcome& o : run.ports) done.push_back(o.result == TransferResult::completed);
      codes.give_back(batch, done);
    }
    if (run.result == TransferResult::data_refused) return command_failed;
    if (run.result == TransferResult::cancelled) {
      err << "qm590: cancelled\n";
      // Cancelling a later batch ends the run as q does.
      if (batches == 0) return command_failed;
      break;
    }
    ++batches;
    for (const PortOutcome& o : run.ports) {
      programmed += o.result == TransferResult::completed;
      failed += o.result == TransferResult::failed || o.result == TransferResult::set_up_failed;
      stopped += o.result == TransferResult::stopped;
    }
    if (run.result != TransferResult::completed) status = stopped_status(run);
    if (run.result == TransferResult::stopped || !a.repeat) break;
    if (ani.given() && !codes_for_another_batch(ani, codes, err)) break;
    if (!next_batch(in, err, discard_typed)) break;
  }
  if (a.repeat) {
    err << "qm590: " << batches << (batches == 1 ? " batch: " : " batches: ") << programmed
        << (programmed == 1 ? " radio" : " radios") << " programmed, " << failed << " failed, " << stopped
        << " stopped\n";
  }
  if (ani.given()) tell_ani_totals(ani, codes, err);
  return status;
}

int run_transfer(TransferDirection direction, const std::vector<std::string>& args, std::istream& in,
                 std::ostream& out, std::ostream& err, bool terminal, const std::function<void()>& discard_typed) {
  Arguments a;
  a.direction = direction;
  if (int status = parse_arguments(direction, args, a, err); status != command_succeeded) return status;
  if (a.device.empty()) a.device = kept_transfer_port(link::machine_view(), link::ports_conf_path(), err);
  if (a.device.empty()) {
    return usage_error(command_name(direction),
                       std::string("--port DEVICE is missing (the serial device of the PB770 box), and no port is "
                                   "kept; ") +
                           keep_a_port_hint,
                       err);
  }
  if (a.devices.empty()) a.devices.push_back(a.device);  // the kept port
  for (const std::string& device : a.devices)
    if (device == "none") return command_failure(device, "COM port is unavailable (the port is none)", err);

  ProgrammingData data;  // as at start-up
  RadioImage file_image{};
  if (direction == TransferDirection::read) {
    if (!can_write_command_output(a.file, err)) return command_failed;
  } else if (!load_command_data(a.file, data, err)) {
    return command_failed;
  }
  if (direction == TransferDirection::verify) {
    // Only data that can be programmed can be held by a radio.
    DataCheck check;
    if (!passes_data_check(a.file, data, check, err)) return command_failed;
    if (!a.ani.empty() && !use_own_ani_code(a, data, err)) return command_failed;
    programmed_image(data, file_image);
  }

  std::vector<TransferPort> ports;
  for (const std::string& device : a.devices) ports.push_back({.device = device});
  const std::function<void()> discard = discard_typed ? discard_typed : [] {};
  BatchFace face(a, in, err, terminal, discard);
  if (direction == TransferDirection::program) return run_program(a, data, ports, face, in, err, discard);

  // Read decodes onto the values of a fresh start, as in the program.
  DecodedImage read;
  TransferRun run = read_sequence(ports, face, &read);
  std::optional<ImageComparison> comparison;
  bool written = true;
  JournalResult kept;
  face.said_or_say(run);
  {
    const RecordHeld held;
    // verify: the image the radio sent against the one Program sends for the file.
    if (direction == TransferDirection::verify && run.result == TransferResult::completed &&
        run.ports.front().image.size() == radio_image_size) {
      comparison = compare_images(file_image, radio_image_of(run));
      run.ports.front().verdict = verify_verdict(*comparison);
    }
    // Read: the data file first, so that the entry says whether it was
    // written; one that was not names the entry that holds the image.
    if (direction == TransferDirection::read && run.result == TransferResult::completed) {
      written = write_command_output(a.file, format_data_file(read.data), err);
      if (!written) {
        run.result = run.ports.front().result = TransferResult::failed;
        run.ports.front().reason = data_file_unwritten;
      }
    }
    kept = keep_journal(direction, run, a.file, err, {typed_ani_code(a.ani)});
  }
  if (!written) {
    if (const std::size_t entry = kept.ok() ? journal_number_of_image(kept.image) : 0; entry > 0)
      err << "qm590: the image received is journal entry " << entry << ": qm590 journal --restore " << entry
          << " -o " << platform::escape_control_bytes(a.file) << "\n";
    return command_failed;
  }
  switch (run.result) {
    case TransferResult::completed:
      break;
    case TransferResult::cancelled:
      err << "qm590: cancelled\n";
      return command_failed;
    case TransferResult::stopped:
      return stopped_status(run);  // the face has said where
    default:
      return command_failed;  // the face has said why
  }
  if (direction == TransferDirection::read) return command_succeeded;
  if (!comparison) return command_failure(a.device, "the image received is not whole", err);
  if (a.json) {
    out << verify_json(a.file, a.device, *comparison, decode_image(radio_image_of(run), band_unset).data);
    return comparison->holds ? command_succeeded : command_failed;
  }
  // A radio far from the file would fill the terminal: the first lines, then how many more.
  constexpr std::size_t shown_differences = 50;
  const std::vector<std::string> lines = difference_lines(comparison->differences);
  for (std::size_t i = 0; i < lines.size() && i < shown_differences; ++i) out << lines[i] << "\n";
  if (lines.size() > shown_differences) out << "and " << lines.size() - shown_differences << " more\n";
  out << verify_summary(a.file, *comparison) << "\n";
  return comparison->holds ? command_succeeded : command_failed;
}

}  // namespace

int run_transfer_command(TransferDirection direction, const std::vector<std::string>& args, std::istream& in,
                         std::ostream& err, bool terminal, const std::function<void()>& discard_typed) {
  return run_transfer(direction, args, in, std::cout, err, terminal, discard_typed);
}

int run_verify_command(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                       std::ostream& err, bool terminal, const std::function<void()>& discard_typed) {
  return run_transfer(TransferDirection::verify, args, in, out, err, terminal, discard_typed);
}

// A reader of the messages or of the data that goes away (| head) must not
// end a transfer: its writes fail and are skipped.
int program_command_line(const std::vector<std::string>& args) {
  platform::ignore_broken_pipes();
  return run_transfer_command(TransferDirection::program, args, std::cin, std::cerr,
                              platform::stderr_is_terminal(), platform::discard_typed_stdin);
}

int read_command_line(const std::vector<std::string>& args) {
  platform::ignore_broken_pipes();
  return run_transfer_command(TransferDirection::read, args, std::cin, std::cerr, platform::stderr_is_terminal(),
                              platform::discard_typed_stdin);
}

int verify_command_line(const std::vector<std::string>& args) {
  platform::ignore_broken_pipes();
  return run_verify_command(args, std::cin, std::cout, std::cerr, platform::stderr_is_terminal(),
                            platform::discard_typed_stdin);
}

}  // namespace qm590
