// qm590 program on several ports and with --repeat, on memory lines and the
// stepped clock: its usage errors, the result line of each radio, the exit
// status, and batch after batch with scripted answers.

#include "cli/fleet_command.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/transfer_commands.h"
#include "platform/serial_line.h"
#include "support/fixture_files.h"
#include "support/state_home.h"
#include "support/stepped_clock.h"
#include "support/temp_dir.h"
#include "wriread/fleet.h"

namespace qm590 {
namespace {

// The 38 bytes go to the programmer boxes ahead of the first block, so on a fresh line write 38 +
// 36 * n is the last byte of block n of pass 1. The tests below place their faults with that sum.
constexpr std::size_t box_bytes = 38;
// Everything one line takes in a batch that completes. The repeat test compares totals with
// multiples of it, so a change in the set-up bytes or the block count must show up here too.
constexpr std::size_t batch_bytes = box_bytes + fleet_blocks * frame_size;
const std::string fixture = testing::fixture_path("emergency-ch5.dat");

// A memory line that goes away, or on which Ctrl-C comes, at a given write.
class ScriptedLine final : public platform::SerialLine {
 public:
  // Counted from 1 over the life of the object. The count is raised before it is compared, so 0
  // matches no write. The failing byte does not reach memory.
  std::size_t fail_at = 0;       // the write that fails (0: none)
  // The byte is already in memory when the signal comes, so a value at the end of a block means
  // that block was sent whole.
  std::size_t interrupt_at = 0;  // the write after which SIGINT is raised (0: none)

  bool configure(const platform::LineSettings& s) override { return memory.configure(s); }
  bool set_modem_lines(bool dtr, bool rts) override { return memory.set_modem_lines(dtr, rts); }
  bool flush(platform::FlushQueue q) override { return memory.flush(q); }
  // The order of the steps matters: count, fail, store, then interrupt. std::raise returns only
  // after the handler has run, so the command has its stop request before it asks for the next
  // byte. A handler must be installed by then, or SIGINT would end the whole test program.
  bool write_byte(uint8_t byte) override {
    ++writes_;
    if (writes_ == fail_at) {
      error_ = "input/output error";
      return false;
    }
    if (!memory.write_byte(byte)) return false;
    if (writes_ == interrupt_at) std::raise(SIGINT);
    return true;
  }
  int read_byte(platform::TimePoint deadline) override { return memory.read_byte(deadline); }

  platform::MemoryLine memory;

 private:
  // Not set back by configure or flush, so under --repeat the numbers run on into the next batch.
  // A test that wants to count from 1 takes new lines.
  std::size_t writes_ = 0;
};

struct CommandRun {
  int status;
  std::string err;
};

// The lines stay the property of the caller and must outlive the call. The answers are all the
// input there is: once they are used up, the command reads the end of input.
CommandRun program(const FleetArguments& a, const std::string& answers, const std::vector<platform::SerialLine*>& lines,
                   bool terminal = false) {
  // Not passed to the command, so whatever it does to time it does by being alive. It therefore
  // has to be declared before the run and last until the end of it.
  testing::SteppedClock clock;
  std::istringstream in(answers);
  std::ostringstream err;
  const int status = run_fleet_command(a, in, err, terminal, lines);
  return {status, err.str()};
}

class FleetCommand : public ::testing::Test {
 protected:
  // Made anew for each test and gone after it. No test names it; it is here for its construction
  // and destruction.
  testing::StateHome state;
};

TEST_F(FleetCommand, UsageErrors) {
  testing::TempDir dir;
  dir.write("tty", "");
  // The link is made with an absolute target, so it resolves to the same file from any working
  // directory.
  std::filesystem::create_symlink(dir.path() / "tty", dir.path() / "link");
  const std::string tty = (dir.path() / "tty").string(), link = (dir.path() / "link").string();
  struct Case {
    TransferDirection direction;
    std::vector<std::string> args;
    std::string message;
  };
  // The second spelling is the one complained of, with the first in brackets when the two differ
  // as text. The read cases show that its options are narrower: a second --port is refused even
  // when it names another device, and --repeat is not known at all.
  const Case cases[] = {
      {TransferDirection::program, {fixture, "--port", "/dev/a", "--port", "/dev/a"}, "/dev/a is given twice"},
      // A link to a device is that device.
      {TransferDirection::program, {fixture, "--port", tty, "--port=" + link},
       link + " is given twice (it is " + tty + ")"},
      {TransferDirection::program, {fixture, "--port", "/dev/a", "--repeat", "--yes"},
       "--repeat asks before each batch and cannot go with --yes"},
      {TransferDirection::read, {fixture, "--port", "/dev/a", "--port", "/dev/b"}, "--port is given twice"},
      {TransferDirection::read, {fixture, "--port", "/dev/a", "--repeat"}, "unknown option --repeat"},
  };
  for (const Case& c : cases) {
    std::istringstream in;
    std::ostringstream err;
    EXPECT_EQ(run_transfer_command(c.direction, c.args, in, err, false), 2) << c.message;
    const std::string command = c.direction == TransferDirection::program ? "program" : "read";
    // Only the beginning is compared, up to the end of the first line, so that text printed after
    // the message does not matter here.
    EXPECT_TRUE(err.str().starts_with("qm590: " + command + ": " + c.message + "\n")) << err.str();
  }
}

TEST_F(FleetCommand, ExitStatusAndAResultLinePerRadio) {
  struct Case {
    const char* what;
    // For example, 38 + 36 * 10 + 1 = 399 fails before any byte of block 11 is stored, while 398
    // interrupts once block 10 is complete. Both are reported as "after block 10".
    std::size_t fail_at, interrupt_at;  // on the second line
    int status;
    // In the order of the devices: entry 0 is looked for under /dev/a and entry 1 under /dev/b.
    std::vector<std::string> results;   // of the two radios
  };
  // The second line's write 38 + 36 * 10 + 1 is the first byte of block 11.
  const Case cases[] = {
      {"all completed", 0, 0, 0, {"completed", "completed"}},
      {"one failed", box_bytes + 36 * 10 + 1, 0, 1, {"completed", "failed: input/output error (in pass 1 after block 10)"}},
      // Ctrl-C in the last byte of block 10 of one line: every radio stops
      // after its block in progress, whichever that is.
      {"Ctrl-C", 0, box_bytes + 36 * 10, 1, {"stopped by Ctrl-C", "stopped by Ctrl-C in pass 1 after block 10"}},
  };
  for (const Case& c : cases) {
    // Sized once and never grown, because the command is given pointers to the elements.
    std::vector<ScriptedLine> lines(2);
    lines[1].fail_at = c.fail_at;
    lines[1].interrupt_at = c.interrupt_at;
    // With yes set the run needs no answers, which is why the input below can be empty.
    const FleetArguments a{.file = fixture, .devices = {"/dev/a", "/dev/b"}, .repeat = false, .yes = true};
    const CommandRun run = program(a, "", {&lines[0], &lines[1]});
    EXPECT_EQ(run.status, c.status) << c.what;
    for (std::size_t i = 0; i < 2; ++i) {
      const std::string head = "qm590: /dev/" + std::string(1, char('a' + i)) + ": " + c.results[i];
      // A search for the beginning of the line, so "stopped by Ctrl-C" matches whatever pass and
      // block the first radio had reached. One radio that fails or stops makes the status 1 even
      // if the other completed.
      EXPECT_NE(run.err.find(head), std::string::npos) << c.what << "\n" << run.err;
    }
    EXPECT_NE(run.err.find("If the LED is blinking, programming was successful."), std::string::npos) << c.what;
  }
}

TEST_F(FleetCommand, PromptsOnceForAllRadiosAndAPlainLinePerPass) {
  std::vector<ScriptedLine> lines(2);
  const FleetArguments a{.file = fixture, .devices = {"/dev/a", "/dev/b"}, .repeat = false, .yes = false};
  // Two instructions, so two Enters, however many radios there are.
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
          << device << " " << pass << "\n" << run.err;
  // q at the second instruction: nothing goes to the radios, status 1.
  std::vector<ScriptedLine> more(2);
  const CommandRun cancelled = program(a, "\nq\n", {&more[0], &more[1]});
  EXPECT_EQ(cancelled.status, 1);
  EXPECT_TRUE(cancelled.err.ends_with("qm590: cancelled\n")) << cancelled.err;
  // The 38 bytes of the box set-up have gone out by the time the second question is asked, so a
  // cancel there leaves exactly those and no block.
  for (const auto& l : more) EXPECT_EQ(l.memory.written().size(), box_bytes);
}

TEST_F(FleetCommand, OnATerminalALinePerPortIsRedrawnInPlace) {
  std::vector<ScriptedLine> lines(2);
  // 38 + 36 * 20 = 758, the last byte of block 20 on the first line.
  lines[0].interrupt_at = box_bytes + 36 * 20;  // Ctrl-C after block 20
  const FleetArguments a{.file = fixture, .devices = {"/dev/a", "/dev/b"}, .repeat = false, .yes = true};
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
  // The last drawing says how each port ended.
  EXPECT_NE(run.err.find("\r/dev/a  stopped by Ctrl-C in pass 1 after block 20"), std::string::npos) << run.err;
}

TEST_F(FleetCommand, TheBarsOfShortAndLongDeviceNamesStartInOneColumn) {
  std::vector<ScriptedLine> lines(2);
  // Ends the run in its first pass; the drawings looked for below have been made by then.
  lines[0].interrupt_at = box_bytes + 36 * 20;
  const FleetArguments a{.file = fixture, .devices = {"/dev/pts/9", "/dev/pts/10"}, .repeat = false, .yes = true};
  const CommandRun run = program(a, "", {&lines[0], &lines[1]}, true);
  // /dev/pts/9 has 10 characters and /dev/pts/10 has 11. Names are padded to the longest and two
  // spaces follow, so the short one gets three and both bars start at the same column.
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
  // The answers are split by use: two Enters for the instructions of a batch, then one answer to
  // the question after it. In the first case Enter starts batch 2 and q ends the run, with 2
  // batches of 2 radios giving 4. In the second the input ends at the question, and the totals use
  // the singular.
  const Case cases[] = {
      {"two batches, then q", {"/dev/a", "/dev/b"}, "\n\n" "\n" "\n\n" "q\n", 2,
       "qm590: 2 batches: 4 radios programmed, 0 failed, 0 stopped"},
      {"the end of input at the question is q", {"/dev/a"}, "\n\n", 1,
       "qm590: 1 batch: 1 radio programmed, 0 failed, 0 stopped"},
  };
  for (const Case& c : cases) {
    std::vector<ScriptedLine> lines(c.devices.size());
    std::vector<platform::SerialLine*> given;
    // The pointers are taken once the vector has its final size; adding a line later could move
    // the elements and leave them dangling.
    for (auto& l : lines) given.push_back(&l);
    const FleetArguments a{.file = fixture, .devices = c.devices, .repeat = true, .yes = false};
    const CommandRun run = program(a, c.answers, given);
    // Leaving by q or by the end of input at the question is a normal end, unlike q at an
    // instruction, which gives status 1.
    EXPECT_EQ(run.status, 0) << c.what << "\n" << run.err;
    // Every batch is the whole sequence again, the box set-up included.
    for (const auto& l : lines) EXPECT_EQ(l.memory.written().size(), c.batches * batch_bytes) << c.what;
    // The question comes after each batch, the last one included, so it is counted as often as
    // there are batches. Moving on by at + 1 keeps the search from finding the same place again.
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
