// qm590 program and qm590 read on the memory line and a manual clock: their
// arguments, prompts, progress, Ctrl-C, messages and exit statuses.

#include "cli/transfer_commands.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "files/data_file.h"
#include "image/data_check.h"
#include "image/image_decode.h"
#include "image/radio_image.h"
#include "journal/journal.h"
#include "link/serial_port.h"
#include "model/defaults.h"
#include "platform/clock.h"
#include "platform/realtime.h"
#include "platform/serial_device.h"
#include "platform/serial_line.h"
#include "support/config_home.h"
#include "support/fixture_files.h"
#include "support/state_home.h"
#include "support/temp_dir.h"
#include "transfer/transfer.h"

namespace qm590 {
namespace {

using platform::Duration;
using platform::TimePoint;
using Bytes = std::vector<uint8_t>;

// The unit in which the set-up and the wait for the radio are measured below; a BIOS tick is about
// 54.9 ms.
constexpr Duration tick = platform::bios_tick_length;
// The time from one byte to the next in nanoseconds, a tenth of a tick. A pass of 17424 bytes
// takes about 95.7 s at this pace and seven passes about 669.9 s, which is the 11:09 that the
// progress bar starts with.
constexpr Duration byte_period{5'492'500};
// 50 times 18/8 of a tick and one eighth more make 112.625 ticks, about 6.2 s. Signals and radio
// bytes are placed relative to this moment, so a change in the length of the box set-up moves them
// into another phase of the transfer unless this changes with it.
constexpr Duration set_up_time = 50 * (18 * tick / 8) + tick / 8;
// The bytes that the box set-up writes before the first byte for the radio. Expected totals are
// this number plus the radio's share.
constexpr std::size_t box_bytes = 38;
// Never opened: the memory line stands in for every device.
const std::string device = "/dev/qm590-test-line";
const std::string fixture = testing::fixture_path("emergency-ch5.dat");

// A manual clock that raises a signal (SIGINT unless told), or does what it
// is given, once, when it passes a moment.
class InterruptingClock final : public platform::ClockSource {
 public:
  // Delegates to the constructor below with an action that raises the signal in this process. The
  // command's handler must be in place by then, because the default action of these signals would
  // end the whole test program.
  explicit InterruptingClock(Duration after, int signal = SIGINT)
      : InterruptingClock(after, [signal] { std::raise(signal); }) {}
  // Time starts at 1000 s and the moment is counted from there. The object makes itself the global
  // clock, so it has to exist before the command runs and before radio_sends asks for the time.
  InterruptingClock(Duration after, std::function<void()> action) : at_(now_ + after), action_(std::move(action)) {
    platform::use_clock(this);
  }
  ~InterruptingClock() override { platform::use_clock(nullptr); }
  TimePoint now() override { return now_; }
  // Jumps to the deadline instead of waiting, so minutes of transfer take no real time. The action
  // runs inside the sleep that reaches or passes the moment, and so on the thread that sleeps.
  void sleep_until(TimePoint deadline) override {
    // A deadline already reached must not turn the clock back.
    if (deadline <= now_) return;
    now_ = deadline;
    if (!raised_ && now_ >= at_) {
      // Set before the action runs, so that a sleep made from within the action does not start it
      // again.
      raised_ = true;
      action_();
    }
  }

 private:
  // Must stay declared before at_, whose initial value is worked out from it; members are
  // initialized in the order of their declaration.
  TimePoint now_{std::chrono::seconds(1000)};
  TimePoint at_;
  std::function<void()> action_;
  bool raised_ = false;
};

// Standard input that answers with what it is given and, at the read after
// that, is cut short by a signal: the prompt's read then returns nothing, as
// a read of a terminal does at a signal.
class SignalledInput final : public std::streambuf {
 public:
  SignalledInput(std::string answers, int signal) : answers_(std::move(answers)), signal_(signal) {}

 protected:
  // Called when the one-character buffer is used up. It hands out the next answer, or raises the
  // signal and reports the end of input once the answers are gone.
  int_type underflow() override {
    if (at_ < answers_.size()) {
      // The buffer holds a single character, so each further character comes through here and the
      // signal cannot fire before the prompt that needs it.
      setg(answers_.data() + at_, answers_.data() + at_, answers_.data() + at_ + 1);
      ++at_;
      return traits_type::to_int_type(*gptr());
    }
    // Raised once only. A later read just sees the end of input, since a second signal might come
    // after the command has put the default handlers back.
    if (!raised_) std::raise(signal_);
    raised_ = true;
    return traits_type::eof();
  }

 private:
  std::string answers_;
  std::size_t at_ = 0;
  int signal_;
  bool raised_ = false;
};

// Puts every transfer on a memory line and undoes the global link settings afterwards. Tests that
// need untouched counts for each case make a line of their own and install it over this one.
class TransferCommand : public ::testing::Test {
 protected:
  TransferCommand() { link::serial_use_line(&line); }
  // The body runs before the members are destroyed, so the link layer lets go of line while it
  // still exists. The ports and the probe are global too and would otherwise carry over into the
  // next test of the same process.
  ~TransferCommand() override {
    link::serial_use_line(nullptr);
    link::serial_configure_ports("", "");
    link::serial_use_probe(link::default_port_probe());
  }

  // Runs one command with scripted answers and returns its exit status. Both outputs are emptied
  // first, so said and said_at speak of the latest run only. With no answers the input is at its
  // end from the start, which a prompt takes as a cancel.
  int run(TransferDirection direction, const std::vector<std::string>& args, const std::string& answers = "",
          bool terminal = false) {
    std::istringstream in(answers);
    err.str("");
    output.str("");
    // Verify has an entry point of its own because it also writes its findings to standard output;
    // the other directions write to err alone.
    if (direction == TransferDirection::verify) return run_verify_command(args, in, output, err, terminal);
    return run_transfer_command(direction, args, in, err, terminal);
  }
  bool said(const std::string& text) const { return err.str().find(text) != std::string::npos; }
  // A result line: its head, the time the port ended ("12:34:56"), its tail.
  bool said_at(const std::string& head, const std::string& tail) const {
    // The time differs from run to run, so only its shape is checked: after "failed at " come
    // eight characters with colons at places 2 and 5, then the tail. Just the first occurrence of
    // the head is looked at.
    const std::string text = err.str();
    const std::size_t at = text.find(head);
    // Text that ends before the eight characters of the time is refused here, which keeps the
    // substr and compare positions below within the text.
    if (at == std::string::npos || text.size() < at + head.size() + 8) return false;
    const std::string time = text.substr(at + head.size(), 8);
    return time[2] == ':' && time[5] == ':' && text.compare(at + head.size() + 8, tail.size(), tail) == 0;
  }
  // What went out after the 38 bytes of the set-up. A run that stopped during the set-up counts as
  // 0 instead of wrapping round below zero.
  std::size_t radio_bytes() const {
    const std::size_t n = line.written().size();
    return n < box_bytes ? 0 : n - box_bytes;
  }

  // The bytes of a radio switched on after the set-up that a command about
  // to run makes, one every character time.
  void radio_sends(const Bytes& bytes) {
    // Counted from the present time of the installed clock, so the clock must be made first and
    // the command run next without time passing between. At 1.25 ms a byte, a whole image of 17424
    // bytes takes about 21.8 s.
    const TimePoint from = platform::clock().now() + set_up_time;
    for (std::size_t i = 0; i < bytes.size(); ++i)
      line.feed_at(from + static_cast<long>(i + 1) * Duration{1'250'000}, bytes[i]);
  }

  // Installed by address in the constructor. It keeps all that was written and hands over fed
  // bytes at their times.
  platform::MemoryLine line;
  std::ostringstream output;  // verify's standard output
  std::ostringstream err;
  testing::StateHome state;  // the journal of every transfer here
};

// Goes through the command table and not through run, so the message is captured from the real
// standard error. The last check shows that a bad argument list is refused before the line is
// touched.
TEST_F(TransferCommand, UsageErrorsExitTwoWithTheUsage) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  };
  const Case cases[] = {
      {{}, "the data file is missing"},
      {{"A.DAT"}, "--port DEVICE is missing"},
      {{"A.DAT", "--port"}, "--port needs a serial device"},
      {{"A.DAT", "--port="}, "--port needs a serial device"},
      {{"A.DAT", "--port", "x", "--port", "y"}, "--port is given twice"},
      {{"A.DAT", "B.DAT", "--port", "x"}, "one data file only, B.DAT is one too many"},
      {{"A.DAT", "--port", "x", "-v"}, "unknown option -v"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(find_command("read")->run(c.args), 2) << c.message;
    const std::string text = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find(std::string("qm590: read: ") + c.message), std::string::npos) << text;
    EXPECT_NE(text.find("usage: qm590 read FILE.DAT [--port DEVICE] [--yes]"), std::string::npos) << text;
  }
  EXPECT_TRUE(line.events().empty());
}

// The whole of err is compared, so a prompt or a set-up message printed before the failure would
// break the match. Several cases leave out --yes and give no answers, which shows that the files
// are checked before the operator is asked anything.
TEST_F(TransferCommand, FailuresNameTheFileOrDeviceAndTheReason) {
  testing::TempDir dir;
  dir.write("empty.dat", testing::fixture_bytes("defaults.dat"));
  dir.write("junk.dat", "not a data file\r\n");
  const std::string d = dir.path().string();
  struct Case {
    TransferDirection direction;
    std::vector<std::string> args;
    bool real_device;  // the device is opened, not the memory line
    std::string message;
  };
  const Case cases[] = {
      {TransferDirection::program,
       {d + "/missing.dat", "--port", device},
       false,
       "qm590: " + d + "/missing.dat: no such file or directory\n"},
      {TransferDirection::program,
       {d + "/junk.dat", "--port", device},
       false,
       "qm590: " + d + "/junk.dat: not a data file of the QM590 radio (its first line is not QM590)\n"},
      {TransferDirection::program,
       {d + "/empty.dat", "--port", device, "--yes"},
       false,
       "qm590: " + d +
           "/empty.dat: At least one channel must be programmed: no channel has a receive frequency\n"},
      {TransferDirection::read,
       {d + "/gone/RADIO.DAT", "--port", device},
       false,
       "qm590: " + d + "/gone/RADIO.DAT: no such file or directory\n"},
      {TransferDirection::read, {d, "--port", device}, false, "qm590: " + d + ": is a directory\n"},
      {TransferDirection::program,
       {fixture, "--port", "none", "--yes"},
       false,
       "qm590: none: COM port is unavailable (the port is none)\n"},
      {TransferDirection::read,
       {d + "/RADIO.DAT", "--port", d + "/no-such-tty", "--yes"},
       true,
       "qm590: " + d + "/no-such-tty: no such device\n"},
      {TransferDirection::program,
       {fixture, "--port", "/dev/null", "--yes"},
       true,
       "qm590: /dev/null: not a serial device\n"},
      // A device name that would retitle the terminal.
      {TransferDirection::program,
       {fixture, "--port", d + "/\x1b]0;X\a", "--yes"},
       true,
       "qm590: " + d + "/\\x1b]0;X\\x07: no such device\n"},
  };
  for (const Case& c : cases) {
    // With no line installed the device name is really opened, which is the only way to get the
    // errors of a missing device or of one that is not serial.
    link::serial_use_line(c.real_device ? nullptr : &line);
    EXPECT_EQ(run(c.direction, c.args), 1) << c.message;
    EXPECT_EQ(err.str(), c.message);
  }
  EXPECT_TRUE(line.events().empty()) << "nothing reached the line";
  // A read that failed to open its port must not leave an empty data file behind.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "RADIO.DAT"));
  // A port that did not open was no transfer: the box set-up was never said
  // (above) and the journal holds nothing.
  EXPECT_TRUE(state.journal_lines().empty());
}

TEST_F(TransferCommand, ProgramRunsTheWholeSequenceAndSaysWhereItIs) {
  platform::ManualClock clock;
  EXPECT_EQ(run(TransferDirection::program, {fixture, "--port", device, "--yes"}), 0) << err.str();
  // Seven passes of 484 blocks with 36 bytes each, 121968 bytes in all.
  EXPECT_EQ(radio_bytes(), 7 * 17424u);
  // A line per pass off a terminal, with the time left at the pace so far.
  EXPECT_TRUE(said("qm590: pass 1 of 7 sent, 9:34 left\n")) << err.str();
  EXPECT_TRUE(said("qm590: pass 7 of 7 sent, 0:00 left\n")) << err.str();
  EXPECT_TRUE(
      said("If the LED is blinking, programming was successful.\n"
           "If the LED is not blinking, programming has failed.\n"));
  EXPECT_FALSE(said("\r"));
  EXPECT_FALSE(said("Turn Off")) << "--yes answers the instructions";
}

// Program asks twice, with the box set-up between the two questions. A q at the first leaves the
// line untouched, while a q at the second comes after the 38 set-up bytes. The end of the input
// counts as q, so a script without answers cannot start a transfer.
TEST_F(TransferCommand, TheInstructionsArePromptsThatTheOperatorAnswers) {
  struct Case {
    const char* answers;
    int status;
    std::size_t written;
  };
  const Case cases[] = {
      {"\n\n", 0, box_bytes + 7 * 17424u},
      {"q\n", 1, 0},
      {"\nq\n", 1, box_bytes},
      {"", 1, 0},  // no one there to answer
  };
  for (const Case& c : cases) {
    platform::MemoryLine fresh;
    link::serial_use_line(&fresh);
    platform::ManualClock clock;
    EXPECT_EQ(run(TransferDirection::program, {fixture, "--port", device}, c.answers), c.status) << c.answers;
    EXPECT_EQ(fresh.written().size(), c.written) << c.answers;
    EXPECT_TRUE(
        said("  ***** Deactivate the PB770 programmer *****\n\n"
             "   1. Turn Off the QM590 radio.\n"
             "   2. Turn On  the PB770 programmer.\n"
             "[Enter: OK, q: Cancel] "))
        << err.str();
    // The second instruction appears only once the set-up has been written, so the byte count also
    // tells whether it must have been shown.
    EXPECT_EQ(said("   1. Turn On the QM590 radio.\n"), c.written > 0) << c.answers;
    EXPECT_EQ(said("qm590: cancelled\n"), c.status == 1) << c.answers;
  }
}

TEST_F(TransferCommand, OnATerminalTheBarIsRedrawnInPlace) {
  platform::ManualClock clock;
  EXPECT_EQ(run(TransferDirection::program, {fixture, "--port", device, "--yes"}, "", true), 0);
  const std::string text = err.str();
  EXPECT_NE(text.find("\rpass 1 of 7 [..............................]   0%  11:09 left"), std::string::npos);
  // Half of the data is gone at the middle of pass 4: half of 669.9 s is about 335 s, shown as
  // 5:34, and 15 of the 30 cells are filled.
  EXPECT_NE(text.find("\rpass 4 of 7 [###############...............]  50%  5:34 left"), std::string::npos);
  EXPECT_NE(text.find("\rpass 7 of 7 [##############################] 100%  0:00 left\n"), std::string::npos);
  EXPECT_FALSE(said(" sent, ")) << "no plain lines on a terminal";
  // Redrawn when what it shows changes, not after every block.
  std::size_t redraws = 0;
  for (char ch : text) redraws += ch == '\r';
  // One carriage return starts each drawing. A drawing after each block would give at least 3388
  // of them.
  EXPECT_LT(redraws, 7u * 484u);
}

// The bar has 30 cells, so 1 of 3 fills 10 and shows 33%. A negative time stands for one not yet
// known and is drawn as dashes, and a count beyond the total is held at 100%.
TEST_F(TransferCommand, ProgressBarStates) {
  struct Case {
    std::size_t done, total;
    Duration left;
    const char* bar;
  };
  const Case cases[] = {
      {0, 100, Duration{-1}, "x [..............................]   0%  -:-- left"},
      {1, 3, std::chrono::seconds(61), "x [##########....................]  33%  1:01 left"},
      {100, 100, Duration{0}, "x [##############################] 100%  0:00 left"},
      {150, 100, Duration{0}, "x [##############################] 100%  0:00 left"},
  };
  for (const Case& c : cases) EXPECT_EQ(progress_bar("x", c.done, c.total, c.left), c.bar);
}

TEST_F(TransferCommand, CtrlCStopsProgrammingAfterTheBlockInProgress) {
  // Byte 20000 of the transfer is in block 72 of pass 2.
  InterruptingClock clock(set_up_time + 20000 * byte_period - Duration{1});
  EXPECT_EQ(run(TransferDirection::program, {fixture, "--port", device, "--yes"}), 1);
  // Byte 20000 is the 2576th of pass 2, and 2576 / 36 is a little over 71, so block 72 is in
  // progress. It is finished before the stop, which gives 17424 + 2592 bytes; ending inside the
  // block would leave the count short.
  EXPECT_EQ(radio_bytes(), 17424u + 72 * 36);
  EXPECT_TRUE(said_at("qm590: " + device + ": stopped by Ctrl-C after block 72 of pass 2 at ",
                      "; the radio may hold a partial image\n"))
      << err.str();
  // The LED tells of a Program that went out whole.
  EXPECT_FALSE(said("If the LED is blinking")) << err.str();
  // The journal says the same.
  const std::vector<std::string> kept = state.journal_lines();
  // Exactly one entry, with its fields divided by tabs. The search starts at the tab before the
  // direction, so what stands ahead of it does not matter.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_NE(kept[0].find("\tprogram\tstopped by Ctrl-C after block 72 of pass 2\t" + device + "\t"),
            std::string::npos)
      << kept[0];
  // Outside the passes Ctrl-C ends the program as usual again.
  struct sigaction now {};
  ::sigaction(SIGINT, nullptr, &now);
  // A handler left in place would make the program deaf to Ctrl-C after the transfer.
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST_F(TransferCommand, ReadWritesTheDecodedDataToTheFile) {
  platform::ManualClock clock;
  testing::TempDir dir;
  // The image of the fixture, and the data file a read of it gives.
  set_defaults();
  ASSERT_TRUE(read_data_file(testing::fixture_bytes("emergency-ch5.dat"), programming_data));
  reference_step = find_reference_step(programming_data.channels, programming_data.band).step;
  const RadioImage image = encode_image();
  set_defaults();
  decode_image(image);
  const std::string expected = format_data_file(programming_data);
  dir.write("RADIO.DAT", "the old file");
  set_defaults();  // the command reads into data of its own, not into the screen's copy

  // Three bytes ahead of the image. The file must still come out as expected, so the receiver has
  // to find the true start by itself.
  Bytes bytes = {0xFF, 0x60, 0x60};
  bytes.insert(bytes.end(), image.begin(), image.end());
  radio_sends(bytes);
  const std::string out = (dir.path() / "RADIO.DAT").string();
  EXPECT_EQ(run(TransferDirection::read, {out, "--port", device, "--yes"}), 0) << err.str();
  EXPECT_EQ(dir.read("RADIO.DAT"), expected);
  // Compared whole, so an additional line of progress or warning would fail here.
  EXPECT_EQ(err.str(), "qm590: " + device +
                           ": setting up the PB770 box (about 6 seconds)\n"
                           "qm590: waiting for the radio's image (Ctrl-C stops)\n"
                           "qm590: image received\n");
  // The global data was set to the defaults before the run and must still equal them; a read that
  // decoded into it would show here.
  EXPECT_EQ(programming_data, ProgrammingData{});
}

// The two Enters answer the instructions, and the y is left over for a retry question that must
// not come after a Ctrl-C.
TEST_F(TransferCommand, CtrlCEndsTheWaitForTheRadioAtOnce) {
  testing::TempDir dir;
  dir.write("RADIO.DAT", "the old file");
  const std::string out = (dir.path() / "RADIO.DAT").string();
  // Ten seconds into the 82 s wait for a silent radio.
  InterruptingClock clock(set_up_time + std::chrono::seconds(10));
  const TimePoint start = clock.now();
  EXPECT_EQ(run(TransferDirection::read, {out, "--port", device}, "\n\ny\n"), 1);
  // The command has to return within a second of the signal. Sitting out the wait would add about
  // 72 s more.
  EXPECT_LT(clock.now() - start, set_up_time + std::chrono::seconds(11));
  EXPECT_TRUE(said("qm590: " + device + ": stopped by Ctrl-C while waiting for the radio; " + out +
                   " is left as it was\n"))
      << err.str();
  EXPECT_FALSE(said("Retry?")) << err.str();
  // A stopped read leaves an existing data file with its old contents.
  EXPECT_EQ(dir.read("RADIO.DAT"), "the old file");
  struct sigaction now {};
  ::sigaction(SIGINT, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

// Every signal that a person or a script sends to end a program stops a
// transfer after its block in progress, wherever it is: the box set-up, the
// middle of a pass, the wait for the radio, a prompt after the set-up. The
// result line and the journal say where; the status is 128 + n (1 for
// Ctrl-C, the operator's own key).
TEST_F(TransferCommand, EverySignalStopsATransferWithItsRecord) {
  testing::TempDir dir;
  const std::string out = (dir.path() / "RADIO.DAT").string();
  struct Place {
    const char* what;
    TransferDirection direction;
    Duration at;
    std::string where;  // in the result line and the entry
    std::size_t radio_bytes;
    // The prompts answered with these, the signal at the next one; nullptr:
    // --yes, the signal on the clock.
    const char* answers = nullptr;
  };
  // So far off that the clock's own action does not fire. In these places the signal comes from
  // the input instead.
  constexpr Duration never = std::chrono::hours(1000);
  const Place places[] = {
      {"box set-up", TransferDirection::program, set_up_time / 2, "during the box set-up", 0},
      // Byte 20000 of the passes is in block 72 of pass 2.
      {"mid-pass", TransferDirection::program, set_up_time + 20000 * byte_period - Duration{1},
       "after block 72 of pass 2", 17424u + 72 * 36},
      {"waiting", TransferDirection::read, set_up_time + std::chrono::seconds(10), "while waiting for the radio",
       0},
      {"at the instruction prompt", TransferDirection::program, never, "at the instruction", 0, "\n"},
      {"at the cloning instruction prompt", TransferDirection::read, never, "at the instruction", 0, "\n"},
      // A silent radio: after the 82 s wait, "Enter: retry, q: cancel".
      {"at the retry prompt", TransferDirection::read, never, "at the retry prompt", 0, "\n\n"},
  };
  const std::pair<int, const char*> signals[] = {{SIGTERM, "SIGTERM"}, {SIGQUIT, "SIGQUIT"}, {SIGUSR1, "SIGUSR1"},
                                                 {SIGUSR2, "SIGUSR2"}, {SIGALRM, "SIGALRM"}, {SIGHUP, "SIGHUP"},
                                                 {SIGINT, "Ctrl-C"}};
  // Six places and seven signals make 42 transfers, each with a new line and a new clock. The
  // journal is shared and keeps growing, which is why only its last entry is looked at.
  for (const Place& place : places) {
    for (const auto& [signal, name] : signals) {
      const std::string what = std::string(place.what) + ", " + name;
      platform::MemoryLine fresh;
      link::serial_use_line(&fresh);
      InterruptingClock clock(place.at, signal);
      const bool read = place.direction == TransferDirection::read;
      const std::vector<std::string> args = {read ? out : fixture, "--port", device};
      int status = 0;
      if (place.answers != nullptr) {
        // Answers the prompts before the chosen one and raises the signal at the next. With "\n"
        // that is the second instruction, after the set-up; with "\n\n" it is the retry prompt,
        // once the wait for the silent radio has run out.
        SignalledInput input(place.answers, signal);
        std::istream in(&input);
        // run would empty this text, but it takes its answers as a string, so the command is
        // called directly here and the text is emptied by hand.
        err.str("");
        status = run_transfer_command(place.direction, args, in, err, false);
      } else {
        std::vector<std::string> with_yes = args;
        with_yes.push_back("--yes");
        status = run(place.direction, with_yes);
      }
      // SIGTERM is 15 on Linux, so its status is 143, the value a shell reports for a program
      // ended by that signal. Ctrl-C gives 1, like a cancelled transfer.
      EXPECT_EQ(status, signal == SIGINT ? 1 : 128 + signal) << what << ": " << err.str();
      const std::size_t written = fresh.written().size();
      // The same subtraction as radio_bytes, which counts only the fixture's own line. A stop
      // during the set-up has written fewer than 38 bytes.
      EXPECT_EQ(written < box_bytes ? 0 : written - box_bytes, place.radio_bytes) << what;
      const std::string stop = std::string("stopped by ") + name + " " + place.where;
      EXPECT_TRUE(said("qm590: " + device + ": " + stop)) << what << ": " << err.str();
      const std::vector<std::string> kept = state.journal_lines();
      ASSERT_FALSE(kept.empty()) << what;
      // The entry must carry the same words as the result line, between the tabs of its field, so
      // nothing may follow the place.
      EXPECT_NE(kept.back().find(std::string("\t") + (read ? "read" : "program") + "\t" + stop + "\t" + device),
                std::string::npos)
          << what << ": " << kept.back();
      // Outside the transfer the signal ends the program as before.
      struct sigaction now {};
      ::sigaction(signal, nullptr, &now);
      EXPECT_EQ(now.sa_handler, SIG_DFL) << what;
    }
  }
  // None of the stopped reads may have made the data file.
  EXPECT_FALSE(std::filesystem::exists(out));
}

// Each case cuts the line after a set number of radio bytes. With 10 the first block is
// incomplete. With 17424 the whole first pass went out and the next write fails. With 17465 pass 2
// has sent one block and 5 bytes of the next, so block 1 is the last whole one.
TEST_F(TransferCommand, ALineFailureNamesTheLastBlockThatWentWhole) {
  struct Case {
    std::size_t fail_after;  // radio bytes written before the line goes
    const char* says;
  };
  const Case cases[] = {
      {10, "(before the first block)"},
      {17424, "(after block 484 of pass 1)"},
      {17424 + 36 + 5, "(after block 1 of pass 2)"},
  };
  for (const Case& c : cases) {
    platform::MemoryLine fresh;
    link::serial_use_line(&fresh);
    platform::ManualClock clock;
    // The line counts the set-up bytes as well, so they are added to the radio bytes of the case.
    fresh.hang_up_after_writes(box_bytes + c.fail_after);
    EXPECT_EQ(run(TransferDirection::program, {fixture, "--port", device, "--yes"}), 1) << c.says;
    EXPECT_TRUE(
        said_at("qm590: " + device + ": failed at ", std::string(": the line was hung up ") + c.says + "\n"))
        << err.str();
  }
}

TEST_F(TransferCommand, AnswersTypedAheadAreThrownAwayBeforeEachPrompt) {
  platform::ManualClock clock;
  // The callback passed below stands in for discarding the terminal's input. It only records how
  // long the text was at each call and takes nothing from the answers, so both Enters still
  // arrive.
  std::vector<std::size_t> discarded_at;  // how much had been said by then
  std::istringstream in("\n\n");
  err.str("");
  EXPECT_EQ(run_transfer_command(TransferDirection::program, {fixture, "--port", device}, in, err, false,
                                 [&] { discarded_at.push_back(err.str().size()); }),
            0);
  const std::string text = err.str();
  // Program has two prompts and the callback must run once for each. The ASSERT also guards the
  // two indexes below.
  ASSERT_EQ(discarded_at.size(), 2u);
  // Just before each prompt is shown.
  EXPECT_EQ(text.find("  ***** Deactivate the PB770 programmer"), discarded_at[0]) << text;
  // The second prompt begins with a line break, and the recorded length points exactly at it. A
  // discard made after the prompt was shown would give a larger number and could swallow a real
  // answer.
  EXPECT_EQ(text.find("\n   1. Turn On the QM590 radio."), discarded_at[1]) << text;
}

TEST_F(TransferCommand, ARefusalOfRealTimePacingOrOfTheMemoryLockIsSaidOnce) {
  // Answers in place of the operating system: the real-time priority is refused with EPERM and the
  // memory lock with ENOMEM, and the remaining calls succeed. The outcome therefore does not
  // depend on the rights or limits of the account that runs the tests.
  struct Refusing final : platform::PacingSystem {
    int set_fifo(int) override { return EPERM; }
    void set_normal() override {}
    int set_least_timer_slack() override { return 0; }
    int lock_range(const void*, std::size_t) override { return ENOMEM; }
    void unlock_range(const void*, std::size_t) override {}
    bool thread_stack(platform::MemoryRange& stack) override {
      // Any range will do, because lock_range refuses without looking at its arguments.
      stack = {this, 4096};
      return true;
    }
    int priority_limit() override { return 0; }
  } refusing;
  platform::use_pacing_system(&refusing);
  // Real-time sending has to be asked for, or the refusals would not come up. The options are
  // handed over by address and so must live until they are taken back after the run.
  const link::PacedSender::Options asks{.frames_ahead = 1, .real_time = true};
  use_sender_options(&asks);
  platform::ManualClock clock;
  // Both refusals are warnings only; the transfer goes on and ends with 0.
  EXPECT_EQ(run(TransferDirection::program, {fixture, "--port", device, "--yes"}), 0) << err.str();
  // Both settings are global and point at objects of this test, so they are taken back before it
  // ends.
  use_sender_options(nullptr);
  platform::use_pacing_system(nullptr);
  // Neither refusal passes silently; each is said once, before the passes.
  for (const std::string refusal :
       {"qm590: sending at normal priority: real-time scheduling is not allowed",
        "qm590: the sender's memory is not locked: the limit of locked memory is too "
        "small for it (a \"memlock\" line in /etc/security/limits.conf raises it)\n"}) {
    // The three checks together say that the warning is there, that it is there once, and that it
    // comes before the first pass is reported.
    const std::size_t first = err.str().find(refusal);
    EXPECT_NE(first, std::string::npos) << err.str();
    EXPECT_EQ(err.str().find(refusal, first + 1), std::string::npos) << err.str();
    EXPECT_LT(first, err.str().find("pass 1 of 7 sent")) << err.str();
  }
}

TEST_F(TransferCommand, AFailedReadLeavesTheFileAndMayBeRetried) {
  testing::TempDir dir;
  dir.write("RADIO.DAT", "the old file");
  const std::string out = (dir.path() / "RADIO.DAT").string();
  struct Case {
    const char* answers;  // "" with --yes
    int waits;
  };
  // Enter retries, as at the other prompts; q or the end of the input ends.
  const Case cases[] = {{"", 1}, {"\n\n\nq\n", 2}, {"\n\n\n", 2}, {"\n\ny\nq\n", 2}};
  for (const Case& c : cases) {
    platform::ManualClock clock;
    const TimePoint start = clock.now();
    std::vector<std::string> args = {out, "--port", device};
    // With --yes there is no one to ask, so the read gives up after a single wait.
    if (*c.answers == '\0') args.push_back("--yes");
    EXPECT_EQ(run(TransferDirection::read, args, c.answers), 1) << c.answers;
    // The set-up time is taken off only once. A retry that set up the box again would add 112
    // ticks more and break the upper limit below.
    const Duration waited = clock.now() - start - set_up_time;
    // One wait is 1500 ticks, about 82.4 s, and each may run over by up to one tick. Two waits
    // must therefore end after 3000 ticks and by 3002.
    EXPECT_GT(waited, c.waits * 1500 * tick) << c.answers;
    EXPECT_LE(waited, c.waits * 1501 * tick) << c.answers;
    EXPECT_TRUE(said("qm590: " + device + ": the radio sent no image (no sync bytes within 82 seconds)\n"))
        << err.str();
    EXPECT_EQ(said("Communication failed. Enter: retry, q: cancel "), c.waits > 1) << err.str();
    EXPECT_EQ(dir.read("RADIO.DAT"), "the old file");
  }
}

// Without --port the device kept for COM1 is used, else the one for COM2; a
// silent radio names the device that was used.
TEST_F(TransferCommand, WithoutPortTheKeptDeviceIsUsed) {
  testing::TempDir dir;
  const std::string out = (dir.path() / "RADIO.DAT").string();
  // Real paths are needed because a kept device that does not exist is passed over. The two
  // terminals provide them on a machine without serial ports.
  platform::PseudoTerminal com1, com2;  // never opened: the memory line stands in
  ASSERT_TRUE(com1.ok() && com2.ok());
  const std::string a = com1.slave_path(), b = com2.slave_path();
  const std::string missing = (dir.path() / "ttyUSB9").string();
  struct Case {
    std::optional<std::string> conf;  // none: no ports.conf
    std::vector<std::string> more_args;
    int status;
    std::string used;     // the device the read went to
    std::string warning;  // "" none; of the file, after its path
  };
  const std::string no_port =
      "qm590: read: --port DEVICE is missing (the serial device of the PB770 box), and no "
      "port is kept; keep one with: qm590 ports --set com1 DEVICE\n";
  // The radio is silent in all the cases, so a chosen device shows as status 1 and a message with
  // its name, while status 2 means that no port was found. The last file is given with its length
  // of 10 because it begins with a zero byte, at which a plain string literal would end.
  const Case cases[] = {
      {"com1 = " + a + "\ncom2 = " + b + "\n", {}, 1, a, ""},
      {"com1 = none\ncom2 = " + b + "\n", {}, 1, b, ""},
      {"com1 = " + missing + "\ncom2 = " + b + "\n",
       {},
       1,
       b,
       ": COM1 " + missing + ": no such device, passed over"},
      {"com1 = " + a + "\n", {"--port", device}, 1, device, ""},  // --port wins
      {std::nullopt, {}, 2, "", ""},
      {"com2 = none\n", {}, 2, "", ""},
      {std::string("\0\xff\x01garbage", 10), {}, 2, "", ": line 1 not of the form 'com1 = DEVICE', passed over"},
  };
  for (const Case& c : cases) {
    // A configuration folder for each case, so that one case's ports.conf is not seen by the next.
    testing::ConfigHome home;
    if (c.conf) home.write_ports_conf(*c.conf);
    platform::ManualClock clock;
    std::vector<std::string> args = {out, "--yes"};
    args.insert(args.end(), c.more_args.begin(), c.more_args.end());
    EXPECT_EQ(run(TransferDirection::read, args), c.status) << err.str();
    if (c.warning.empty()) {
      // Without a warning the path of the file must not appear at all; passing over a port set to
      // none, for example, is not reported.
      EXPECT_EQ(err.str().find(home.ports_conf()), std::string::npos) << err.str();
    } else {
      EXPECT_TRUE(said("qm590: " + home.ports_conf() + c.warning + "\n")) << err.str();
    }
    if (c.used.empty()) {
      EXPECT_TRUE(said(no_port)) << err.str();
    } else {
      EXPECT_TRUE(said("qm590: " + c.used + ": the radio sent no image")) << err.str();
    }
  }
}

// ---- verify and the journal ----

// The image Program sends for a data set, as the radio sends it back.
Bytes image_of(const ProgrammingData& data) {
  // Overwrites the global data set, since encode_image reads its input from there. A test that
  // needs the earlier contents has to keep its own copy.
  programming_data = data;
  // Worked out from the data's own channels and band before encoding; a step left over from other
  // data would give another image.
  reference_step = find_reference_step(data.channels, data.band).step;
  const RadioImage image = encode_image();
  return Bytes(image.begin(), image.end());
}

// Reads the fixture over a copy of the defaults and returns it, so a test can change fields
// without touching the global data. That data is left at the defaults.
ProgrammingData fixture_data() {
  set_defaults();
  ProgrammingData data = programming_data;
  EXPECT_TRUE(read_data_file(testing::fixture_bytes("emergency-ch5.dat"), data));
  return data;
}

// Reads without translating any bytes, so stored images compare exactly. A file that cannot be
// opened gives an empty string, which then fails against an image.
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The data is checked before the port is used: a file with no programmed channel is refused, and
// neither the line nor the journal sees anything of it.
TEST_F(TransferCommand, VerifyNeedsDataThatPassesTheCheck) {
  testing::TempDir dir;
  dir.write("EMPTY.DAT", testing::fixture_bytes("defaults.dat"));
  const std::string empty = (dir.path() / "EMPTY.DAT").string();
  EXPECT_EQ(run(TransferDirection::verify, {empty, "--port", device, "--yes"}), 1);
  EXPECT_EQ(err.str(),
            "qm590: " + empty + ": At least one channel must be programmed: no channel has a receive frequency\n");
  EXPECT_TRUE(line.events().empty()) << "the radio was not read";
  EXPECT_TRUE(state.journal_lines().empty());
}

// The simulated radio differs from the file in its ANI code alone. Giving that code with --ani
// makes the two match, which is how a radio with a code of its own can be checked against a shared
// data file.
TEST_F(TransferCommand, VerifyWithAniComparesWithThatCode) {
  platform::ManualClock clock;
  ProgrammingData radio = fixture_data();  // ANI code 12345, PTT ON
  radio.common.ani_code = "12*0007";
  radio_sends(image_of(radio));
  EXPECT_EQ(run(TransferDirection::verify, {fixture, "--port", device, "--yes", "--ani", "12*0007"}), 0)
      << err.str();
  EXPECT_EQ(output.str(), "the radio holds " + fixture + "\n");
  const std::vector<std::string> lines = state.journal_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(
      lines[0].find("\tverify\tholds\t" + device + "\t" + fixture + "\t17424 bytes received\tANI code 12*0007\t"),
      std::string::npos)
      << lines[0];

  // Another code, or the file's own, is a difference.
  for (const std::vector<std::string>& ani :
       {std::vector<std::string>{"--ani=12*0008"}, std::vector<std::string>{}}) {
    // The image is sent again for each run, timed from where the clock stands now, because the run
    // before has taken up the earlier bytes.
    radio_sends(image_of(radio));
    std::vector<std::string> args = {fixture, "--port", device, "--yes"};
    args.insert(args.end(), ani.begin(), ani.end());
    // Status 1 here means that a difference was found. With no --ani the file's own code 12345 is
    // compared, which the radio does not hold either.
    EXPECT_EQ(run(TransferDirection::verify, args), 1) << err.str();
    EXPECT_NE(output.str().find("ANI code"), std::string::npos) << output.str();
    EXPECT_EQ(output.str().find("the radio holds"), std::string::npos);
  }
}

TEST_F(TransferCommand, VerifyWithAniRefusesBeforeReading) {
  testing::TempDir dir;
  ProgrammingData data = fixture_data();
  data.common.ani_transmit_timing = ani_timing_off;
  dir.write("ANIOFF.DAT", format_data_file(data));
  // Put back to a timing that sends the code, so the second file is refused for its DTMF setting
  // alone.
  data.common.ani_transmit_timing = ani_timing_ptt_on;
  data.common.dtmf_signalling = off;
  dir.write("NODTMF.DAT", format_data_file(data));
  const std::string ani_off = (dir.path() / "ANIOFF.DAT").string();
  const std::string no_dtmf = (dir.path() / "NODTMF.DAT").string();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{ani_off, "--ani", "1201"},
       "qm590: " + ani_off +
           ": ANI Transmit Timing is ANI OFF, so the radio sends no ANI code; "
           "set it to PTT ON, PTT OFF or PTT ON/OFF (Common Data, ANI/EMERGENCY) to give each radio "
           "its own code\n"},
      {{no_dtmf, "--ani", "1201"},
       "qm590: " + no_dtmf +
           ": DTMF Signalling is OFF, so the radio sends no ANI code; "
           "it must be ON to give each radio its own code\n"},
      {{fixture, "--ani", "12e1"},
       "qm590: --ani 12e1: invalid ANI code 12E1: ANI code should only contain 0-9, A-D, *, #\n"},
  };
  // No clock is installed, as each refusal comes before anything is timed or sent. The code 12e1
  // is reported as 12E1, so letters are made capital before the check, and E is still not allowed.
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--port", device, "--yes"});
    EXPECT_EQ(run(TransferDirection::verify, args), 1);
    EXPECT_EQ(err.str(), c.message);
    EXPECT_TRUE(line.events().empty()) << "the radio was not read";
  }
  // Arguments that cannot be understood give 2 with the usage, while a code or a data file that
  // cannot be used gives 1. Read does not know --ani, since it has nothing to compare.
  EXPECT_EQ(run(TransferDirection::verify, {fixture, "--ani", "1", "--ani", "2", "--port", device}), 2);
  EXPECT_TRUE(said("--ani is given twice")) << err.str();
  EXPECT_EQ(run(TransferDirection::read, {fixture, "--ani", "1", "--port", device}), 2);
  EXPECT_TRUE(said("unknown option --ani")) << err.str();
  EXPECT_TRUE(state.journal_lines().empty());
}

TEST_F(TransferCommand, ProgramAndReadAreKeptInTheJournalWithTheirImages) {
  platform::ManualClock clock;
  const ProgrammingData data = fixture_data();
  ASSERT_EQ(run(TransferDirection::program, {fixture, "--port", device, "--yes"}), 0) << err.str();
  testing::TempDir dir;
  const std::string read_file = (dir.path() / "RADIO.DAT").string();
  // A second line for the read, so that the fixture's line still ends with the last bytes Program
  // sent, which are compared further down.
  platform::MemoryLine radio;
  link::serial_use_line(&radio);
  const Bytes sent = image_of(data);
  // The same timing as radio_sends, which feeds only the fixture's own line.
  const TimePoint from = clock.now() + set_up_time;
  for (std::size_t i = 0; i < sent.size(); ++i)
    radio.feed_at(from + static_cast<long>(i + 1) * Duration{1'250'000}, sent[i]);
  ASSERT_EQ(run(TransferDirection::read, {read_file, "--port", device, "--yes"}), 0) << err.str();

  const std::vector<std::string> lines = state.journal_lines();
  // The lines come oldest first, the program before the read. The listing further down is the
  // other way round, with the newest entry at index 0.
  ASSERT_EQ(lines.size(), 2u);
  // The byte period of the memory line's manual clock is the pause itself.
  EXPECT_NE(lines[0].find("\tprogram\tcompleted\t" + device + "\t" + fixture +
                          "\t7 passes sent\tmean byte period 5.493 ms\t"),
            std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find("\tread\tcompleted\t" + device + "\t" + read_file + "\t17424 bytes received\t"),
            std::string::npos)
      << lines[1];

  // The images: one pass as sent, and the image as received.
  std::vector<JournalListing> entries;
  ASSERT_EQ(journal_entries(entries), 0);
  ASSERT_EQ(entries.size(), 2u);
  const auto written = line.written();
  // The last 17424 bytes on the line are the whole of pass 7, without the set-up or the passes
  // before it.
  const std::string pass(written.end() - static_cast<long>(radio_image_size), written.end());
  EXPECT_EQ(file_bytes(entries[1].image), pass);
  EXPECT_EQ(file_bytes(entries[0].image), std::string(sent.begin(), sent.end()));
}

// The data file became a folder while the radio sent: the image is kept, the
// entry says the read failed and the message names the entry to restore.
TEST_F(TransferCommand, AReadWhoseDataFileCannotBeWrittenSaysWhichEntryHoldsIt) {
  testing::TempDir dir;
  const std::filesystem::path out = dir.path() / "RADIO.DAT";
  // One second after the set-up about 800 of the 17424 bytes have arrived. The path was free when
  // the command checked it and is a folder by the time the file is to be written.
  InterruptingClock clock(set_up_time + std::chrono::seconds(1),
                          [&out] { std::filesystem::create_directory(out); });
  const Bytes sent = image_of(fixture_data());
  radio_sends(sent);
  EXPECT_EQ(run(TransferDirection::read, {out.string(), "--port", device, "--yes"}), 1) << err.str();
  // Both messages in this order show that the image was complete and that only the writing failed.
  EXPECT_TRUE(said("qm590: image received\nqm590: " + out.string() + ": is a directory\n")) << err.str();
  const std::vector<std::string> kept = state.journal_lines();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_NE(kept[0].find("\tread\tfailed: the data file could not be written\t" + device + "\t"), std::string::npos)
      << kept[0];
  EXPECT_TRUE(
      said("qm590: the image received is journal entry 1: qm590 journal --restore 1 -o " + out.string() + "\n"))
      << err.str();
  std::vector<JournalListing> entries;
  ASSERT_EQ(journal_entries(entries), 0);
  ASSERT_EQ(entries.size(), 1u);
  // The journal keeps the bytes as received, so the command in the message has the full image to
  // restore from.
  EXPECT_EQ(file_bytes(entries[0].image), std::string(sent.begin(), sent.end()));
}

TEST_F(TransferCommand, AJournalThatCannotBeWrittenDoesNotStopATransfer) {
  platform::ManualClock clock;
  testing::TempDir dir;
  // No folder can be made below a plain file, so the journal's path cannot be created, even for a
  // user with full rights.
  dir.write("state", "a file where the state folder should be");
  ::setenv("XDG_STATE_HOME", (dir.path() / "state").c_str(), 1);
  // The journal is an aid and not a condition: its failure is reported, but the passes all go out
  // and the status stays 0.
  EXPECT_EQ(run(TransferDirection::program, {fixture, "--port", device, "--yes"}), 0) << err.str();
  EXPECT_EQ(radio_bytes(), 7 * 17424u);
  EXPECT_TRUE(said("qm590: " + (dir.path() / "state").string() +
                   "/qm590/journal: not a directory (the journal does not hold this transfer)\n"))
      << err.str();
  EXPECT_TRUE(said("If the LED is blinking")) << "the transfer ran to its end";
}

TEST_F(TransferCommand, ATransferThatNeverReachedTheLineIsNotKept) {
  // A q at the first instruction comes before anything is sent, so there is nothing to record. No
  // time passes either, which is why the clock is made only for the second run.
  EXPECT_EQ(run(TransferDirection::program, {fixture, "--port", device}, "q\n"), 1);
  EXPECT_TRUE(state.journal_lines().empty());
  // Cancelled after the box set-up: the operator stopped it.
  platform::ManualClock clock;
  // By the second prompt the box has been set up. That is enough for an entry, even though no pass
  // was sent and there is no byte period to give, which the entry shows as a dash.
  EXPECT_EQ(run(TransferDirection::program, {fixture, "--port", device}, "\nq\n"), 1);
  const std::vector<std::string> lines = state.journal_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("\tprogram\tstopped by the operator\t" + device + "\t" + fixture + "\t0 passes sent\t-"),
            std::string::npos)
      << lines[0];
}

}  // namespace
}  // namespace qm590
