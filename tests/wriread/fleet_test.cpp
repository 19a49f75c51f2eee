// Program on several memory lines at once, on a clock that steps for all the
// sending threads together: each line's bytes and their times against a
// single Program's, a line that fails, a port that does not open, a stop.

#include "wriread/fleet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/data_file.h"
#include "model/app_config.h"
#include "model/defaults.h"
#include "platform/serial_line.h"
#include "support/fast_clock.h"
#include "support/fixture_files.h"
#include "support/sim_process.h"
#include "support/state_home.h"
#include "support/stepped_clock.h"
#include "support/temp_dir.h"
#include "wriread/data_check.h"
#include "wriread/journal.h"
#include "wriread/serial_port.h"

namespace qm590 {
namespace {

using platform::Duration;
using Kind = platform::LineEvent::Kind;

constexpr std::size_t box_bytes = 38;  // the three command lines
constexpr std::size_t all_bytes = box_bytes + fleet_blocks * frame_size;

// A line's writes: the byte and its time from the first write of its part,
// the box set-up (the first 38 writes) or the passes. Between the two the
// operator turns the radios on; each part keeps its own time.
struct Write {
  uint8_t byte;
  Duration at;
  bool operator==(const Write&) const = default;
};
std::vector<Write> writes_of(const platform::MemoryLine& line) {
  std::vector<Write> out;
  const auto events = line.events_of(Kind::write);
  for (std::size_t k = 0; k < events.size(); ++k) {
    const auto& part_start = events[k < box_bytes ? 0 : box_bytes];
    out.push_back({events[k].byte, events[k].time - part_start.time});
  }
  return out;
}

// Where two schedules part, as a message for a failure ("" when `a` is a
// prefix of `b`, or equal to it).
std::string parting(const std::vector<Write>& a, const std::vector<Write>& b) {
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (k >= b.size()) return "longer than the reference at write " + std::to_string(k);
    if (!(a[k] == b[k]))
      return "write " + std::to_string(k) + ": byte " + std::to_string(a[k].byte) + " at " +
             std::to_string(a[k].at.count()) + " ns, the reference " + std::to_string(b[k].byte) + " at " +
             std::to_string(b[k].at.count()) + " ns";
  }
  return "";
}

class AllTrue final : public TransferFace {
 public:
  void no_port() override {}
  bool data_check_passed() override { return true; }
  bool confirm(Instruction) override { return true; }
  void set_up_failed(const std::string&) override {}
  void programming_started() override {}
  bool stop_after_block(int, int) override { return false; }
  void programming_ended() override {}
  void look_at_led() override {}
  void line_failed(const std::string&) override {}
  void reading_started() override {}
  void image_progress(std::size_t) override {}
  void image_received() override {}
  bool retry_read(const std::string&) override { return false; }
};

class ScriptedFleetFace final : public FleetFace {
 public:
  // Called on the ports' threads.
  std::function<bool(std::size_t port, int pass, int block)> after_block = [](std::size_t, int, int) {
    return false;
  };
  std::vector<std::string> calls;  // on the calling thread, in order
  std::size_t progress_calls = 0;

  bool data_check_passed() override { return true; }
  bool confirm(Instruction instruction, int radios) override {
    calls.push_back(fleet_instruction_text(instruction, radios));
    return true;
  }
  void set_up_failed(std::size_t port, const std::string& reason) override {
    calls.push_back("set-up failed " + std::to_string(port) + ": " + reason);
  }
  void programming_started() override { calls.push_back("started"); }
  bool stop_after_block(std::size_t port, int pass, int block) override { return after_block(port, pass, block); }
  void progress(const std::vector<FleetPortResult>&) override { ++progress_calls; }
  void programming_ended(const std::vector<FleetPortResult>&) override { calls.push_back("ended"); }
  void look_at_led() override { calls.push_back("LED"); }
  void journal_failed(const std::string& message) override { calls.push_back("journal: " + message); }
};

class FleetTest : public ::testing::Test {
 protected:
  FleetTest() {
    set_defaults();
    EXPECT_TRUE(read_data_file(testing::fixture_bytes("emergency-ch5.dat"), programming_data));
    update_channel_count();
    const DataCheck check = find_reference_step(programming_data.channels, programming_data.band);
    EXPECT_EQ(check.result, check_passed);
    reference_step = check.step;
  }

  // What one Program on one port sends, and when: the reference.
  static const std::vector<Write>& single_port_schedule() {
    static const std::vector<Write> schedule = [] {
      platform::ManualClock clock;
      platform::MemoryLine line;
      serial_use_line(&line);
      app_config = AppConfig{};
      app_config.com_port = 1;
      com1_base = com1_primary;
      port_mask = 1;
      AllTrue face;
      EXPECT_EQ(program_command(face), TransferResult::completed);
      serial_use_line(nullptr);
      app_config = AppConfig{};
      com1_base = port_mask = 0;
      return writes_of(line);
    }();
    return schedule;
  }

  // n memory lines as ports "line 0" ...
  std::vector<FleetPort> ports_on(std::vector<platform::MemoryLine>& lines) {
    std::vector<FleetPort> ports;
    for (std::size_t i = 0; i < lines.size(); ++i) ports.push_back({"line " + std::to_string(i), &lines[i]});
    return ports;
  }

  testing::StateHome state;  // the journal goes to a folder of the test
};

TEST_F(FleetTest, EveryLineGetsTheSinglePortScheduleExactly) {
  const std::vector<Write>& single = single_port_schedule();
  ASSERT_EQ(single.size(), all_bytes);
  for (std::size_t n : {2u, 4u}) {
    testing::SteppedClock clock;
    std::vector<platform::MemoryLine> lines(n);
    ScriptedFleetFace face;
    const FleetRun run = program_fleet(ports_on(lines), "FIELD.DAT", face);
    EXPECT_EQ(run.result, TransferResult::completed) << n;
    ASSERT_EQ(run.ports.size(), n);
    const std::string count = std::to_string(n);
    EXPECT_EQ(face.calls, (std::vector<std::string>{fleet_instruction_text(Instruction::switch_box_on, int(n)),
                                                    fleet_instruction_text(Instruction::radio_on, int(n)),
                                                    "started", "ended", "LED"}));
    EXPECT_GE(face.progress_calls, fleet_blocks / 4);  // every few blocks of a port
    for (std::size_t i = 0; i < n; ++i) {
      EXPECT_EQ(run.ports[i].outcome, FleetOutcome::completed) << n << " " << i;
      EXPECT_EQ(run.ports[i].blocks, fleet_blocks);
      EXPECT_EQ(run.ports[i].record.bytes, fleet_blocks * frame_size);
      const std::vector<Write> sent = writes_of(lines[i]);
      EXPECT_EQ(sent.size(), single.size()) << n << " lines, line " << i;
      EXPECT_EQ(parting(sent, single), "") << n << " lines, line " << i;
    }
  }
}

TEST_F(FleetTest, InstructionsForSeveralRadiosCountThem) {
  struct Case {
    Instruction instruction;
    int radios;
    std::string text;
  };
  const Case cases[] = {
      {Instruction::switch_box_on, 1, instruction_text(Instruction::switch_box_on)},
      {Instruction::radio_on, 1, instruction_text(Instruction::radio_on)},
      {Instruction::switch_box_on, 4,
       "  ***** Deactivate the 4 PB770 programmers *****||"
       "   1. Turn Off the 4 QM590 radios.|"
       "   2. Turn On  the 4 PB770 programmers.|"},
      {Instruction::radio_on, 12,
       "|"
       "   1. Turn On the 12 QM590 radios.|"
       "   2. Press Enter to continue.|"},
  };
  for (const Case& c : cases) EXPECT_EQ(fleet_instruction_text(c.instruction, c.radios), c.text) << c.radios;
}

TEST_F(FleetTest, AFailingPortStopsOnlyItsOwnRadio) {
  const std::vector<Write>& single = single_port_schedule();
  testing::SteppedClock clock;
  std::vector<platform::MemoryLine> lines(3);
  std::vector<FleetPort> ports = ports_on(lines);
  // Between two frames the line's sender waits for the next one: the line
  // goes away there, after block 10 of pass 2.
  ScriptedFleetFace face;
  face.after_block = [&](std::size_t port, int pass, int block) {
    if (port == 1 && pass == 2 && block == 10) lines[1].hang_up();
    return false;
  };
  // A fourth port whose device does not open.
  ports.push_back({"/nonexistent/ttyUSB9", nullptr});
  const FleetRun run = program_fleet(ports, "FIELD.DAT", face);
  EXPECT_EQ(run.result, TransferResult::failed);
  ASSERT_EQ(run.ports.size(), 4u);
  EXPECT_EQ(run.ports[1].outcome, FleetOutcome::failed);
  EXPECT_EQ(run.ports[1].reason, "the line was hung up");
  EXPECT_EQ(run.ports[1].blocks, block_count + 10u);
  EXPECT_EQ(lines[1].written().size(), box_bytes + (block_count + 10u) * frame_size);
  EXPECT_EQ(run.ports[3].outcome, FleetOutcome::failed);
  EXPECT_EQ(run.ports[3].reason, "no such device");
  for (std::size_t i : {0u, 2u}) {
    EXPECT_EQ(run.ports[i].outcome, FleetOutcome::completed) << i;
    EXPECT_EQ(writes_of(lines[i]).size(), single.size()) << i;
    EXPECT_EQ(parting(writes_of(lines[i]), single), "") << i;
  }
  // The port that did not open is not asked for: three radios go on.
  EXPECT_EQ(face.calls, (std::vector<std::string>{fleet_instruction_text(Instruction::switch_box_on, 4),
                                                  "set-up failed 3: no such device",
                                                  fleet_instruction_text(Instruction::radio_on, 3),
                                                  "started", "ended", "LED"}));
  // One journal entry for each radio, the one that did not open included,
  // each naming its device and how it ended.
  const std::vector<std::string> kept = state.journal_lines();
  ASSERT_EQ(kept.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const std::string& device = ports[i].device;
    const auto entry = std::find_if(kept.begin(), kept.end(), [&](const std::string& l) {
      return l.find("\t" + device + "\t") != std::string::npos;
    });
    ASSERT_NE(entry, kept.end()) << device;
    EXPECT_NE(entry->find(i == 0 || i == 2 ? "\tprogram\tcompleted\t" : "\tprogram\tfailed: "), std::string::npos) << *entry;
  }
}

TEST_F(FleetTest, AStopEndsEveryPortAfterItsBlockInProgress) {
  const std::vector<Write>& single = single_port_schedule();
  testing::SteppedClock clock;
  std::vector<platform::MemoryLine> lines(4);
  // Ctrl-C comes as port 2 ends block 100 of pass 1; every port sees it
  // after the block it is sending then.
  std::atomic<bool> interrupted{false};
  platform::TimePoint interrupt_time{};
  constexpr Duration byte_period{5'492'500};
  ScriptedFleetFace face;
  face.after_block = [&](std::size_t port, int pass, int block) {
    // Read on the port's own thread while its sender waits for the next
    // frame: its block ended a byte period after its last write.
    if (port == 2 && pass == 1 && block == 100) {
      interrupt_time = lines[2].events().back().time + byte_period;
      interrupted = true;
    }
    return interrupted.load();
  };
  const FleetRun run = program_fleet(ports_on(lines), "FIELD.DAT", face);
  EXPECT_EQ(run.result, TransferResult::stopped);
  EXPECT_EQ(run.ports[2].blocks, 100u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(run.ports[i].outcome, FleetOutcome::stopped) << i;
    // Whole blocks only, on the single schedule, and none begun after the
    // one in progress when the stop came.
    const std::vector<Write> sent = writes_of(lines[i]);
    EXPECT_EQ(sent.size(), box_bytes + run.ports[i].blocks * frame_size) << i;
    EXPECT_GT(run.ports[i].blocks, 0u) << i;
    EXPECT_LT(run.ports[i].blocks, fleet_blocks) << i;
    EXPECT_EQ(parting(sent, single), "") << i;
    // A block begun at the stop at the latest: its last byte 35 periods on.
    EXPECT_LE(lines[i].events_of(Kind::write).back().time, interrupt_time + (frame_size - 1) * byte_period) << i;
  }
  EXPECT_EQ(face.calls.back(), "LED");  // as after a stop on one port
}

TEST_F(FleetTest, CancelBeforeThePassesSendsNoRadioByte) {
  testing::SteppedClock clock;
  std::vector<platform::MemoryLine> lines(2);
  struct Refusing final : FleetFace {
    int asked = 0;
    bool data_check_passed() override { return true; }
    bool confirm(Instruction, int) override { return ++asked == 1; }  // OK, then Cancel
    void set_up_failed(std::size_t, const std::string&) override {}
    void programming_started() override { ADD_FAILURE() << "no passes after a cancel"; }
    bool stop_after_block(std::size_t, int, int) override { return false; }
    void progress(const std::vector<FleetPortResult>&) override {}
    void programming_ended(const std::vector<FleetPortResult>&) override {}
    void look_at_led() override {}
    void journal_failed(const std::string&) override {}
  } face;
  const FleetRun run = program_fleet(ports_on(lines), "FIELD.DAT", face);
  EXPECT_EQ(run.result, TransferResult::cancelled);
  for (const auto& line : lines) EXPECT_EQ(line.written().size(), box_bytes);  // the set-up ran
  // The set-up took place: each radio has its entry, stopped, no byte sent.
  const std::vector<std::string> kept = state.journal_lines();
  ASSERT_EQ(kept.size(), 2u);
  for (const std::string& line : kept) EXPECT_NE(line.find("\tprogram\tstopped"), std::string::npos) << line;
}

// Through real pseudo-terminals, a simulated box and radio on each. The clock
// runs fast (see FastClock), and every port stops after its first pass, so
// the test takes seconds.
TEST_F(FleetTest, FourSimulatedRadiosEachReceiveTheImageOfTheData) {
  testing::TempDir dir;
  testing::FastClock clock;
  std::vector<std::unique_ptr<testing::SimProcess>> sims;
  std::vector<FleetPort> ports;
  for (int i = 0; i < 4; ++i) {
    const std::string image_file = (dir.path() / ("received" + std::to_string(i))).string();
    sims.push_back(std::make_unique<testing::SimProcess>(
        std::vector<std::string>{"--passes", "1", "--image-out", image_file, "--quiet"}, dir));
    ASSERT_FALSE(sims.back()->device().empty());
    ports.push_back({sims.back()->device(), nullptr});
  }
  ScriptedFleetFace face;
  face.after_block = [](std::size_t, int pass, int block) { return pass == 1 && block == block_count; };
  const FleetRun run = program_fleet(ports, "FIELD.DAT", face);
  EXPECT_EQ(run.result, TransferResult::stopped);
  const RadioImage expected = encode_image();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(run.ports[i].outcome, FleetOutcome::stopped) << i << " " << run.ports[i].reason;
    EXPECT_EQ(run.ports[i].blocks, std::size_t{block_count}) << i;
    EXPECT_EQ(sims[i]->finish(), 0) << sims[i]->report();
    const std::string received = dir.read("received" + std::to_string(i));
    EXPECT_EQ(received, std::string(expected.begin(), expected.end())) << "radio " << i;
  }
}

}  // namespace
}  // namespace qm590
