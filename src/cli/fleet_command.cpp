/*
 * Runs Program on several ports at once and tells a person at the command line how it goes.
 * run_fleet_command loads the data file, then loops over batches: it hands the ports and a
 * FleetBatchFace to program_fleet, which calls back through the face for the data check, the
 * instructions, the progress and the results. Each run's result is added to the totals, and with
 * --repeat next_batch decides whether to go round again. The exit status covers the whole run, not
 * just the last batch.
 */
#include "cli/fleet_command.h"

#include <algorithm>
#include <filesystem>
#include <istream>
#include <ostream>

#include "cli/command_support.h"
#include "cli/transfer_commands.h"
#include "platform/batch_io.h"
#include "platform/clock.h"
#include "wriread/data_check.h"
#include "wriread/fleet.h"

namespace qm590 {
namespace {

// The bytes one port sends in a full run, the 100 percent of its progress bar.
constexpr std::size_t fleet_bytes = fleet_blocks * frame_size;

// blocks counts over all passes and must be at least 1, since blocks - 1 would wrap at 0;
// outcome_text tests for 0 first. Subtracting 1 keeps the last block in its own pass: block_count
// blocks are pass 1 after block block_count, one more is pass 2 after block 1.
std::string where(std::size_t blocks) {
  const std::size_t pass = (blocks - 1) / block_count + 1;
  const std::size_t block = (blocks - 1) % block_count + 1;
  return "in pass " + std::to_string(pass) + " after block " + std::to_string(block);
}

// What became of one radio, after its device.
std::string outcome_text(const FleetPortResult& r) {
  switch (r.outcome) {
    case FleetOutcome::completed: return "completed";
    case FleetOutcome::stopped:
      return r.blocks == 0 ? "stopped before the first block"
                           : "stopped by Ctrl-C " + where(r.blocks) + "; the radio may hold a partial image";
    case FleetOutcome::failed:
      return "failed: " + r.reason + (r.blocks == 0 ? "" : " (" + where(r.blocks) + ")");
    case FleetOutcome::waiting: break;
  }
  return "not started";
}

// The prompts, the progress and the results of one batch.
class FleetBatchFace final : public FleetFace {
 public:
  FleetBatchFace(const FleetArguments& a, std::istream& in, std::ostream& err, bool terminal,
                 const std::function<void()>& discard_typed)
      : a_(a), in_(in), err_(err), terminal_(terminal), discard_typed_(discard_typed) {}

  bool data_check_passed() override {
    DataCheck check;
    if (!passes_data_check(a_.file, check, err_)) return false;
    reference_step = check.step;
    return true;
  }
  // With --yes nothing is printed and no answer is read from the input.
  bool confirm(Instruction instruction, int radios) override {
    return a_.yes || ask_instruction(fleet_instruction_text(instruction, radios), in_, err_, discard_typed_);
  }
  void setting_up_lines(int ports) override {
    if (ports == 1) err_ << "qm590: " << a_.devices[0] << ": setting up the PB770 box (about 6 seconds)\n";
    else err_ << "qm590: setting up the " << ports << " PB770 boxes side by side (about 6 seconds)\n";
  }
  void set_up_failed(std::size_t port, const std::string& reason) override {
    command_failure(a_.devices[port], reason, err_);
  }
  // Has to come before progress, which indexes passes_told_ by port. Ctrl-C is caught from here
  // until programming_ended releases it, so at the prompts it is not held back by this class.
  void programming_started() override {
    start_ = platform::clock().now();
    passes_told_.assign(a_.devices.size(), 0);
    drawn_.clear();
    platform::catch_interrupt();
  }
  void pacing_refused(const std::string& reason) override {
    err_ << "qm590: sending at normal priority: " << reason << "\n";
  }
  // The ports' threads ask; the flag is all they read.
  bool stop_after_block(std::size_t, int, int) override { return platform::interrupt_requested(); }

  void progress(const std::vector<FleetPortResult>& ports) override {
    if (terminal_) {
      draw(ports);
      return;
    }
    for (std::size_t i = 0; i < ports.size(); ++i) {
      // Whole passes only, by integer division; passes_told_ keeps a pass from being told twice,
      // as progress can be called many times within one.
      const std::size_t passes = ports[i].blocks / block_count;
      if (passes == passes_told_[i]) continue;
      passes_told_[i] = passes;
      err_ << "qm590: " << a_.devices[i] << ": pass " << passes << " of " << program_passes << " sent\n";
    }
  }

  void programming_ended(const std::vector<FleetPortResult>& ports) override {
    platform::release_interrupt();
    for (std::size_t i = 0; i < ports.size(); ++i)
      err_ << "qm590: " << a_.devices[i] << ": " << outcome_text(ports[i]) << "\n";
  }
  void look_at_led() override { err_ << lines_of(led_message()); }
  void journal_failed(const std::string& message) override {
    err_ << "qm590: the journal was not kept: " << message << "\n";
  }

 private:
  // A line per port, redrawn in place when any has changed.
  void draw(const std::vector<FleetPortResult>& ports) {
    const platform::Duration elapsed = platform::clock().now() - start_;
    std::vector<std::string> lines;
    std::size_t width = 0;  // the bars start in one column, /dev/pts/9 and /dev/pts/10 alike
    for (const std::string& device : a_.devices) width = std::max(width, device.size());
    for (std::size_t i = 0; i < ports.size(); ++i) {
      const FleetPortResult& r = ports[i];
      std::string text = a_.devices[i] + std::string(width - a_.devices[i].size() + 2, ' ');
      if (r.outcome == FleetOutcome::waiting) {
        const std::size_t done = r.blocks * frame_size;
        // Once the last block is sent and the port is still waiting for its outcome, the quotient
        // plus 1 would be one pass too many; min holds it at program_passes.
        const int pass = static_cast<int>(std::min(r.blocks / block_count + 1, std::size_t{program_passes}));
        // Assumes the rest goes at the average rate so far: a quarter sent after 10 seconds leaves
        // 10 * 3 / 1 = 30 seconds. Before the first block there is no rate, and dividing by done
        // would be a division by zero, hence -1.
        const platform::Duration left =
            done == 0 ? platform::Duration{-1}
                      : elapsed * static_cast<int64_t>(fleet_bytes - done) / static_cast<int64_t>(done);
        text += progress_bar("pass " + std::to_string(pass) + " of " + std::to_string(program_passes), done,
                             fleet_bytes, left);
      } else {
        text += outcome_text(r);
      }
      lines.push_back(text);
    }
    if (lines == drawn_) return;
    // Moves the cursor up over the lines drawn last time; the first draw has none and starts where
    // the cursor is. Each line then ends by clearing to the right, so a shorter text leaves no
    // tail of a longer one.
    if (!drawn_.empty()) err_ << "\x1b[" << drawn_.size() << "A";
    for (const std::string& line : lines) err_ << "\r" << line << "\x1b[K\n";
    err_ << std::flush;
    drawn_ = lines;
  }

  // References, not copies: the arguments, both streams and the function must outlive the face.
  const FleetArguments& a_;
  std::istream& in_;
  std::ostream& err_;
  bool terminal_;
  const std::function<void()>& discard_typed_;
  platform::TimePoint start_{};
  std::vector<std::size_t> passes_told_;
  std::vector<std::string> drawn_;
};

// Enter starts the next batch, q ends; the end of input ends too. Keys typed
// during the batch answer nothing.
bool next_batch(std::istream& in, std::ostream& err, const std::function<void()>& discard_typed) {
  for (;;) {
    // Calling an empty std::function throws, and the default argument is an empty one. An answer
    // other than Enter or q asks again.
    if (discard_typed) discard_typed();
    err << "Program the next radios? Enter to start, q to stop\n" << std::flush;
    std::string answer;
    if (!std::getline(in, answer)) return false;
    if (answer.empty()) return true;
    if (answer == "q" || answer == "Q") return false;
  }
}

struct Totals {
  int batches = 0, programmed = 0, failed = 0, stopped = 0;
};

// A port still waiting adds to no count but that of the batches, so the three outcomes can sum to
// less than the number of radios.
void count(const FleetRun& run, Totals& totals) {
  ++totals.batches;
  for (const FleetPortResult& r : run.ports) {
    totals.programmed += r.outcome == FleetOutcome::completed;
    totals.failed += r.outcome == FleetOutcome::failed;
    totals.stopped += r.outcome == FleetOutcome::stopped;
  }
}

}  // namespace

bool same_device(const std::string& a, const std::string& b) {
  if (a == b) return true;
  // The error_code overloads keep a missing path from throwing. If either name cannot be resolved,
  // only identical text makes the two the same.
  std::error_code ea, eb;
  const std::filesystem::path ca = std::filesystem::canonical(a, ea);
  const std::filesystem::path cb = std::filesystem::canonical(b, eb);
  return !ea && !eb && ca == cb;
}

int run_fleet_command(const FleetArguments& a, std::istream& in, std::ostream& err, bool terminal,
                      const std::vector<platform::SerialLine*>& lines, const std::function<void()>& discard_typed) {
  // Only whether the file loads matters here, so that a bad one ends the run before any prompt;
  // program_fleet is given its name, not the data.
  if (!load_command_data(a.file, err)) return command_failed;
  std::vector<FleetPort> ports;
  for (std::size_t i = 0; i < a.devices.size(); ++i)
    ports.push_back({a.devices[i], i < lines.size() ? lines[i] : nullptr});

  Totals totals;
  bool all_completed = true;
  for (;;) {
    // A new face for each batch, so no drawn lines or told passes carry over from the one before.
    FleetBatchFace face(a, in, err, terminal, discard_typed);
    const FleetRun run = program_fleet(ports, a.file, face);
    if (run.result == TransferResult::data_refused) return command_failed;
    if (run.result == TransferResult::cancelled) {
      err << "qm590: cancelled\n";
      // Cancelling a later batch ends the run as q does.
      if (totals.batches == 0) return command_failed;
      break;
    }
    count(run, totals);
    // Once false it stays false: a failed first batch gives command_failed even if all later ones
    // complete. A cancelled batch never gets here, so two completed batches and a cancelled third
    // count as 2 batches and still succeed.
    all_completed = all_completed && run.result == TransferResult::completed;
    if (!a.repeat || !next_batch(in, err, discard_typed)) break;
  }
  if (a.repeat) {
    err << "qm590: " << totals.batches << (totals.batches == 1 ? " batch: " : " batches: ") << totals.programmed
        << (totals.programmed == 1 ? " radio" : " radios") << " programmed, " << totals.failed << " failed, "
        << totals.stopped << " stopped\n";
  }
  return all_completed ? command_succeeded : command_failed;
}

}  // namespace qm590
