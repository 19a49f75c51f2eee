// Program and Read on the headless terminal, the manual clock and the memory
// line: what goes out on the line and when, what the operator sees, and what
// becomes of the data.

#include "transfer/transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "editors/channel_editor.h"
#include "files/data_file.h"
#include "image/data_check.h"
#include "image/image_decode.h"
#include "image/radio_image.h"
#include "link/serial_port.h"
#include "model/app_config.h"
#include "model/defaults.h"
#include "platform/clock.h"
#include "platform/serial_device.h"
#include "platform/serial_line.h"
#include "support/fast_clock.h"
#include "support/fixture_files.h"
#include "support/headless_fixture.h"
#include "support/key_when_shown.h"
#include "support/screen_recorder.h"
#include "support/sim_process.h"
#include "support/slave_holder.h"
#include "support/temp_dir.h"
#include "transfer/transfer_record.h"

namespace qm590 {
namespace {

using platform::Duration;
using platform::TimePoint;
using Kind = platform::LineEvent::Kind;
using Bytes = std::vector<uint8_t>;

// Worked by hand from the 54.925 ms tick.
constexpr Duration tick = platform::bios_tick_length;
constexpr Duration byte_period{5'492'500};  // tick / 10
// The box set-up: 50 command pauses of 18 eighths of a tick, then the short
// pause of the radio set-up.
constexpr Duration set_up_time = 50 * (18 * tick / 8) + tick / 8;
constexpr Duration char_time{1'250'000};
const std::string box_commands = "X\rL:05000000658A80040385\rR:0000000000\r";

bool screen_shows(const platform::Screen& s, const std::string& text) {
  for (int r = 1; r <= platform::screen_rows; ++r)
    if (s.text(r).find(text) != std::string::npos) return true;
  return false;
}

class TransferTest : public testing::HeadlessTest {
 protected:
  TransferTest() {
    set_defaults();
    reference_step = 0.0;
    link::serial_calibrate();
    link::serial_use_line(&line);
    app_config = AppConfig{};
    app_config.com_port = 1;
    com1_base = link::com1_primary;
    port_mask = 1;
  }
  ~TransferTest() override {
    link::serial_use_line(nullptr);
    app_config = AppConfig{};
    com1_base = 0;
    port_mask = 0;
  }

  static void load_fixture(const std::string& name) {
    ASSERT_TRUE(read_data_file(testing::fixture_bytes(name), programming_data)) << name;
  }

  // The first screen presented that shows the text, -1 when none did.
  int first_showing(const std::string& text) const {
    for (std::size_t i = 0; i < shown.screens().size(); ++i)
      if (screen_shows(shown.screens()[i], text)) return static_cast<int>(i);
    return -1;
  }
  bool showed(const std::string& text) const { return first_showing(text) >= 0; }
  // How many times the text came onto the screen.
  int times_shown(const std::string& text) const {
    int n = 0;
    bool before = false;
    for (const auto& s : shown.screens()) {
      const bool now = screen_shows(s, text);
      n += now && !before;
      before = now;
    }
    return n;
  }

  // What went out after the box commands.
  Bytes radio_bytes() const {
    const Bytes all = line.written();
    if (all.size() < box_commands.size()) return {};
    return Bytes(all.begin() + static_cast<long>(box_commands.size()), all.end());
  }

  // Passes of the image back to back, n bytes in all.
  static Bytes repeated_image(std::size_t n) {
    const RadioImage image = encode_image();
    Bytes out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(image[i % image.size()]);
    return out;
  }

  // The radio's bytes, one every character time (1.25 ms at 9600 bit/s with
  // 12 bits a character) from the end of the set-up that a command about to
  // run makes; what came before would be flushed by it.
  void send_after_set_up(platform::MemoryLine& l, const Bytes& bytes) {
    const TimePoint from = clock.now() + set_up_time;
    for (std::size_t i = 0; i < bytes.size(); ++i)
      l.feed_at(from + static_cast<long>(i + 1) * char_time, bytes[i]);
  }

  void answer(int enters) {
    for (int i = 0; i < enters; ++i) term.key(keys::enter);
  }

  // Read of `bytes` on a line of its own, over data it must replace or keep
  // (`before`), cancelled at "Communication failed"; `start` is when the
  // read began.
  TransferRun read_cancelled(const Bytes& bytes, ProgrammingData& before, TimePoint& start) {
    platform::MemoryLine fresh;
    link::serial_use_line(&fresh);
    set_defaults();
    programming_data.channels[2].rx_frequency = 450.5;
    before = programming_data;
    shown.clear();
    send_after_set_up(fresh, bytes);
    answer(2);
    const testing::KeyWhenShown cancel(term, shown, "Communication failed", keys::esc);
    start = clock.now();
    TransferRun run = read_command();
    link::serial_use_line(&line);
    return run;
  }

  platform::ManualClock clock;
  platform::MemoryLine line;
  testing::ScreenRecorder shown{term};
};

TEST_F(TransferTest, ProgramSendsSevenPassesOnTheByteSchedule) {
  load_fixture("emergency-ch5.dat");
  answer(2);  // the two instructions
  // The keyboard is looked at once after every block: other keys are taken
  // and ignored, so the key for the LED message must come after them.
  for (int i = 0; i < 7 * 484; ++i) term.key("x");
  answer(1);
  program_command(edit_refused_data);
  EXPECT_FALSE(term.starved());
  EXPECT_EQ(term.pending(), 0u);

  const auto writes = line.events_of(Kind::write);
  ASSERT_EQ(writes.size(), box_commands.size() + 7 * 17424u);
  const Bytes all = line.written();
  EXPECT_EQ(Bytes(all.begin(), all.begin() + 38), Bytes(box_commands.begin(), box_commands.end()));
  // Every pass is the whole image from a fresh pass state: a running number
  // or code flag carried over would change the later passes.
  const Bytes sent = radio_bytes();
  EXPECT_EQ(sent, repeated_image(7 * 17424u));
  // The first and the last frame headers, worked by hand: 0x0000 and 0x1E30.
  EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 4), (Bytes{0x60, 0x70, 0x80, 0x90}));
  EXPECT_EQ(Bytes(sent.begin() + 17424 - 36, sent.begin() + 17424 - 32), (Bytes{0x61, 0x7E, 0x83, 0x90}));

  // Byte k of the transfer is due k byte periods after the first, also
  // across passes and key reads.
  const TimePoint first = writes[box_commands.size()].time;
  EXPECT_EQ(first - writes.front().time, set_up_time);
  for (std::size_t k = 0; k < sent.size(); ++k) {
    const TimePoint at = writes[box_commands.size() + k].time;
    ASSERT_EQ(at, first + static_cast<long>(k) * byte_period) << "byte " << k;
  }

  // The instructions in order, the wait box, the LED message last.
  const int box_on = first_showing("***** Deactivate the PB770 programmer *****");
  const int radio_on = first_showing("1. Turn On the QM590 radio.");
  const int waiting = first_showing("Please Wait Approximately 11 Minutes");
  const int led = first_showing("If the LED is blinking, programming was successful.");
  EXPECT_GE(box_on, 0);
  EXPECT_LT(box_on, radio_on);
  EXPECT_LT(radio_on, waiting);
  EXPECT_LT(waiting, led);
  EXPECT_TRUE(showed("If the LED is not blinking, programming has failed."));
  EXPECT_EQ(term.beeps(), 1);
  EXPECT_DOUBLE_EQ(reference_step, 6.25);  // the data check ran
}

TEST_F(TransferTest, TheProgrammingBoxCountsDownTheTrueTimeAndThePasses) {
  load_fixture("emergency-ch5.dat");
  answer(2);
  for (int i = 0; i < 7 * 484; ++i) term.key("x");
  answer(1);
  program_command(edit_refused_data);
  ASSERT_FALSE(term.starved());

  // The box of the system's text: interior rows 6 to 11, columns 20 to 60.
  // Its time line (row 8) counts down from the true 11.2 minutes of seven
  // passes of 95.7 s; the pass line (row 10) sits below the Esc line.
  ASSERT_TRUE(screen_shows(shown.screens()[static_cast<std::size_t>(first_showing("....Programming...."))],
                           "Please Wait Approximately 11 Minutes"));
  const int first = first_showing("Pass 1 of 7");
  ASSERT_GE(first, 0);
  const platform::Screen& start = shown.screens()[static_cast<std::size_t>(first)];
  EXPECT_EQ(start.text(7, 20, 60), "           ....Programming....           ");
  EXPECT_EQ(start.text(8, 20, 60), "  Please Wait Approximately 11 Minutes   ");
  EXPECT_EQ(start.text(9, 20, 60), "             < ESC: Abort >              ");
  EXPECT_EQ(start.text(10, 20, 60), "               Pass 1 of 7               ");
  struct Shown {
    const char* time;
    const char* pass;
  };
  const Shown along[] = {
      {"Please Wait Approximately 10 Minutes", "Pass 1 of 7"},
      {"Please Wait Approximately 5 Minutes", "Pass 4 of 7"},  // 3 passes left: 4.8 minutes
      {"Please Wait Approximately 1 Minute", "Pass 7 of 7"},
  };
  for (const Shown& s : along) {
    const platform::Screen* screen = nullptr;
    for (const auto& each : shown.screens())
      if (each.text(8).find(s.time) != std::string::npos && each.text(10).find(s.pass) != std::string::npos) {
        screen = &each;
        break;
      }
    ASSERT_NE(screen, nullptr) << s.time << ", " << s.pass;
    // The box keeps its place, its frame and its Esc line.
    for (int r : {5, 9, 12}) EXPECT_EQ(screen->text(r), start.text(r)) << s.time << ", row " << r;
  }
}

TEST_F(TransferTest, KeysTypedAheadAnswerNoInstruction) {
  load_fixture("emergency-ch5.dat");
  // Program: Enter pressed twice at the first instruction; the second is
  // typed ahead of the next box and must not answer it.
  term.key(keys::enter);
  term.key_typed_ahead(keys::enter);
  term.key(keys::enter);  // pressed at "Turn On the QM590 radio"
  term.key(keys::esc);    // read after block 1
  term.key(keys::enter);  // the LED message
  program_command(edit_refused_data);
  EXPECT_EQ(term.discarded(), 1);
  EXPECT_EQ(radio_bytes().size(), 36u);
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_FALSE(term.starved());

  // Read: an Enter pressed during the wait is taken and ignored there; it
  // must not answer Retry.
  platform::MemoryLine silent;
  link::serial_use_line(&silent);
  shown.clear();
  answer(2);
  term.key_typed_ahead(keys::enter);
  const testing::KeyWhenShown cancel(term, shown, "Communication failed", {keys::tab, keys::enter});
  read_command();
  EXPECT_EQ(term.discarded(), 1);
  EXPECT_EQ(times_shown("Communication failed"), 1);
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_FALSE(term.starved());
}

TEST_F(TransferTest, EscEndsProgrammingAfterTheBlockInProgress) {
  load_fixture("emergency-ch5.dat");
  struct Case {
    const char* what;
    int other_keys;  // taken and ignored, one per block, before the Esc
    std::size_t sent;
    const char* where;
    std::string key = keys::esc;
  };
  const Case cases[] = {
      {"Esc during block 1 of pass 1: that block only", 0, 36,
       "Programming stopped by Esc after block 1 of pass 1"},
      {"Esc during the last block of pass 1: no further pass", 483, 17424,
       "Programming stopped by Esc after block 484 of pass 1"},
      {"Esc during block 1 of pass 2", 484, 17424 + 36, "Programming stopped by Esc after block 1 of pass 2"},
      {"Ctrl-X stops as Esc does", 9, 360, "Programming stopped by Ctrl-X after block 10 of pass 1", keys::ctrl_x},
  };
  for (const Case& c : cases) {
    platform::MemoryLine fresh;
    link::serial_use_line(&fresh);
    shown.clear();
    const int beeps = term.beeps();
    answer(2);
    for (int i = 0; i < c.other_keys; ++i) term.key("x");
    term.key(c.key);
    answer(1);  // the message that says where it stopped
    const TransferRun run = program_command(edit_refused_data);

    const Bytes all = fresh.written();
    ASSERT_GE(all.size(), box_commands.size()) << c.what;
    EXPECT_EQ(all.size() - 38, c.sent) << c.what;
    EXPECT_EQ(Bytes(all.begin() + 38, all.end()), repeated_image(c.sent)) << c.what;
    EXPECT_EQ(run.result, TransferResult::stopped) << c.what;
    EXPECT_TRUE(showed("Programming stopped")) << c.what;
    EXPECT_TRUE(showed(c.where)) << c.what;
    // The LED message is for a Program that sent all seven passes.
    EXPECT_FALSE(showed("If the LED is blinking")) << c.what;
    EXPECT_EQ(term.beeps(), beeps + 1) << c.what;
    EXPECT_EQ(term.pending(), 0u) << c.what;
  }
  EXPECT_FALSE(term.starved());
}

// A terminal that becomes too small during Program: the passes go on at
// their pace under the request to enlarge, which says how far they are; its
// keys do not stop them, and Ctrl-X asks before it stops them.
TEST_F(TransferTest, ProgrammingGoesOnUnderTheRequestToEnlarge) {
  load_fixture("emergency-ch5.dat");
  answer(2);
  // One step of the script is taken at each look at the keyboard, one look
  // after each block: the shrink after block 1, the keys after blocks 2 to 7.
  term.resize(60, 20);
  for (const std::string& key : {keys::esc, std::string("q"), std::string("\x03"), keys::ctrl_x, std::string("n")})
    term.key(key);
  term.resize(80, 25);
  for (int i = 0; i < 7 * 484 - 7; ++i) term.key("x");
  answer(1);  // the LED message
  EXPECT_EQ(program_command(edit_refused_data).result, TransferResult::completed);
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_FALSE(term.starved());

  EXPECT_EQ(radio_bytes(), repeated_image(7 * 17424u));
  // The sender never waited on the screen: every byte on its time.
  const auto writes = line.events_of(Kind::write);
  ASSERT_EQ(writes.size(), box_commands.size() + 7 * 17424u);
  const TimePoint first = writes[box_commands.size()].time;
  for (std::size_t k = 0; k < 7 * 17424u; ++k)
    ASSERT_EQ(writes[box_commands.size() + k].time, first + static_cast<long>(k) * byte_period) << "byte " << k;

  const auto& notices = term.notices_shown();
  const auto said = [&](const std::string& text) {
    return std::any_of(notices.begin(), notices.end(),
                       [&](const std::string& n) { return n.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(said("The program waits for it; nothing is lost.\n"));
  EXPECT_TRUE(said("Ctrl-X ends the program.\nProgramming: pass 1 of 7, block 2 of 484 sent\n"));
  EXPECT_TRUE(
      said("Programming stops after this block. End the program? (y/N)\nProgramming: pass 1 of 7, block 5"));
  EXPECT_EQ(term.beeps(), 3 + 1);  // Esc, q and Ctrl-C refused; the bell at the end
  EXPECT_FALSE(platform::leave_requested());
}

TEST_F(TransferTest, CtrlXAndYUnderTheRequestToEnlargeStopAfterTheBlockAsEscDoes) {
  load_fixture("emergency-ch5.dat");
  answer(2);
  term.resize(60, 20);     // after block 1
  term.key(keys::ctrl_x);  // after block 2: the question
  term.key("y");           // after block 3: the operator's stop

  EXPECT_EQ(program_command(edit_refused_data).result, TransferResult::stopped);

  EXPECT_EQ(radio_bytes(), repeated_image(3 * 36));
  // A stopped Program says where it stopped, never that the LED tells success.
  EXPECT_TRUE(showed("Programming stopped by Ctrl-X after block 3 of pass 1"));
  EXPECT_FALSE(showed("If the LED is blinking"));
  EXPECT_TRUE(platform::leave_requested());
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_FALSE(term.starved());
}

TEST_F(TransferTest, WithoutAPortBothCommandsShowOnlyThatMessage) {
  load_fixture("emergency-ch5.dat");
  app_config.com_port = 0;
  com1_base = 0;
  port_mask = 0;
  for (void (*command)() : {+[] { program_command(edit_refused_data); }, +[] { read_command(); }}) {
    shown.clear();
    answer(1);
    command();
    EXPECT_TRUE(showed("COM port is unavailable"));
    EXPECT_FALSE(showed("Checking"));
    EXPECT_FALSE(showed("Deactivate"));
    EXPECT_EQ(term.pending(), 0u);
  }
  EXPECT_TRUE(line.events().empty());
  EXPECT_FALSE(term.starved());
}

TEST_F(TransferTest, WithoutAPortTheMessageSaysWhyANamedDeviceWasNotTaken) {
  load_fixture("emergency-ch5.dat");
  link::serial_configure_ports("/dev/null", "none");
  int16_t mask = -1, com1 = 0, com2 = 0;
  link::serial_detect_ports(mask, com1, com2);
  ASSERT_EQ(mask, 0);
  app_config.com_port = 0;
  answer(1);
  program_command(edit_refused_data);
  EXPECT_TRUE(showed("COM port is unavailable"));
  EXPECT_TRUE(showed("/dev/null: not a serial device"));
  EXPECT_EQ(term.pending(), 0u);
  link::serial_configure_ports("none", "none");
  EXPECT_FALSE(term.starved());
}

// Built-in ports that are not taken are each named with the reason.
TEST_F(TransferTest, WithoutAPortTheMessageNamesEachBuiltInPortLookedAt) {
  load_fixture("emergency-ch5.dat");
  testing::TempDir dir;
  platform::PseudoTerminal console;
  ASSERT_TRUE(console.ok());
  dir.write("active", "tty0 " + std::filesystem::path(console.slave_path()).filename().string() + "\n");
  const std::string missing = (dir.path() / "ttyS2").string();
  link::PortProbe probe = link::default_port_probe();
  probe.com1_candidates = {console.slave_path(), missing};
  probe.console_list = (dir.path() / "active").string();
  probe.has_uart = [](const std::string&) { return false; };
  link::serial_use_probe(probe);
  link::serial_configure_ports("", "none");
  int16_t mask = -1, com1 = 0, com2 = 0;
  link::serial_detect_ports(mask, com1, com2);
  ASSERT_EQ(mask, 0);
  app_config.com_port = 0;
  answer(1);
  read_command();
  EXPECT_TRUE(showed("COM port is unavailable"));
  EXPECT_TRUE(showed(console.slave_path() + ": system console: never used;"));
  EXPECT_TRUE(showed(missing + ": no such device"));
  link::serial_use_probe(link::default_port_probe());
  link::serial_configure_ports("none", "none");
  EXPECT_FALSE(term.starved());
}

// A device that another program holds: the message names the holder.
TEST_F(TransferTest, ABusyDeviceIsNamedWithItsHolder) {
  load_fixture("emergency-ch5.dat");
  platform::PseudoTerminal t;
  ASSERT_TRUE(t.ok());
  testing::SlaveHolder holder(t.slave_path(), true);
  ASSERT_TRUE(holder.ok());
  link::serial_use_line(nullptr);  // the device itself, which the lock keeps from being opened
  link::serial_configure_ports(t.slave_path(), "none");
  int16_t mask = -1, com1 = 0, com2 = 0;
  link::serial_detect_ports(mask, com1, com2);
  ASSERT_EQ(mask, 1);
  com1_base = com1;
  answer(2);  // the first instruction, the message
  read_command();
  EXPECT_TRUE(showed("COM port is unavailable"));
  EXPECT_TRUE(showed(t.slave_path() + ": locked by PID " + std::to_string(holder.pid()) + " (" +
                     testing::own_command_name() + ")"));
  EXPECT_FALSE(showed("Press the Cloning buttons"));
  link::serial_configure_ports("none", "none");
  EXPECT_FALSE(term.starved());
}

TEST_F(TransferTest, ARefusedDataCheckOpensTheEditorOnTheChannelItNames) {
  struct Case {
    const char* what;
    std::vector<double> rx;  // receive-only channels from 1
    const char* message;
    const char* channel;
  };
  const Case cases[] = {
      {"no channel programmed", {}, "At least one channel must be programmed", "CHANNEL 1"},
      // 5.0, 6.25 and 12.5 kHz each fit 24 slots; 5.0 kHz wins the tie and
      // 450.0125 MHz on channel 2 is its first misfit.
      {"no common step",
       {450.0050, 450.0125, 450.0001},
       "Common Reference Frequency could not be found",
       "CHANNEL 2"},
  };
  for (const Case& c : cases) {
    set_defaults();
    programming_data.band = band_u;
    for (std::size_t i = 0; i < c.rx.size(); ++i)
      programming_data.channels[static_cast<int>(i) + 1].rx_frequency = c.rx[i];
    shown.clear();
    term.key(keys::enter);  // the message
    term.key(keys::esc);    // the editor
    program_command(edit_refused_data);

    EXPECT_TRUE(showed(c.message)) << c.what;
    const int editor = first_showing(" CHANNEL DATA ");
    ASSERT_GE(editor, 0) << c.what;
    EXPECT_TRUE(screen_shows(shown.screens()[static_cast<std::size_t>(editor)], c.channel)) << c.what;
    EXPECT_FALSE(showed("Deactivate")) << c.what;
    EXPECT_EQ(term.pending(), 0u) << c.what;
  }
  EXPECT_TRUE(line.events().empty());
  EXPECT_FALSE(term.starved());
}

// A value the radio cannot hold: the editor's message, then the channel
// editor on the channel and field it names (or the common data dialog), and
// not a byte on the line.
TEST_F(TransferTest, AValueTheRadioCannotHoldOpensTheEditorOnIt) {
  struct Case {
    const char* what;
    void (*change)(ProgrammingData&);
    const char* message;
    const char* editor;  // what the editor shows
    int row, col;        // the label of the field with the focus (its colours swapped), 0 for none
  };
  const Case cases[] = {
      {"RX out of band U", [](ProgrammingData& d) { d.channels[3].rx_frequency = 613.845; },
       "RX frequency is out of range [402-512] MHz", "CHANNEL 3", 3, 3},
      {"a CTCSS tone off the table",
       [](ProgrammingData& d) {
         d.channels[2].tx_tone_type = tone_ctcss;
         d.channels[2].tx_tone_index = 51;
       },
       "TX CTCSS tone must be 1 to 50", "CHANNEL 2", 6, 51},
      {"a battery save time off its step", [](ProgrammingData& d) { d.common.battery_save_on_time = 75; },
       "Battery Save ON Time must be 50-2000 msec. in steps of 50", "COMMON DATA", 0, 0},
  };
  for (const Case& c : cases) {
    load_fixture("emergency-ch5.dat");
    c.change(programming_data);
    shown.clear();
    term.key(keys::enter);  // the message
    term.key(keys::esc);    // the editor
    EXPECT_EQ(program_command(edit_refused_data).result, TransferResult::data_refused) << c.what;
    EXPECT_TRUE(showed(c.message)) << c.what;
    const int editor = first_showing(c.editor);
    ASSERT_GE(editor, 0) << c.what;
    EXPECT_GT(editor, first_showing(c.message)) << c.what;
    if (c.row != 0) {
      // The editor's window begins at row 6, column 2.
      const platform::Cell& focus = shown.screens()[static_cast<std::size_t>(editor)].at(5 + c.row, 1 + c.col);
      EXPECT_TRUE(focus.fg == 7 && focus.bg == 0) << c.what;
      const platform::Cell& other = shown.screens()[static_cast<std::size_t>(editor)].at(5 + 9, 1 + 3);
      EXPECT_FALSE(other.fg == 7 && other.bg == 0) << c.what << ": LockOut is not the focus";
    }
    EXPECT_FALSE(showed("Deactivate")) << c.what;
    EXPECT_EQ(term.pending(), 0u) << c.what;
  }
  EXPECT_TRUE(line.events().empty());
  EXPECT_FALSE(term.starved());
}

TEST_F(TransferTest, CancelInAnInstructionAbandonsTheTransfer) {
  load_fixture("emergency-ch5.dat");
  const ProgrammingData before = programming_data;
  struct Case {
    const char* what;
    void (*command)();
    int accepted;       // instructions answered OK before the Cancel
    std::size_t bytes;  // written in all
  };
  const Case cases[] = {
      {"Program, first instruction: no set-up", +[] { program_command(edit_refused_data); }, 0, 0},
      {"Program, second instruction: the box set-up has run", +[] { program_command(edit_refused_data); }, 1, 38},
      {"Read, first instruction", +[] { read_command(); }, 0, 0},
      {"Read, second instruction", +[] { read_command(); }, 1, 38},
  };
  for (const Case& c : cases) {
    platform::MemoryLine fresh;
    link::serial_use_line(&fresh);
    answer(c.accepted);
    term.key(keys::tab);  // to Cancel
    term.key(keys::enter);
    c.command();
    EXPECT_EQ(fresh.written().size(), c.bytes) << c.what;
    EXPECT_EQ(term.pending(), 0u) << c.what;
  }
  EXPECT_EQ(programming_data, before);
  EXPECT_EQ(term.beeps(), 0);
  EXPECT_FALSE(term.starved());
}

TEST_F(TransferTest, AFailedSetUpNamesTheReasonAndGoesNoFurther) {
  load_fixture("emergency-ch5.dat");
  line.hang_up();
  for (void (*command)() : {+[] { program_command(edit_refused_data); }, +[] { read_command(); }}) {
    shown.clear();
    answer(2);  // the first instruction, the message
    command();
    EXPECT_TRUE(showed("COM port is unavailable"));
    EXPECT_TRUE(showed("COM1: the line was hung up"));
    EXPECT_FALSE(showed("Press Enter to continue."));
    EXPECT_EQ(term.pending(), 0u);
  }
  EXPECT_FALSE(term.starved());
}

// The image of the fixture and the data a read of it gives, decoded from the
// state that the read starts from.
struct ReadFixture {
  RadioImage image{};
  ProgrammingData decoded;
};

ReadFixture image_of(const std::string& name, const std::function<void(RadioImage&)>& change = {}) {
  ReadFixture f;
  set_defaults();
  EXPECT_TRUE(read_data_file(testing::fixture_bytes(name), programming_data));
  EXPECT_EQ(find_reference_step(programming_data.channels, programming_data.band).result, check_passed);
  reference_step = find_reference_step(programming_data.channels, programming_data.band).step;
  f.image = encode_image();
  if (change) change(f.image);
  set_defaults();
  decode_image(f.image);
  f.decoded = programming_data;
  set_defaults();
  return f;
}

TEST_F(TransferTest, ReadSkipsWhatComesBeforeTheSyncBytesAndDecodesTheImage) {
  const ReadFixture f = image_of("emergency-ch5.dat");
  // Data that the read must replace.
  programming_data.band = band_v;
  programming_data.channels[3].rx_frequency = 150.0;
  Bytes bytes = {0x00, 0xFF, 0x60, 0x60, 0x70, 0x60, 0x70, 0x81};
  bytes.insert(bytes.end(), f.image.begin(), f.image.end());
  send_after_set_up(line, bytes);
  answer(2);
  read_command();

  EXPECT_EQ(programming_data, f.decoded);
  // As the fixture holds it: channel 1 receives on 450.025 MHz, channel 5 is
  // the emergency channel.
  EXPECT_DOUBLE_EQ(programming_data.channels[1].rx_frequency, 450.025);
  EXPECT_EQ(programming_data.emergency_channel, 5);
  EXPECT_EQ(line.unread(), 0u);
  // A beep and no message.
  EXPECT_EQ(term.beeps(), 1);
  EXPECT_TRUE(showed("Please Wait Approximately 1 Minute"));
  EXPECT_FALSE(showed("Communication failed"));
  EXPECT_EQ(ui_current_window(), 0);  // the wait box is closed
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_FALSE(term.starved());
}

TEST_F(TransferTest, ReadEndsInBoundedTimeWhateverTheRadioSends) {
  const ReadFixture whole = image_of("emergency-ch5.dat");
  // A frame byte that reads 0x00: not a time-out, but no tag a radio sends.
  const ReadFixture zero = image_of("emergency-ch5.dat", [](RadioImage& image) { image[1000] = 0x00; });
  const Bytes image(whole.image.begin(), whole.image.end());
  struct Case {
    const char* what;
    Bytes bytes;
    bool completes;
    int limit;  // tick changes waited after the last byte, at most
  };
  const Case cases[] = {
      {"silent radio", {}, false, 1501},
      // A second 0x60 is a mismatch in the middle, not a new start.
      {"bytes, but never the sync sequence", {0x60, 0x60, 0x70, 0x80, 0x60, 0x70, 0x7F}, false, 1501},
      {"the radio stops after the sync bytes", {0x60, 0x70, 0x80}, false, 101},
      {"the radio stops in the middle of the image", Bytes(image.begin(), image.begin() + 9000), false, 101},
      {"a zero byte in the image ends the read at once", Bytes(zero.image.begin(), zero.image.end()), false, 0},
  };
  for (const Case& c : cases) {
    ProgrammingData before;
    TimePoint start;
    read_cancelled(c.bytes, before, start);

    const Duration bytes_time = static_cast<long>(c.bytes.size()) * char_time;
    EXPECT_LE(clock.now() - start - set_up_time, bytes_time + (c.limit + 1) * tick) << c.what;
    EXPECT_EQ(showed("Communication failed"), !c.completes) << c.what;
    EXPECT_EQ(programming_data, c.completes ? zero.decoded : before) << c.what;
    EXPECT_EQ(term.pending(), 0u) << c.what;
  }
  EXPECT_FALSE(term.starved());
}

// Only what a radio sends becomes the data: each byte is checked as it
// comes, the decoded data against the radio's ranges. Anything else is
// "Communication failed" with Retry and Cancel, the reason kept for the
// journal with the bytes received, and the data as they were.
TEST_F(TransferTest, ReadTakesOnlyWhatARadioSends) {
  const ReadFixture whole = image_of("emergency-ch5.dat");
  auto changed = [&](const std::function<void(RadioImage&)>& change) {
    RadioImage image = whole.image;
    change(image);
    return Bytes(image.begin(), image.end());
  };
  std::mt19937 random(36);
  Bytes noise = {0x60, 0x70, 0x80};
  while (noise.size() < radio_image_size) noise.push_back(static_cast<uint8_t>(random()));
  Bytes zeros = {0x60, 0x70, 0x80};
  zeros.resize(radio_image_size, 0x00);
  // Frame k from 1 begins at 36 (k - 1); frame 85 holds the receive block of channel 1.
  auto at = [](int frame, int byte) { return static_cast<std::size_t>(36 * (frame - 1) + byte - 1); };
  struct Case {
    const char* what;
    Bytes bytes;
    std::size_t received;  // bytes kept for the journal
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"random bytes after the sync", noise, 0, "frame 1, byte 4: tag 0x90 expected"},
      {"zeros after the sync", zeros, 4, "frame 1, byte 4: tag 0x90 expected, 0x00 received"},
      {"frame 1 again in place of frame 2",
       changed([&](RadioImage& i) { std::copy(i.begin(), i.begin() + 36, i.begin() + 36); }), at(2, 4) + 1,
       "frame 2: address 0x0010 expected, 0x0000 received"},
      {"the first address tag", changed([&](RadioImage& i) { i[at(2, 1)] = 0x50; }), at(2, 1) + 1,
       "frame 2, byte 1: tag 0x60 expected, 0x50 received"},
      {"the second address tag", changed([&](RadioImage& i) { i[at(3, 2)] ^= 0x30; }), at(3, 2) + 1,
       "frame 3, byte 2: tag 0x70 expected, 0x40 received"},
      {"the third address tag", changed([&](RadioImage& i) { i[at(484, 3)] = 0x0E; }), at(484, 3) + 1,
       "frame 484, byte 3: tag 0x80 expected, 0x0E received"},
      {"the fourth address tag", changed([&](RadioImage& i) { i[at(2, 4)] = 0xA1; }), at(2, 4) + 1,
       "frame 2, byte 4: tag 0x90 expected, 0xA1 received"},
      {"a high nibble's tag", changed([&](RadioImage& i) { i[at(85, 5)] = 0x54; }), at(85, 5) + 1,
       "frame 85, byte 5: tag 0x40 expected, 0x54 received"},
      {"a low nibble's tag", changed([&](RadioImage& i) { i[at(484, 36)] = 0xF0; }), at(484, 36) + 1,
       "frame 484, byte 36: tag 0x50 expected, 0xF0 received"},
      {"frames 139 and 140 swapped", changed([&](RadioImage& i) {
         std::swap_ranges(i.begin() + at(139, 1), i.begin() + at(140, 1), i.begin() + at(140, 1));
       }),
       at(139, 4) + 1, "frame 139: address 0x08A0 expected, 0x08B0 received"},
      // A bit of byte +2, the divider word's high byte: 0x40 dividers of
      // 6.25 kHz move channel 1 by 102.4 MHz.
      {"a data nibble that leaves the band", changed([&](RadioImage& i) { i[at(85, 9)] ^= 0x04; }),
       radio_image_size, "channel 1 RX frequency 347.6250 MHz: RX frequency is out of range [402-512] MHz"},
      {"a band byte of neither band", changed([&](RadioImage& i) { i[at(1, 33)] = 0x40, i[at(1, 34)] = 0x50; }),
       radio_image_size, "the band byte 0x00 is neither band U nor band V"},
  };
  for (const Case& c : cases) {
    ProgrammingData before;
    TimePoint start;
    const TransferRun run = read_cancelled(c.bytes, before, start);

    EXPECT_EQ(run.result, TransferResult::failed) << c.what;
    ASSERT_EQ(run.ports.size(), 1u) << c.what;
    const PortOutcome& o = run.ports.front();
    EXPECT_NE(o.reason.find(c.reason), std::string::npos) << c.what << ": " << o.reason;
    if (c.received != 0) {
      EXPECT_EQ(o.image.size(), c.received) << c.what;
    }
    EXPECT_TRUE(std::equal(o.image.begin(), o.image.end(), c.bytes.begin())) << c.what;
    const int alert = first_showing("Communication failed");
    ASSERT_GE(alert, 0) << c.what;
    EXPECT_TRUE(screen_shows(shown.screens()[static_cast<std::size_t>(alert)], "Retry")) << c.what;
    EXPECT_TRUE(screen_shows(shown.screens()[static_cast<std::size_t>(alert)], "Cancel")) << c.what;
    EXPECT_EQ(programming_data, before) << c.what;
    EXPECT_EQ(term.pending(), 0u) << c.what;
  }
  EXPECT_FALSE(term.starved());
}

TEST_F(TransferTest, EscGivesUpTheWaitForTheRadioAndKeepsTheData) {
  load_fixture("emergency-ch5.dat");
  const ProgrammingData before = programming_data;
  answer(2);
  term.key("x");  // taken and ignored
  term.key(keys::esc);
  const TimePoint start = clock.now();
  const TransferRun run = read_command();
  EXPECT_EQ(run.result, TransferResult::stopped);
  EXPECT_EQ(stop_text(run.ports.at(0)), "stopped by Esc while waiting for the radio");
  // At once, not after the 82 s of the sync wait; the box said so.
  EXPECT_LT(clock.now() - start - set_up_time, tick);
  const int box = first_showing("....Reading....");
  ASSERT_GE(box, 0);
  EXPECT_TRUE(screen_shows(shown.screens()[static_cast<std::size_t>(box)], "< ESC: Abort >"));
  EXPECT_FALSE(showed("Communication failed"));
  EXPECT_EQ(ui_current_window(), 0);  // the wait box is closed
  EXPECT_EQ(programming_data, before);
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_FALSE(term.starved());
}

TEST_F(TransferTest, RetryWaitsAgainOnTheSameSetUpAndCancelKeepsTheData) {
  load_fixture("emergency-ch5.dat");
  const ProgrammingData before = programming_data;
  answer(2);
  // Retry, then Cancel.
  const testing::KeyWhenShown answers(term, shown, "Communication failed", {keys::enter, keys::tab, keys::enter});
  const TimePoint start = clock.now();
  read_command();

  EXPECT_EQ(times_shown("Please Wait Approximately 1 Minute"), 2);
  EXPECT_EQ(times_shown("Communication failed"), 2);
  // Two whole sync waits of 1501 tick changes, and no second set-up.
  const Duration waited = clock.now() - start - set_up_time;
  EXPECT_GT(waited, 2 * 1500 * tick);
  EXPECT_LE(waited, 2 * 1501 * tick);
  EXPECT_EQ(line.events_of(Kind::configure).size(), 2u);
  EXPECT_EQ(line.written().size(), box_commands.size());
  EXPECT_EQ(programming_data, before);
  EXPECT_EQ(term.beeps(), 0);
  EXPECT_FALSE(term.starved());
}

// A stop signal at an alert after the box set-up ends the transfer there:
// the alert closes as on Cancel, nothing goes to the radio, the data stay,
// and the journal entry says where it stopped; the program then ends with
// the signal (the run's stop cause).
TEST_F(TransferTest, AStopSignalAtAnAlertAfterTheSetUpStopsTheTransferWithItsEntry) {
  load_fixture("emergency-ch5.dat");
  const ProgrammingData before = programming_data;
  struct Case {
    const char* what;
    JournalWhat journal;
    const char* alert;  // empty: the instruction after the set-up
    int signal;
    const char* entry;
  };
  const Case cases[] = {
      {"Program, Turn On the radio", JournalWhat::program, "", SIGTERM, "stopped by SIGTERM at the instruction"},
      {"Read, the cloning instruction", JournalWhat::read, "", SIGUSR1, "stopped by SIGUSR1 at the instruction"},
      {"Read, Communication failed", JournalWhat::read, "Communication failed", SIGQUIT,
       "stopped by SIGQUIT at the retry prompt"},
  };
  for (const Case& c : cases) {
    platform::MemoryLine fresh;
    link::serial_use_line(&fresh);
    shown.clear();
    answer(std::string(c.alert).empty() ? 1 : 2);
    if (std::string(c.alert).empty()) term.raise_signal(c.signal);
    const testing::KeyWhenShown at_alert(term, shown, c.alert, std::string(c.alert).empty() ? 0 : c.signal);
    const TransferRun run = c.journal == JournalWhat::program ? program_command(edit_refused_data)
                                                              : read_command();
    link::serial_use_line(&line);
    EXPECT_EQ(run.result, TransferResult::stopped) << c.what;
    EXPECT_EQ(run.stop_cause, c.signal) << c.what;
    ASSERT_EQ(run.ports.size(), 1u) << c.what;
    const JournalEntry entry = journal_entry(c.journal, run.ports[0], "");
    EXPECT_EQ(entry.outcome, JournalOutcome::stopped) << c.what;
    EXPECT_EQ(entry.reason, c.entry) << c.what;
    EXPECT_EQ(fresh.written().size(), box_commands.size()) << c.what;  // the box commands alone
    EXPECT_EQ(ui_current_window(), 0) << c.what;
    EXPECT_EQ(term.pending(), 0u) << c.what;
    EXPECT_FALSE(term.starved()) << c.what;  // not answered by the Esc of an ended script
  }
  EXPECT_EQ(programming_data, before);
}

// A signal at the message after the passes closes it and still ends the
// program (the run's stop cause), whatever the entry says: a completed
// Program, or one the operator had stopped with Esc.
TEST_F(TransferTest, AStopSignalAtTheMessageAfterThePassesStillEndsTheProgram) {
  load_fixture("emergency-ch5.dat");
  struct Case {
    const char* what;
    int other_keys;  // taken and ignored, one per block
    bool esc;        // then Esc
    const char* alert;
    int signal;
    TransferResult result;
    JournalOutcome outcome;
    const char* reason;
  };
  const Case cases[] = {
      {"the LED message", 7 * 484, false, "If the LED is blinking", SIGUSR2, TransferResult::completed,
       JournalOutcome::completed, ""},
      {"stopped by Esc", 0, true, "Programming stopped by Esc", SIGTERM, TransferResult::stopped,
       JournalOutcome::stopped, "stopped by Esc after block 1 of pass 1"},
  };
  for (const Case& c : cases) {
    platform::MemoryLine fresh;
    link::serial_use_line(&fresh);
    shown.clear();
    answer(2);
    for (int i = 0; i < c.other_keys; ++i) term.key("x");
    if (c.esc) term.key(keys::esc);
    const testing::KeyWhenShown at_alert(term, shown, c.alert, c.signal);
    const TransferRun run = program_command(edit_refused_data);
    link::serial_use_line(&line);
    EXPECT_TRUE(showed(c.alert)) << c.what;
    EXPECT_EQ(run.result, c.result) << c.what;
    EXPECT_EQ(run.stop_cause, c.signal) << c.what;
    ASSERT_EQ(run.ports.size(), 1u) << c.what;
    const JournalEntry entry = journal_entry(JournalWhat::program, run.ports[0], "");
    EXPECT_EQ(entry.outcome, c.outcome) << c.what;
    EXPECT_EQ(entry.reason, c.reason) << c.what;
    EXPECT_EQ(ui_current_window(), 0) << c.what;
    EXPECT_EQ(term.pending(), 0u) << c.what;
    EXPECT_FALSE(term.starved()) << c.what;
  }
}

// Through a real pseudo-terminal, with the simulated box and radio at the
// other end. The clock runs fast (the box commands a few times, everything
// else fifty times faster than real time), so one pass takes about two
// seconds; Program stops after its first pass to keep the test short.
class TransferThroughSim : public testing::HeadlessTest {
 protected:
  TransferThroughSim() {
    set_defaults();
    reference_step = 0.0;
    link::serial_use_line(nullptr);
    link::serial_calibrate();
  }
  ~TransferThroughSim() override {
    link::serial_configure_ports("", "");
    app_config = AppConfig{};
    port_mask = com1_base = com2_base = 0;
  }

  // The simulator's device is COM1, the one port.
  void use_device(const std::string& device) {
    ASSERT_FALSE(device.empty());
    link::serial_configure_ports(device, "none");
    port_mask = com1_base = com2_base = 0;
    link::serial_detect_ports(port_mask, com1_base, com2_base);
    ASSERT_EQ(port_mask, 1);
    app_config.com_port = 1;
  }

  // Another program could take the device now.
  static bool device_free(const std::string& device) {
    platform::OpenError why{};
    std::string reason;
    return platform::TtyLine::open(device, why, reason) != nullptr;
  }

  testing::TempDir dir;
  testing::FastClock clock;
  testing::ScreenRecorder shown{term};
};

TEST_F(TransferThroughSim, ProgramDeliversTheImageOfTheData) {
  ASSERT_TRUE(read_data_file(testing::fixture_bytes("emergency-ch5.dat"), programming_data));
  const ProgrammingData sent = programming_data;
  const std::string image_file = (dir.path() / "received").string();
  testing::SimProcess sim({"--passes", "1", "--image-out", image_file}, dir);
  use_device(sim.device());
  term.key(keys::enter);
  term.key(keys::enter);
  for (int i = 0; i < 483; ++i) term.key("x");
  term.key(keys::esc);  // in the last block of pass 1
  term.key(keys::enter);
  program_command(edit_refused_data);
  EXPECT_EQ(sim.finish(), 0) << sim.report();
  EXPECT_FALSE(term.starved());

  const std::string received = dir.read("received");
  const RadioImage expected = encode_image();
  ASSERT_EQ(received.size(), expected.size()) << sim.report();
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), received.begin(),
                         [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }));
  // What the radio holds reads back as the data sent.
  RadioImage image{};
  std::copy(received.begin(), received.end(), image.begin());
  set_defaults();
  decode_image(image);
  for (int ch = 1; ch <= channel_total; ++ch) {
    EXPECT_DOUBLE_EQ(programming_data.channels[ch].rx_frequency, sent.channels[ch].rx_frequency) << ch;
    EXPECT_DOUBLE_EQ(programming_data.channels[ch].tx_frequency, sent.channels[ch].tx_frequency) << ch;
  }
  EXPECT_EQ(programming_data.emergency_channel, sent.emergency_channel);
}

TEST_F(TransferThroughSim, ReadDecodesWhatTheRadioSendsAfterOtherBytes) {
  const ReadFixture f = image_of("emergency-ch5.dat");
  dir.write("image", std::string(f.image.begin(), f.image.end()));
  testing::SimProcess sim({"--send", (dir.path() / "image").string(), "--prefix", "00 ff 60 60 70", "--after",
                           "0.3", "--fast", "--sends", "1"},
                          dir);
  use_device(sim.device());
  term.key(keys::enter);
  term.key(keys::enter);
  read_command();
  EXPECT_EQ(sim.finish(), 0) << sim.report();
  EXPECT_EQ(programming_data, f.decoded);
  EXPECT_EQ(term.beeps(), 1);
  EXPECT_FALSE(term.starved());
}

TEST_F(TransferThroughSim, ASilentRadioGivesCommunicationFailed) {
  testing::SimProcess sim({}, dir);
  use_device(sim.device());
  programming_data.channels[1].rx_frequency = 450.0;
  const ProgrammingData before = programming_data;
  term.key(keys::enter);
  term.key(keys::enter);
  const testing::KeyWhenShown cancel(term, shown, "Communication failed", keys::esc);
  read_command();
  EXPECT_TRUE(device_free(sim.device()));
  EXPECT_TRUE(screen_shows(shown.screens().back(), "Communication failed"));
  EXPECT_EQ(programming_data, before);
  EXPECT_EQ(sim.stop(), 0) << sim.report();
  EXPECT_FALSE(term.starved());
}

}  // namespace
}  // namespace qm590
