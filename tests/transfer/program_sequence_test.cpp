// The Program sequence on one memory line or several, on a clock that steps
// for all the sending threads together: each line's bytes and their times,
// stops asked in the middle of a block and during the box set-up, a port
// that fails, a port that does not open, each port's own image.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "files/data_file.h"
#include "image/data_check.h"
#include "link/serial_port.h"
#include "model/defaults.h"
#include "platform/batch_io.h"
#include "platform/serial_line.h"
#include "support/fast_clock.h"
#include "support/fixture_files.h"
#include "support/scripted_line.h"
#include "support/sim_process.h"
#include "support/stepped_clock.h"
#include "support/temp_dir.h"
#include "transfer/transfer.h"

namespace qm590 {
namespace {

using platform::Duration;
using Kind = platform::LineEvent::Kind;
using Bytes = std::vector<uint8_t>;

constexpr std::size_t box_bytes = 38;       // the three command lines
constexpr Duration byte_period{5'492'500};  // a tenth of the 54.925 ms tick
const std::string box_commands = "X\rL:05000000658A80040385\rR:0000000000\r";

// Answers OK to everything and notes what it is told.
class ScriptedFace : public TransferFace {
 public:
  std::vector<std::string> calls;
  std::size_t progress_calls = 0;
  std::vector<bool> answers;  // to the instructions in turn; OK once they are used up
  std::function<void(const std::vector<PortOutcome>&)> on_progress = [](const std::vector<PortOutcome>&) {};

  void no_port() override { calls.push_back("no port"); }
  void data_checked(const DataCheck& check) override {
    if (check.result != check_passed) calls.push_back("refused");
  }
  bool confirm(Instruction instruction, int radios) override {
    calls.push_back(instruction_text(instruction, radios));
    const bool answer = asked_ < answers.size() ? answers[asked_] : true;
    ++asked_;
    return answer;
  }
  std::vector<std::string> set_up_devices;  // the ports whose box set-up was said
  void setting_up(const std::vector<std::string>& devices) override { set_up_devices = devices; }
  void set_up_failed(const std::string& reason) override { calls.push_back("set-up failed: " + reason); }
  void programming_started(int ports) override { calls.push_back("started " + std::to_string(ports)); }
  void progress(const std::vector<PortOutcome>& ports) override {
    ++progress_calls;
    on_progress(ports);
  }
  void programming_ended(const std::vector<PortOutcome>&) override { calls.push_back("ended"); }
  void look_at_led() override { calls.push_back("LED"); }
  void reading_started() override {}
  void image_received() override {}
  bool retry_read(const std::string&) override { return false; }

 private:
  std::size_t asked_ = 0;
};

std::vector<TransferPort> ports_on(std::vector<testing::ScriptedLine>& lines) {
  std::vector<TransferPort> ports;
  for (std::size_t i = 0; i < lines.size(); ++i) ports.push_back({"line " + std::to_string(i), &lines[i]});
  return ports;
}

// Passes of the image back to back, n bytes in all.
Bytes repeated(const RadioImage& image, std::size_t n) {
  Bytes out;
  for (std::size_t i = 0; i < n; ++i) out.push_back(image[i % image.size()]);
  return out;
}

Bytes radio_bytes(const platform::MemoryLine& line) {
  const Bytes all = line.written();
  return all.size() < box_bytes ? Bytes{} : Bytes(all.begin() + box_bytes, all.end());
}

class ProgramSequence : public ::testing::Test {
 protected:
  ProgramSequence() {
    set_defaults();
    EXPECT_TRUE(read_data_file(testing::fixture_bytes("emergency-ch5.dat"), programming_data));
    update_channel_count();
    reference_step = find_reference_step(programming_data.channels, programming_data.band).step;
    image = encode_image();
  }
  RadioImage image{};
};

TEST_F(ProgramSequence, EveryLineGetsTheSinglePortByteSchedule) {
  for (std::size_t n : {1u, 2u, 4u}) {
    testing::SteppedClock clock;
    std::vector<testing::ScriptedLine> lines(n);
    ScriptedFace face;
    const TransferRun run = program_sequence(ports_on(lines), face);
    EXPECT_EQ(run.result, TransferResult::completed) << n;
    EXPECT_EQ(face.calls, (std::vector<std::string>{instruction_text(Instruction::switch_box_on, int(n)),
                                                    instruction_text(Instruction::radio_on, int(n)),
                                                    "started " + std::to_string(n), "ended", "LED"}));
    ASSERT_EQ(run.ports.size(), n);
    const auto reference = lines[0].memory.events_of(Kind::write);
    for (std::size_t i = 0; i < n; ++i) {
      const PortOutcome& o = run.ports[i];
      EXPECT_EQ(o.result, TransferResult::completed) << n << " " << i;
      EXPECT_EQ(o.blocks, program_blocks);
      EXPECT_FALSE(o.ended.empty());
      EXPECT_EQ(o.image, Bytes(image.begin(), image.end())) << "the journal's pass";
      const Bytes all = lines[i].memory.written();
      ASSERT_EQ(all.size(), box_bytes + program_blocks * frame_size) << n << " " << i;
      EXPECT_EQ(Bytes(all.begin(), all.begin() + box_bytes), Bytes(box_commands.begin(), box_commands.end()));
      EXPECT_EQ(radio_bytes(lines[i].memory), repeated(image, program_blocks * frame_size)) << n << " " << i;
      // Byte k of the passes is due k byte periods after the first, on every
      // line, and each line's box set-up keeps the times of the first's.
      const auto writes = lines[i].memory.events_of(Kind::write);
      const auto first = writes[box_bytes].time;
      for (std::size_t k = 0; k < writes.size(); ++k) {
        const auto expected = k < box_bytes ? reference[k].time - reference[0].time + writes[0].time
                                            : first + static_cast<long>(k - box_bytes) * byte_period;
        ASSERT_EQ(writes[k].time, expected) << n << " lines, line " << i << ", write " << k;
      }
    }
  }
}

TEST_F(ProgramSequence, AStopInTheMiddleOfABlockSendsThatBlockWholeOnEveryLine) {
  // Ctrl-C, SIGTERM or SIGHUP in the middle of block 72 of pass 2 on line 1
  // (write 38 + 484 * 36 + 71 * 36 + 18): every line ends after that block,
  // whether the senders run a frame ahead or in lockstep.
  const std::size_t k = block_count + 72;
  struct Case {
    const char* what;
    int signal;
    std::size_t frames_ahead;
  };
  const Case cases[] = {
      {"Ctrl-C, lockstep", SIGINT, 1},
      {"SIGTERM, frames ahead", SIGTERM, 3},
      {"SIGHUP, frames ahead", SIGHUP, 3},
  };
  for (const Case& c : cases) {
    testing::SteppedClock clock;
    std::vector<testing::ScriptedLine> lines(4);
    lines[1].signal_at = box_bytes + (k - 1) * frame_size + 18;
    lines[1].signal = c.signal;
    const link::PacedSender::Options sender{.frames_ahead = c.frames_ahead, .real_time = false};
    ScriptedFace face;
    const TransferRun run = program_sequence(ports_on(lines), face, {.sender = &sender});
    EXPECT_EQ(run.result, TransferResult::stopped) << c.what;
    EXPECT_EQ(run.stop_cause, c.signal) << c.what;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(run.ports[i].result, TransferResult::stopped) << c.what << " " << i;
      EXPECT_EQ(run.ports[i].blocks, k) << c.what << " " << i;
      EXPECT_EQ(radio_bytes(lines[i].memory), repeated(image, k * frame_size)) << c.what << " " << i;
      EXPECT_EQ(stop_text(run.ports[i]),
                std::string("stopped by ") + platform::stop_cause_name(c.signal) + " after block 72 of pass 2");
    }
    // No LED message after a stop.
    EXPECT_EQ(face.calls.back(), "ended") << c.what;
    // The signals end the program again once the passes are over.
    struct sigaction now {};
    ::sigaction(c.signal, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << c.what;
  }
}

// A face that is slow to show the progress, so that the calling thread is
// late for the stop: held there from before the stop until the senders can go
// no further without it (they have ended, or have sent the frames queued up to
// k + 1 and beyond, a frame and more after the stop). Each line's own sender
// must end the passes after the block the stop came in. The first line
// (the one the stop comes on) is held twice: early in block k - 1 until the
// caller has seen every line at k - 2 whole blocks (so that the round it is in
// queues frames up to k + 1 on every line), and in the middle of block k until
// the caller is inside the face; the stop lands there.
class LateFace final : public ScriptedFace {
 public:
  LateFace(testing::SteppedClock& clock, std::vector<testing::ScriptedLine>& lines, std::size_t k)
      : clock_(clock), writes_(lines.size()), k_(k) {
    for (std::size_t i = 0; i < lines.size(); ++i)
      lines[i].after_write = [this, i, &lines](std::size_t n) { after_write(i, n, lines[i]); };
    lines[0].signal_at = 0;  // raised here, below
  }

  bool held = false;  // the caller was held while the stop landed
  bool timed_out = false;

  void progress(const std::vector<PortOutcome>& ports) override {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!armed_) {
      armed_ = std::all_of(ports.begin(), ports.end(), [&](const PortOutcome& o) { return o.blocks + 2 >= k_; });
      changed_.notify_all();
      return;
    }
    if (held) return;
    in_face_ = true;
    changed_.notify_all();
    wait(lock, [&] { return landed_; });
    lock.unlock();
    // The senders may now send whatever they have; they end, or wait for
    // frames the caller has not queued yet.
    const std::size_t beyond = box_bytes + (k_ + 1) * frame_size;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      bool all_beyond = true;
      for (const std::atomic<std::size_t>& w : writes_) all_beyond = all_beyond && w >= beyond;
      if (clock_.members() == 0 || all_beyond) break;
      if (std::chrono::steady_clock::now() > deadline) {
        timed_out = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    lock.lock();
    held = true;
  }

 private:
  template <class Ready>
  void wait(std::unique_lock<std::mutex>& lock, Ready ready) {
    if (!changed_.wait_for(lock, std::chrono::seconds(20), ready)) timed_out = true;
  }

  void after_write(std::size_t line, std::size_t n, testing::ScriptedLine& scripted) {
    writes_[line] = n;
    if (line != 0) return;
    const std::size_t early = box_bytes + (k_ - 2) * frame_size + 2;    // block k - 1, byte 2
    const std::size_t middle = box_bytes + (k_ - 1) * frame_size + 18;  // block k, byte 18
    std::unique_lock<std::mutex> lock(mutex_);
    if (n == early) wait(lock, [&] { return armed_; });
    if (n != middle) return;
    wait(lock, [&] { return in_face_; });
    std::raise(scripted.signal);
    landed_ = true;
    changed_.notify_all();
  }

  testing::SteppedClock& clock_;
  std::vector<std::atomic<std::size_t>> writes_;
  std::size_t k_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool armed_ = false;
  bool in_face_ = false;
  bool landed_ = false;
};

TEST_F(ProgramSequence, ALateCallerStillGetsExactlyTheBlockTheStopCameIn) {
  const std::size_t k = block_count + 40;
  for (std::size_t n : {1u, 3u}) {
    testing::SteppedClock clock;
    std::vector<testing::ScriptedLine> lines(n);
    lines[0].signal = SIGTERM;
    LateFace face(clock, lines, k);
    const link::PacedSender::Options sender{.frames_ahead = 3, .real_time = false};
    const TransferRun run = program_sequence(ports_on(lines), face, {.sender = &sender});
    ASSERT_FALSE(face.timed_out) << n << " lines";
    EXPECT_TRUE(face.held) << n << " lines";
    EXPECT_EQ(run.result, TransferResult::stopped) << n << " lines";
    EXPECT_EQ(run.stop_cause, SIGTERM) << n << " lines";
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_EQ(run.ports[i].blocks, k) << n << " lines, line " << i;
      EXPECT_EQ(radio_bytes(lines[i].memory), repeated(image, k * frame_size)) << n << " lines, line " << i;
      EXPECT_EQ(stop_text(run.ports[i]), "stopped by SIGTERM after block 40 of pass 2")
          << n << " lines, line " << i;
    }
  }
}

TEST_F(ProgramSequence, AStopDuringTheBoxSetUpSendsNoRadioByte) {
  testing::SteppedClock clock;
  std::vector<testing::ScriptedLine> lines(2);
  lines[0].signal_at = 5;  // in the box's second command line
  lines[0].signal = SIGTERM;
  ScriptedFace face;
  const TransferRun run = program_sequence(ports_on(lines), face);
  EXPECT_EQ(run.result, TransferResult::stopped);
  EXPECT_EQ(run.stop_cause, SIGTERM);
  // The line the signal came on stops inside its set-up; the other may have
  // finished its own meanwhile. No line gets a radio byte.
  EXPECT_LT(lines[0].memory.written().size(), box_bytes);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].memory.written().size(), box_bytes) << i;
    EXPECT_EQ(stop_text(run.ports[i]), "stopped by SIGTERM during the box set-up") << i;
    EXPECT_TRUE(run.ports[i].line_set_up) << "the journal keeps it";
  }
  // The operator is not asked to turn the radios on.
  EXPECT_EQ(face.calls, (std::vector<std::string>{instruction_text(Instruction::switch_box_on, 2)}));
}

TEST_F(ProgramSequence, AFailingPortStopsOnlyItsOwnRadio) {
  testing::SteppedClock clock;
  std::vector<testing::ScriptedLine> lines(3);
  // Line 1 goes away at the first byte of block 11 of pass 2.
  lines[1].fail_at = box_bytes + (block_count + 10) * frame_size + 1;
  std::vector<TransferPort> ports = ports_on(lines);
  ports.push_back({"/nonexistent/ttyUSB9", nullptr});  // a device that does not open
  ScriptedFace face;
  const TransferRun run = program_sequence(ports, face);
  EXPECT_EQ(run.result, TransferResult::failed);
  ASSERT_EQ(run.ports.size(), 4u);
  EXPECT_EQ(run.ports[1].result, TransferResult::failed);
  EXPECT_EQ(run.ports[1].reason, "input/output error");
  EXPECT_EQ(run.ports[1].blocks, block_count + 10u);
  EXPECT_EQ(radio_bytes(lines[1].memory), repeated(image, (block_count + 10u) * frame_size));
  EXPECT_EQ(run.ports[3].result, TransferResult::set_up_failed);
  EXPECT_EQ(run.ports[3].reason, "no such device");
  // It reached no line: no box set-up is said for it, no entry kept.
  EXPECT_FALSE(run.ports[3].line_set_up);
  EXPECT_EQ(face.set_up_devices, (std::vector<std::string>{"line 0", "line 1", "line 2"}));
  for (std::size_t i : {0u, 2u}) {
    EXPECT_EQ(run.ports[i].result, TransferResult::completed) << i;
    EXPECT_EQ(radio_bytes(lines[i].memory), repeated(image, program_blocks * frame_size)) << i;
  }
  // The port that did not open is said once and not asked for: three radios
  // go on; no LED message when not every radio completed.
  EXPECT_EQ(face.calls,
            (std::vector<std::string>{instruction_text(Instruction::switch_box_on, 4),
                                      "set-up failed: /nonexistent/ttyUSB9: no such device",
                                      instruction_text(Instruction::radio_on, 3), "started 3", "ended"}));
}

TEST_F(ProgramSequence, CancelBeforeThePassesSendsNoRadioByte) {
  testing::SteppedClock clock;
  std::vector<testing::ScriptedLine> lines(2);
  ScriptedFace face;
  face.answers = {true, false};  // OK, then Cancel
  const TransferRun run = program_sequence(ports_on(lines), face);
  EXPECT_EQ(run.result, TransferResult::cancelled);
  EXPECT_EQ(face.calls, (std::vector<std::string>{instruction_text(Instruction::switch_box_on, 2),
                                                  instruction_text(Instruction::radio_on, 2)}))
      << "no passes after a cancel";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].memory.written().size(), box_bytes);  // the set-up ran
    EXPECT_EQ(stop_text(run.ports[i]), "stopped by the operator");
    EXPECT_TRUE(run.ports[i].line_set_up);
  }
}

TEST_F(ProgramSequence, EachPortMayHaveAnImageOfItsOwn) {
  testing::SteppedClock clock;
  std::vector<testing::ScriptedLine> lines(2);
  RadioImage other = image;
  other[100] ^= 0x0F;  // a nibble of a frame: still 0x4n or 0x5n
  ScriptedFace face;
  ProgramOptions options;
  options.port_image = [&](std::size_t port, RadioImage& given) {
    EXPECT_EQ(given, image) << "every port starts from the data's image";
    if (port == 1) given = other;
  };
  const TransferRun run = program_sequence(ports_on(lines), face, options);
  EXPECT_EQ(run.result, TransferResult::completed);
  EXPECT_EQ(radio_bytes(lines[0].memory), repeated(image, program_blocks * frame_size));
  EXPECT_EQ(radio_bytes(lines[1].memory), repeated(other, program_blocks * frame_size));
  EXPECT_EQ(run.ports[1].image, Bytes(other.begin(), other.end()));
}

// A command programs data of its own: that data goes out, encoded with the
// step its check finds, and the full screen's copy and step stay as they are.
TEST_F(ProgramSequence, GivenDataIsProgrammedAndTheScreensCopyStays) {
  testing::SteppedClock clock;
  std::vector<testing::ScriptedLine> lines(1);
  ProgrammingData own;
  own.band = band_v;
  own.channels[1].rx_frequency = 150.0025;  // 2.5 kHz, where the screen's data have another step
  own.channels[1].tx_frequency = 150.0025;
  const ProgrammingData screens = programming_data;
  const double screens_step = reference_step;
  ASSERT_NE(screens_step, 2.5);
  ScriptedFace face;
  ProgramOptions options;
  options.data = &own;
  const TransferRun run = program_sequence(ports_on(lines), face, options);
  EXPECT_EQ(run.result, TransferResult::completed);
  const RadioImage own_image = encode_image(own, 2.5);
  EXPECT_EQ(radio_bytes(lines[0].memory), repeated(own_image, program_blocks * frame_size));
  EXPECT_EQ(programming_data, screens);
  EXPECT_EQ(reference_step, screens_step);
}

TEST_F(ProgramSequence, AnEmptyListIsNoPortAndRefusedDataSendsNothing) {
  ScriptedFace face;
  EXPECT_EQ(program_sequence({}, face).result, TransferResult::no_port);
  EXPECT_EQ(face.calls, (std::vector<std::string>{"no port"}));
  set_defaults();  // no channel programmed
  std::vector<testing::ScriptedLine> lines(1);
  ScriptedFace refused;
  EXPECT_EQ(program_sequence(ports_on(lines), refused).result, TransferResult::data_refused);
  EXPECT_EQ(refused.calls, (std::vector<std::string>{"refused"}));
  EXPECT_TRUE(lines[0].memory.events().empty());
}

// Through real pseudo-terminals, a simulated box and radio on each. The clock
// runs fast (see FastClock), and every port stops after its first pass, so
// the test takes seconds.
TEST_F(ProgramSequence, FourSimulatedRadiosEachReceiveTheImageOfTheData) {
  testing::TempDir dir;
  testing::FastClock clock;
  std::vector<std::unique_ptr<testing::SimProcess>> sims;
  std::vector<TransferPort> ports;
  for (int i = 0; i < 4; ++i) {
    const std::string image_file = (dir.path() / ("received" + std::to_string(i))).string();
    sims.push_back(std::make_unique<testing::SimProcess>(
        std::vector<std::string>{"--passes", "1", "--image-out", image_file, "--quiet"}, dir));
    ASSERT_FALSE(sims.back()->device().empty());
    ports.push_back({sims.back()->device(), nullptr});
  }
  // Stops once the first pass has gone out on every line (a simulator that
  // has had its pass may have gone, failing the line after it).
  ScriptedFace face;
  face.on_progress = [](const std::vector<PortOutcome>& outcomes) {
    bool all = true;
    for (const PortOutcome& o : outcomes) all = all && o.blocks >= block_count;
    if (all) platform::request_stop(platform::stop_by_esc);
  };
  const TransferRun run = program_sequence(ports, face);
  EXPECT_EQ(face.calls.at(1), instruction_text(Instruction::radio_on, 4)) << "every port set up";
  for (int i = 0; i < 4; ++i) {
    EXPECT_GE(run.ports[i].blocks, std::size_t{block_count}) << i << " " << run.ports[i].reason;
    EXPECT_EQ(sims[i]->finish(), 0) << sims[i]->report();
    const std::string received = dir.read("received" + std::to_string(i));
    EXPECT_EQ(received, std::string(image.begin(), image.end())) << "radio " << i;
  }
}

}  // namespace
}  // namespace qm590
