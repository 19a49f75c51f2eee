// qm590 program on several ports and with --repeat, on memory lines and the
// stepped clock: its usage errors, the result line of each radio, the exit
// status, and batch after batch with scripted answers.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/transfer_commands.h"
#include "link/serial_port.h"
#include "platform/serial_line.h"
#include "support/fixture_files.h"
#include "support/scripted_line.h"
#include "support/state_home.h"
#include "support/stepped_clock.h"
#include "support/temp_dir.h"
#include "transfer/transfer.h"

namespace qm590 {
namespace {

constexpr std::size_t box_bytes = 38;
constexpr std::size_t batch_bytes = box_bytes + program_blocks * frame_size;
const std::string fixture = testing::fixture_path("emergency-ch5.dat");

struct CommandRun {
  int status;
  std::string err;
};

struct FleetArguments {
  std::vector<std::string> devices;
  bool repeat = false;
  bool yes = false;
};

// qm590 program on the devices, each device's line given in its place.
CommandRun program(const FleetArguments& a, const std::string& answers,
                   const std::vector<platform::SerialLine*>& lines, bool terminal = false) {
  testing::SteppedClock clock;
  std::vector<std::string> args = {fixture};
  for (std::size_t i = 0; i < a.devices.size(); ++i) {
    link::serial_use_line(lines[i], a.devices[i]);
    args.insert(args.end(), {"--port", a.devices[i]});
  }
  if (a.repeat) args.push_back("--repeat");
  if (a.yes) args.push_back("--yes");
  std::istringstream in(answers);
  std::ostringstream err;
  const int status = run_transfer_command(TransferDirection::program, args, in, err, terminal);
  for (const std::string& device : a.devices) link::serial_use_line(nullptr, device);
  return {status, err.str()};
}

class FleetCommand : public ::testing::Test {
 protected:
  testing::StateHome state;
};

TEST_F(FleetCommand, UsageErrors) {
  testing::TempDir dir;
  dir.write("tty", "");
  std::filesystem::create_symlink(dir.path() / "tty", dir.path() / "link");
  const std::string tty = (dir.path() / "tty").string(), link = (dir.path() / "link").string();
  struct Case {
    TransferDirection direction;
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {TransferDirection::program, {fixture, "--port", "/dev/a", "--port", "/dev/a"}, "/dev/a is given twice"},
      // A link to a device is that device.
      {TransferDirection::program,
       {fixture, "--port", tty, "--port=" + link},
       link + " is given twice (it is " + tty + ")"},
      {TransferDirection::program,
       {fixture, "--port", "/dev/a", "--repeat", "--yes"},
       "--repeat asks before each batch and cannot go with --yes"},
      {TransferDirection::read, {fixture, "--port", "/dev/a", "--port", "/dev/b"}, "--port is given twice"},
      {TransferDirection::read, {fixture, "--port", "/dev/a", "--repeat"}, "unknown option --repeat"},
  };
  for (const Case& c : cases) {
    std::istringstream in;
    std::ostringstream err;
    EXPECT_EQ(run_transfer_command(c.direction, c.args, in, err, false), 2) << c.message;
    const std::string command = c.direction == TransferDirection::program ? "program" : "read";
    EXPECT_TRUE(err.str().starts_with("qm590: " + command + ": " + c.message + "\n")) << err.str();
  }
}

TEST_F(FleetCommand, ExitStatusAndAResultLinePerRadio) {
  struct Case {
    const char* what;
    std::size_t fail_at, signal_at;  // on the second line
    int status;
    std::vector<std::string> results;  // of the two radios, before and after the time it ended
  };
  // The second line's write 38 + 36 * 10 + 1 is the first byte of block 11.
  const Case cases[] = {
      {"all completed", 0, 0, 0, {"completed at ", "", "completed at ", ""}},
      {"one failed",
       box_bytes + 36 * 10 + 1,
       0,
       1,
       {"completed at ", "", "failed at ", ": input/output error (after block 10 of pass 1)"}},
      // A box that cannot be set up fails only its own radio, said at the end as the others are.
      {"one not set up", 1, 0, 1, {"completed at ", "", "failed at ", ": input/output error"}},
      // Ctrl-C in the last byte of block 10 of one line: every radio stops
      // after that block, the one in progress on each.
      {"Ctrl-C",
       0,
       box_bytes + 36 * 10,
       1,
       {"stopped by Ctrl-C after block 10 of pass 1 at ", "; the radio may hold a partial image",
        "stopped by Ctrl-C after block 10 of pass 1 at ", "; the radio may hold a partial image"}},
  };
  for (const Case& c : cases) {
    std::vector<testing::ScriptedLine> lines(2);
    lines[1].fail_at = c.fail_at;
    lines[1].signal_at = c.signal_at;
    const FleetArguments a{.devices = {"/dev/a", "/dev/b"}, .repeat = false, .yes = true};
    const CommandRun run = program(a, "", {&lines[0], &lines[1]});
    EXPECT_EQ(run.status, c.status) << c.what;
    for (std::size_t i = 0; i < 2; ++i) {
      // Once each, with the time it ended ("12:34:56").
      const std::string head = "qm590: /dev/" + std::string(1, char('a' + i)) + ": " + c.results[2 * i];
      const std::size_t at = run.err.find(head);
      ASSERT_NE(at, std::string::npos) << c.what << "\n" << run.err;
      EXPECT_EQ(run.err.find(head, at + 1), std::string::npos) << c.what << "\n" << run.err;
      const std::string time = run.err.substr(at + head.size(), 8);
      EXPECT_TRUE(time.size() == 8 && time[2] == ':' && time[5] == ':') << time;
      EXPECT_EQ(run.err.substr(at + head.size() + 8, c.results[2 * i + 1].size() + 1), c.results[2 * i + 1] + "\n")
          << c.what << "\n"
          << run.err;
    }
    // The LED tells of a Program that went out whole.
    EXPECT_EQ(run.err.find("If the LED is blinking, programming was successful.") != std::string::npos,
              c.status == 0)
        << c.what;
  }
}

TEST_F(FleetCommand, PromptsOnceForAllRadiosAndAPlainLinePerPass) {
  std::vector<testing::ScriptedLine> lines(2);
  const FleetArguments a{.devices = {"/dev/a", "/dev/b"}, .repeat = false, .yes = false};
  const CommandRun run = program(a, "\n\n", {&lines[0], &lines[1]});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("   1. Turn Off the 2 QM590 radios.\n   2. Turn On  the 2 PB770 programmers.\n"
                         "[Enter: OK, q: Cancel] "),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("   1. Turn On the 2 QM590 radios.\n"), std::string::npos) << run.err;
  for (const char* device : {"/dev/a", "/dev/b"})
    for (int pass = 1; pass <= program_passes; ++pass)
      EXPECT_NE(run.err.find("qm590: " + std::string(device) + ": pass " + std::to_string(pass) + " of 7 sent\n"),
                std::string::npos)
          << device << " " << pass << "\n"
          << run.err;
  // q at the second instruction: nothing goes to the radios, status 1.
  std::vector<testing::ScriptedLine> more(2);
  const CommandRun cancelled = program(a, "\nq\n", {&more[0], &more[1]});
  EXPECT_EQ(cancelled.status, 1);
  EXPECT_TRUE(cancelled.err.ends_with("qm590: cancelled\n")) << cancelled.err;
  for (const auto& l : more) EXPECT_EQ(l.memory.written().size(), box_bytes);
}

TEST_F(FleetCommand, OnATerminalALinePerPortIsRedrawnInPlace) {
  std::vector<testing::ScriptedLine> lines(2);
  lines[0].signal_at = box_bytes + 36 * 20;  // Ctrl-C after block 20
  const FleetArguments a{.devices = {"/dev/a", "/dev/b"}, .repeat = false, .yes = true};
  const CommandRun run = program(a, "", {&lines[0], &lines[1]}, true);
  EXPECT_EQ(run.status, 1);
  // The first drawing is two lines; every later one goes back up over them.
  const std::size_t first = run.err.find("\r/dev/a  pass 1 of 7 [");
  ASSERT_NE(first, std::string::npos) << run.err;
  EXPECT_NE(run.err.find("\x1b[K\n\r/dev/b  pass 1 of 7 [", first), std::string::npos) << run.err;
  const std::size_t redraw = run.err.find("\x1b[2A\r/dev/a  ");
  ASSERT_NE(redraw, std::string::npos) << run.err;
  EXPECT_GT(redraw, first);
  EXPECT_EQ(run.err.find("qm590: /dev/a: pass"), std::string::npos);  // no plain lines on a terminal
  // The last drawing says in a word how each port ended.
  EXPECT_NE(run.err.find("\r/dev/a  stopped\x1b[K\n\r/dev/b  stopped\x1b[K\n"), std::string::npos) << run.err;
  // Then each result once, in full.
  const std::string result = "qm590: /dev/a: stopped by Ctrl-C after block 20 of pass 1 at ";
  const std::size_t at = run.err.find(result);
  EXPECT_NE(at, std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(result, at + 1), std::string::npos) << run.err;
}

TEST_F(FleetCommand, TheBarsOfShortAndLongDeviceNamesStartInOneColumn) {
  std::vector<testing::ScriptedLine> lines(2);
  lines[0].signal_at = box_bytes + 36 * 20;  // Ctrl-C after block 20
  const FleetArguments a{.devices = {"/dev/pts/9", "/dev/pts/10"}, .repeat = false, .yes = true};
  const CommandRun run = program(a, "", {&lines[0], &lines[1]}, true);
  EXPECT_NE(run.err.find("\r/dev/pts/9   pass 1 of 7 ["), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("\r/dev/pts/10  pass 1 of 7 ["), std::string::npos) << run.err;
}

TEST_F(FleetCommand, RepeatRunsBatchAfterBatchAndCountsThem) {
  struct Case {
    const char* what;
    std::vector<std::string> devices;
    std::string answers;
    std::size_t batches;
    std::string totals;
  };
  const Case cases[] = {
      {"two batches, then q",
       {"/dev/a", "/dev/b"},
       "\n\n"
       "\n"
       "\n\n"
       "q\n",
       2,
       "qm590: 2 batches: 4 radios programmed, 0 failed, 0 stopped"},
      {"the end of input at the question is q",
       {"/dev/a"},
       "\n\n",
       1,
       "qm590: 1 batch: 1 radio programmed, 0 failed, 0 stopped"},
  };
  for (const Case& c : cases) {
    std::vector<testing::ScriptedLine> lines(c.devices.size());
    std::vector<platform::SerialLine*> given;
    for (auto& l : lines) given.push_back(&l);
    const FleetArguments a{.devices = c.devices, .repeat = true, .yes = false};
    const CommandRun run = program(a, c.answers, given);
    EXPECT_EQ(run.status, 0) << c.what << "\n" << run.err;
    // Every batch is the whole sequence again, the box set-up included.
    for (const auto& l : lines) EXPECT_EQ(l.memory.written().size(), c.batches * batch_bytes) << c.what;
    std::size_t asked = 0;
    for (std::size_t at = run.err.find("Program the next radios? Enter to start, q to stop\n");
         at != std::string::npos; at = run.err.find("Program the next radios?", at + 1))
      ++asked;
    EXPECT_EQ(asked, c.batches) << c.what;
    EXPECT_TRUE(run.err.ends_with(c.totals + "\n")) << c.what << "\n" << run.err;
  }
}

}  // namespace
}  // namespace qm590
