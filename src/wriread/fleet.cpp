#include "wriread/fleet.h"

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/serial_line.h"
#include "platform/small_thread.h"
#include "wriread/journal.h"
#include "wriread/transfer_record.h"
#include "wriread/serial_port.h"

namespace qm590 {
namespace {

// One port of the run: its line (opened here, or the test's) and how far it got.
struct PortRun {
  std::string device;
  std::unique_ptr<platform::SerialLine> opened;
  platform::SerialLine* line = nullptr;
  FleetPortResult result;
  bool sending = false;  // it took part in the passes
};

constexpr std::size_t progress_blocks = 4;

// What the ports' threads tell the calling thread while they send.
class Board {
 public:
  explicit Board(std::vector<PortRun>& ports) : ports_(ports) {}

  void block_sent(std::size_t port, std::size_t blocks) {
    // The calling thread hears of every few blocks (under a second) and of
    // the end of each pass: it redraws no faster, and waking it for every
    // block of every port would cost more the more ports there are.
    const bool tell = blocks % progress_blocks == 0 || blocks % block_count == 0;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      ports_[port].result.blocks = blocks;
      if (tell) ++changes_;
    }
    if (tell) changed_.notify_all();
  }
  void ended(std::size_t port, FleetPortResult result) {
    {
      std::lock_guard<std::mutex> hold(mutex_);
      ports_[port].result = std::move(result);
      ++changes_;
    }
    changed_.notify_all();
  }
  void refused(const std::string& refusal) {
    if (refusal.empty()) return;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      if (refusal_.empty()) refusal_ = refusal;
      ++changes_;
    }
    changed_.notify_all();
  }
  // Waits for the next change: the results then, and whether every port has ended.
  bool next(std::vector<FleetPortResult>& results) {
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait(hold, [this] { return changes_ != seen_; });
    seen_ = changes_;
    results.clear();
    bool all_ended = true;
    for (const PortRun& p : ports_) {
      results.push_back(p.result);
      if (p.sending && p.result.outcome == FleetOutcome::waiting) all_ended = false;
    }
    return all_ended;
  }
  std::string refusal() {
    std::lock_guard<std::mutex> hold(mutex_);
    return refusal_;
  }

 private:
  std::vector<PortRun>& ports_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t changes_ = 0, seen_ = 0;
  std::string refusal_;
};

// The reasons leave out the device: each result is shown beside it.
std::string line_reason(const PortRun& p) { return p.line->error().empty() ? "the line failed" : p.line->error(); }

void fail(PortRun& p, const std::string& reason) {
  p.result.outcome = FleetOutcome::failed;
  p.result.reason = reason;
}

// Opens the port and gives it both set-ups, on a thread of its own.
void set_up_port(PortRun& p) {
  if (!p.line) {
    std::string message;
    if (serial_open_device(p.device, p.opened, message) != serial_ok) {
      const std::string named = p.device + ": ";
      fail(p, message.starts_with(named) ? message.substr(named.size()) : message);
      return;
    }
    p.line = p.opened.get();
  }
  if (serial_set_up_box(*p.line) != serial_ok || serial_set_up_radio(*p.line) != serial_ok)
    fail(p, line_reason(p));
}

// The seven passes on one port, from its own sender. The frames come from
// the image that every port shares; the port's thread only queues them and
// asks after each block whether to stop.
void send_passes(PortRun& p, std::size_t index, PacedSender& sender, const RadioImage& image, FleetFace& face,
                 Board& board) {
  FleetPortResult result;
  result.record = send_frames(
      sender, fleet_blocks,
      [&](std::size_t queued) {
        const auto first = image.begin() + static_cast<std::ptrdiff_t>((queued % block_count) * frame_size);
        return std::vector<uint8_t>(first, first + frame_size);
      },
      // A block is never cut short: the stop is asked for between blocks.
      [&](std::size_t sent) {
        board.block_sent(index, sent + 1);
        return face.stop_after_block(index, static_cast<int>(sent / block_count) + 1,
                                     static_cast<int>(sent % block_count) + 1);
      });
  result.blocks = result.record.frames;
  if (result.record.line_failed) {
    result.outcome = FleetOutcome::failed;
    result.reason = line_reason(p);
  } else {
    result.outcome = result.blocks == fleet_blocks ? FleetOutcome::completed : FleetOutcome::stopped;
  }
  board.ended(index, std::move(result));
}

// Each port that got as far as its set-up leaves its own entry, as a
// single Program does.
void keep_journal(const std::vector<PortRun>& ports, const std::string& data_file, FleetFace& face) {
  for (const PortRun& p : ports) {
    const FleetPortResult& r = p.result;
    TransferRecord record;
    record.device = p.device;
    record.line_set_up = true;
    record.failure = r.reason;
    record.bytes = r.record.bytes;
    record.mean_byte_period = r.record.mean_period();
    record.largest_lateness = r.record.largest_lateness;
    const TransferResult result = r.outcome == FleetOutcome::completed ? TransferResult::completed
                                  : r.outcome == FleetOutcome::failed  ? TransferResult::failed
                                                                       : TransferResult::stopped;
    const JournalResult kept = keep_in_journal(JournalWhat::program, result, record, data_file);
    if (!kept.ok()) face.journal_failed(kept.message);
  }
}

TransferResult overall(const std::vector<PortRun>& ports) {
  bool all_completed = true, any_failed = false;
  for (const PortRun& p : ports) {
    all_completed = all_completed && p.result.outcome == FleetOutcome::completed;
    any_failed = any_failed || p.result.outcome == FleetOutcome::failed;
  }
  if (all_completed) return TransferResult::completed;
  return any_failed ? TransferResult::failed : TransferResult::stopped;
}

std::vector<FleetPortResult> results_of(const std::vector<PortRun>& ports) {
  std::vector<FleetPortResult> results;
  for (const PortRun& p : ports) results.push_back(p.result);
  return results;
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

std::string fleet_instruction_text(Instruction instruction, int radios) {
  std::string text = instruction_text(instruction);
  if (radios == 1) return text;
  const std::string n = std::to_string(radios);
  replace_all(text, "the QM590 radio", "the " + n + " QM590 radios");
  replace_all(text, "the PB770 programmer", "the " + n + " PB770 programmers");
  return text;
}

FleetRun program_fleet(const std::vector<FleetPort>& ports, const std::string& data_file, FleetFace& face) {
  FleetRun run;
  if (!face.data_check_passed()) {
    run.result = TransferResult::data_refused;
    return run;
  }
  std::vector<PortRun> runs(ports.size());
  for (std::size_t i = 0; i < ports.size(); ++i) {
    runs[i].device = ports[i].device;
    runs[i].line = ports[i].line;
  }
  const auto cancelled = [&](bool set_up) {
    for (PortRun& p : runs)
      if (p.result.outcome == FleetOutcome::waiting) p.result.outcome = FleetOutcome::stopped;
    run.result = TransferResult::cancelled;
    run.ports = results_of(runs);
    if (set_up) keep_journal(runs, data_file, face);
    return run;
  };
  if (!face.confirm(Instruction::switch_box_on, static_cast<int>(runs.size()))) return cancelled(false);

  // The set-ups take six seconds each; side by side they take six in all.
  serial_calibrate();
  face.setting_up_lines(static_cast<int>(runs.size()));
  {
    std::vector<platform::SmallThread> threads;
    for (PortRun& p : runs) threads.emplace_back([&p] { set_up_port(p); });
    for (platform::SmallThread& t : threads) t.join();
  }
  int ready = 0;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (runs[i].result.outcome == FleetOutcome::failed) face.set_up_failed(i, runs[i].result.reason);
    else ++ready;
  }

  if (ready > 0) {
    if (!face.confirm(Instruction::radio_on, ready)) return cancelled(true);
    // One pass of the image, the same for every port and every pass.
    const RadioImage image = encode_image();
    face.programming_started();
    const BytePacing pacing = serial_radio_pacing();
    Board board(runs);
    // The senders first, each asking for its pacing: the first one locks the
    // memory mapped then, so the threads that queue their frames come after
    // it and their stacks stay out of the lock.
    std::vector<std::unique_ptr<PacedSender>> senders(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (runs[i].result.outcome == FleetOutcome::failed) continue;
      runs[i].sending = true;
      senders[i] = std::make_unique<PacedSender>(*runs[i].line, pacing, PacedSender::options_for_clock());
      board.refused(senders[i]->pacing().refusal);
    }
    std::vector<platform::SmallThread> threads;
    for (std::size_t i = 0; i < runs.size(); ++i)
      if (senders[i]) threads.emplace_back([&, i] { send_passes(runs[i], i, *senders[i], image, face, board); });
    std::vector<FleetPortResult> shown;
    bool refusal_told = false;
    for (bool all_ended = false; !all_ended;) {
      all_ended = board.next(shown);
      // Said once for the run: every sender asks the same system.
      if (const std::string refusal = board.refusal(); !refusal_told && !refusal.empty()) {
        face.pacing_refused(refusal);
        refusal_told = true;
      }
      face.progress(shown);
    }
    for (platform::SmallThread& t : threads) t.join();
  }
  run.ports = results_of(runs);
  run.result = overall(runs);
  face.programming_ended(run.ports);
  if (ready > 0) face.look_at_led();
  keep_journal(runs, data_file, face);
  return run;
}

}  // namespace qm590
