#include "app/startup.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "app/main_screen.h"
#include "dialogs/wait_box.h"
#include "link/serial_port.h"
#include "model/programming_data.h"
#include "platform/keys.h"
#include "platform/serial_device.h"
#include "support/config_home.h"
#include "support/headless_fixture.h"
#include "support/screen_recorder.h"
#include "support/temp_dir.h"
#include "toolkit/menu.h"

namespace qm590 {
namespace {

// An absent file and an empty one are different inputs: nullopt writes nothing, while "" creates a
// file of no bytes. Both must end in 0 and 1. The name has a default so that only the rows about
// letter case need to give one.
struct ConfigCase {
  const char* what;
  std::optional<std::string> file;  // nullopt: no display.cfg
  int16_t monitor;
  int16_t com_port;
  const char* name = "display.cfg";
};

TEST(ReadConfig, FillsTheConfigOrTakesTheDefaults) {
  const std::string megabytes(3 * 1024 * 1024, 'x');
  const ConfigCase cases[] = {
      {"missing file", std::nullopt, 0, 1},
      {"colour on COM1", "-1 \r\n 1 \r\n", -1, 1},
      {"monochrome on COM2", " 0 \r\n 2 \r\n", 0, 2},
      {"a 5 on line 1 is read as it stands", "5\r\n 1 \r\n", 5, 1},
      {"lines ending in LF only", "-1\n2\n", -1, 2},
      {"comma between the numbers", "-1,2", -1, 2},
      {"only the first two numbers count", "-1 \r\n 2 \r\n 7 \r\n", -1, 2},
      {"a DOS end-of-file mark", "-1 \r\n 2 \r\n\x1a junk", -1, 2},
      {"the name in capitals", "-1 \r\n 2 \r\n", -1, 2, "DISPLAY.CFG"},
      {"the name in mixed case", "-1 \r\n 2 \r\n", -1, 2, "Display.Cfg"},
      {"megabytes after two good lines", "-1 \r\n 2 \r\n" + megabytes, -1, 2},
      // Files that do not hold two numbers start as if there were none.
      {"empty", "", 0, 1},
      {"text", "colour\r\nCOM2\r\n", 0, 1},
      {"a single line", "-1 \r\n", 0, 1},
      {"a number then text", "-1 \r\n two\r\n", 0, 1},
      {"a number with a fraction", "-1 \r\n 1.5 \r\n", 0, 1},
      {"too large for 16 bits", "99999 \r\n 1 \r\n", 0, 1},
      {"binary", std::string("\x00\xff\x01\x80-1\x00 1", 10), 0, 1},
      {"megabytes of digits", std::string(2 * 1024 * 1024, '1'), 0, 1},
      {"only a Ctrl-Z mark before the numbers", "\x1a-1 \r\n 1 \r\n", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    // The directory is new for each row. Otherwise a DISPLAY.CFG left by one row could be found by
    // the next, since the name is matched in any case.
    if (c.file) dir.write(c.name, *c.file);
    dir.enter();
    // No row expects 99, so a field that read_config leaves untouched fails the comparison, also
    // where the defaults are expected.
    app_config = {99, 99};
    read_config();
    EXPECT_EQ(app_config.monitor, c.monitor);
    EXPECT_EQ(app_config.com_port, c.com_port);
  }
}

TEST(ReadConfig, ADirectoryOfThatNameIsNoFile) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.path() / "display.cfg");
  dir.enter();
  // Both fields start away from the defaults 0 and 1, so the comparison shows that each of them
  // was reset.
  app_config = {-1, 2};
  read_config();
  EXPECT_EQ(app_config, (AppConfig{0, 1}));
}

TEST(ConfigText, SignPositionDigitsBlankAndCrLf) {
  // The bytes spell "-1 \r\n 1 \r\n". A negative number has its minus sign in the first position
  // and any other number a blank there, so -1 gives 2D 31 20 and 1 gives 20 31 20, each followed
  // by 0D 0A.
  EXPECT_EQ(config_text({-1, 1}), "\x2D\x31\x20\x0D\x0A\x20\x31\x20\x0D\x0A");
  EXPECT_EQ(config_text({0, 2}), " 0 \r\n 2 \r\n");
  EXPECT_EQ(config_text({0, 0}), " 0 \r\n 0 \r\n");
}

TEST(PortChoices, OptionsWinOverTheKeptDevices) {
  link::KeptPorts kept;
  kept.device = {"/dev/serial/by-id/usb-FTDI-if00-port0", "none"};
  struct Case {
    std::string com1, com2;
    std::array<std::string, 2> choices;
  };
  const Case cases[] = {
      {"", "", {"/dev/serial/by-id/usb-FTDI-if00-port0", "none"}},
      {"/dev/pts/7", "", {"/dev/pts/7", "none"}},
      {"none", "/dev/ttyS1", {"none", "/dev/ttyS1"}},
  };
  for (const auto& c : cases) EXPECT_EQ(port_choices(c.com1, c.com2, kept), c.choices) << c.com1 << " " << c.com2;
  EXPECT_EQ(port_choices("", "/dev/pts/7", {}), (std::array<std::string, 2>{"", "/dev/pts/7"}));
}

// The start-up reads ports.conf: a kept device that is gone leaves its port
// absent and is named; mangled lines count for nothing; an option wins. COM2
// is none throughout, so that no built-in port is looked for.
TEST(ConfigurePorts, TheKeptDevicesStandForThePorts) {
  platform::PseudoTerminal t;
  ASSERT_TRUE(t.ok());
  testing::TempDir dir;
  const std::string gone = (dir.path() / "ttyUSB4").string();
  struct Case {
    std::string conf, com1_option;
    int16_t mask;
    std::string com1, problem;
  };
  const Case cases[] = {
      {"com1 = " + t.slave_path() + "\ncom2 = none\n", "", 1, t.slave_path(), ""},
      {"com1 = " + gone + "\ncom2 = none\n", "", 0, "", gone + ": no such device"},
      {"com1 = " + gone + "\ncom2 = none\n", t.slave_path(), 1, t.slave_path(), ""},
      {"\xff\xfe\x01\ncom1 = " + t.slave_path() + "\n" + std::string(5000, '\xff'), "", 1, t.slave_path(), ""},
  };
  for (const auto& c : cases) {
    testing::ConfigHome home;
    home.write_ports_conf(c.conf);
    configure_ports(c.com1_option, "none");
    int16_t mask = -1, com1 = 0, com2 = 0;
    link::serial_detect_ports(mask, com1, com2);
    EXPECT_EQ(mask, c.mask) << c.conf.substr(0, 40);
    EXPECT_EQ(link::serial_device_for_base(com1), c.com1) << c.conf.substr(0, 40);
    EXPECT_EQ(link::serial_port_problem(), c.problem) << c.conf.substr(0, 40);
  }
  link::serial_configure_ports("none", "none");
}

TEST(ChoosePort, FollowsDetectionWithCom1First) {
  // Bit 0 of the mask stands for COM1 and bit 1 for COM2. Mask 2 therefore gives port 2, mask 3
  // gives 1 because COM1 goes first, and mask 0 gives 0 for no port.
  const int16_t expected[] = {0, 1, 2, 1};  // for masks 0..3
  for (int16_t mask = 0; mask <= 3; ++mask) EXPECT_EQ(choose_port(mask), expected[mask]) << mask;
}

class RunProgram : public testing::HeadlessTest {
 protected:
  // The recorder attaches to the fixture's terminal, which the base class has already built by the
  // time this member is initialised.
  testing::ScreenRecorder shown{term};
};

TEST_F(RunProgram, StartsFromDisplayCfgAndTheDetectedPorts) {
  struct Case {
    const char* what;
    std::optional<std::string> file;
    bool com1, com2;  // a pseudo-terminal, or none
    int screen_back;  // row 2 of the first screen: 1 colour, 0 monochrome
    int marked_port;  // SetUp item marked, 0 for none
    const char* written;
    bool monochrome_only = false;  // the terminal asks for no colours (NO_COLOR)
  };
  const Case cases[] = {
      {"no display.cfg starts monochrome", std::nullopt, false, false, 0, 0, " 0 \r\n 0 \r\n"},
      {"a 5 on line 1 is colour, written back as -1", "5\r\n 1 \r\n", false, false, 1, 0, "-1 \r\n 0 \r\n"},
      {"both ports: COM1 whatever line 2 says", "-1 \r\n 2 \r\n", true, true, 1, 3, "-1 \r\n 1 \r\n"},
      {"only COM2: COM2 whatever line 2 says", " 0 \r\n 1 \r\n", false, true, 0, 3, " 0 \r\n 2 \r\n"},
      {"a bad file starts with the defaults", "garbage", true, false, 0, 3, " 0 \r\n 1 \r\n"},
      {"no colours on the terminal: monochrome, the type kept", "-1 \r\n 1 \r\n", false, false, 0, 0,
       "-1 \r\n 0 \r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    if (c.file) dir.write("display.cfg", *c.file);
    dir.enter();
    platform::PseudoTerminal pty1, pty2;
    link::serial_use_probe(link::default_port_probe());
    link::serial_configure_ports(c.com1 ? pty1.slave_path() : "none", c.com2 ? pty2.slave_path() : "none");
    programming_data.channels[4].rx_frequency = 451.0;  // left from an earlier run: set_defaults empties it
    file_error = true;
    term.set_no_colour_asked(c.monochrome_only);
    shown.clear();
    term.key(keys::ctrl_x);
    term.key(keys::enter);

    run_program();

    ASSERT_FALSE(shown.screens().empty());
    const platform::Screen& first = shown.screens().front();
    EXPECT_EQ(first.at(2, 1).bg, c.screen_back);
    EXPECT_EQ(first.text(1, 2, 5), "File");
    EXPECT_EQ(first.at(1, 2).fg, c.screen_back == 1 ? 4 : 15);  // the access letter
    EXPECT_EQ(port_mask, (c.com1 ? 1 : 0) + (c.com2 ? 2 : 0));
    if (c.marked_port) {
      EXPECT_EQ(menu_entry_state(4, c.marked_port), menu_marked);
    }
    EXPECT_EQ(dir.read("display.cfg"), c.written);
    EXPECT_FALSE(file_error);
    EXPECT_TRUE(is_empty_channel(programming_data.channels[4]));
    EXPECT_EQ(term.pending(), 0u);
  }
  EXPECT_FALSE(term.starved());
}

// The start removes the temporaries that a run ended by SIGKILL or a power
// cut left in the middle of a save; the exit writes display.cfg through a
// link into the file the link names.
TEST_F(RunProgram, TidiesWhatAKilledRunLeftAndKeepsALinkedDisplayCfg) {
  namespace fs = std::filesystem;
  testing::TempDir dir;
  fs::create_directory(dir.path() / "conf");
  dir.write("conf/display.cfg", "-1 \r\n 1 \r\n");
  fs::create_symlink("conf/display.cfg", dir.path() / "display.cfg");
  const std::time_t now = std::time(nullptr);
  const std::pair<const char*, int> temporaries[] = {
      {".RADIO.DAT.a1B2c3", 120}, {".display.cfg.Q1w2E3", 120}, {".OLD.DAT.x1y2z3", 5}};
  for (const auto& [name, age] : temporaries) {
    dir.write(name, "half a file");
    const timespec times[2] = {{now - age, 0}, {now - age, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (dir.path() / name).c_str(), times, 0), 0);
  }
  dir.enter();
  link::serial_use_probe(link::default_port_probe());
  link::serial_configure_ports("none", "none");
  term.key(keys::ctrl_x);
  term.key(keys::enter);

  run_program();

  EXPECT_FALSE(fs::exists(dir.path() / ".RADIO.DAT.a1B2c3"));
  EXPECT_FALSE(fs::exists(dir.path() / ".display.cfg.Q1w2E3"));
  EXPECT_TRUE(fs::exists(dir.path() / ".OLD.DAT.x1y2z3"));  // young enough to be a save going on
  EXPECT_EQ(fs::read_symlink(dir.path() / "display.cfg"), "conf/display.cfg");
  EXPECT_EQ(dir.read("conf/display.cfg"), "-1 \r\n 0 \r\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "conf"), fs::directory_iterator()), 1);
  EXPECT_FALSE(term.starved());
}

// Ending the program from a terminal too small to show it: the open dialog
// closes as on Esc, and the program ends as after File, Exit and OK.
TEST_F(RunProgram, LeavingFromTheRequestToEnlargeEndsAsExitDoes) {
  testing::TempDir dir;
  dir.write("display.cfg", "-1 \r\n 1 \r\n");
  dir.enter();
  link::serial_configure_ports("none", "none");
  term.key(keys::f(8));  // Channel Data
  term.type("4500125");
  term.leave();

  run_program();

  EXPECT_NE(shown.last_showing(" CHANNEL DATA "), nullptr);
  EXPECT_EQ(shown.last_showing("Do you really want to go back to DOS ?"), nullptr);
  EXPECT_EQ(dir.read("display.cfg"), "-1 \r\n 0 \r\n");
  EXPECT_EQ(programming_data.channels[1].rx_frequency, 0.0);  // left as on Esc, not stored
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_FALSE(term.starved());
}

// After the screen has been seen, a shrink is a pause: the open editor and
// what was typed into it wait under the request to enlarge, whose keys do
// nothing but Ctrl-X, and Ctrl-X asks before unsaved work is lost.
TEST_F(RunProgram, AShrinkUnderTheChannelEditorLosesNothing) {
  testing::TempDir dir;
  dir.write("display.cfg", "-1 \r\n 1 \r\n");
  dir.enter();
  link::serial_configure_ports("none", "none");
  term.key(keys::f(8));  // Channel Data
  term.type("45");
  term.resize(80, 24);
  term.key(keys::esc);
  term.key("q");
  term.key("\x03");
  term.key(keys::ctrl_x);  // the editor holds what no file holds: asked
  term.key("n");
  term.resize(80, 25);
  term.type("00125");  // the same field goes on: 450.0125
  term.key(keys::enter);
  term.resize(70, 25);
  term.key(keys::ctrl_x);  // the stored channel is in no file: asked
  term.key("y");

  run_program();

  EXPECT_EQ(programming_data.channels[1].rx_frequency, 450.0125);
  // Esc, q and Ctrl-C refused; the last digit overwrites the field's last place.
  EXPECT_EQ(term.beeps(), 4);
  const auto& notices = term.notices_shown();
  const auto asked = std::count_if(notices.begin(), notices.end(), [](const std::string& n) {
    return n.find("Unsaved changes will be lost. End the program? (y/N)\n") != std::string::npos;
  });
  EXPECT_EQ(asked, 2);
  ASSERT_FALSE(notices.empty());
  EXPECT_NE(notices.front().find("It is 80 x 24 now.\nThe program waits for it; nothing is lost.\n"),
            std::string::npos);
  EXPECT_EQ(shown.last_showing("Do you really want to go back to DOS ?"), nullptr);
  EXPECT_EQ(dir.read("display.cfg"), "-1 \r\n 0 \r\n");
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_FALSE(term.starved());
}

TEST_F(RunProgram, CtrlXAtTheRequestToEnlargeEndsAtOnceWhenNothingWouldBeLost) {
  struct Case {
    const char* what;
    bool small_from_start;
    std::vector<std::string> keys;  // after the shrink, when there is one
  };
  const Case cases[] = {
      {"a terminal too small from the start: q ends", true, {"q"}},
      {"a terminal too small from the start: Esc ends", true, {keys::esc}},
      {"nothing changed since start-up", false, {keys::ctrl_x}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    dir.enter();
    link::serial_configure_ports("none", "none");
    platform::HeadlessTerminal small;
    if (c.small_from_start) small.set_size(80, 24);
    else small.resize(60, 20);
    for (const auto& key : c.keys) small.key(key);

    run_program();

    EXPECT_EQ(dir.read("display.cfg"), " 0 \r\n 0 \r\n");
    for (const auto& notice : small.notices_shown()) EXPECT_EQ(notice.find("(y/N)"), std::string::npos) << notice;
    EXPECT_EQ(small.beeps(), 0);
    EXPECT_EQ(small.pending(), 0u);
    EXPECT_FALSE(small.starved());
  }
}

// NO_COLOR picks the monitor the run starts with, and the SetUp mark says
// so; the operator's choice wins and reaches display.cfg, which otherwise
// keeps what it held.
TEST_F(RunProgram, NoColourSetsOnlyTheStartAndTheChoiceWins) {
  struct Case {
    const char* what;
    const char* file;
    std::vector<std::string> keys;
    int screen_back_after;
    int marked_after;
    const char* written;
  };
  const Case cases[] = {
      {"no choice: display.cfg keeps colour", "-1 \r\n 1 \r\n", {}, 0, 2, "-1 \r\n 0 \r\n"},
      {"Color Monitor chosen", " 0 \r\n 1 \r\n", {keys::f(10), "s", "c"}, 1, 1, "-1 \r\n 0 \r\n"},
      {"Monochrome Monitor chosen", "-1 \r\n 1 \r\n", {keys::f(10), "s", "m"}, 0, 2, " 0 \r\n 0 \r\n"},
      {"Color, then Monochrome",
       "-1 \r\n 1 \r\n",
       {keys::f(10), "s", "c", keys::f(10), "s", "m"},
       0,
       2,
       " 0 \r\n 0 \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    dir.write("display.cfg", c.file);
    dir.enter();
    link::serial_configure_ports("none", "none");
    term.set_no_colour_asked(true);
    shown.clear();
    for (const auto& key : c.keys) term.key(key);
    term.key(keys::ctrl_x);
    term.key(keys::enter);

    run_program();

    ASSERT_FALSE(shown.screens().empty());
    const platform::Screen& first = shown.screens().front();
    EXPECT_EQ(first.at(2, 1).bg, 0);
    EXPECT_EQ(first.at(1, 2).fg, 15);  // the access letter in the monochrome set
    const platform::Screen* asked = shown.last_showing("Do you really want to go back to DOS ?");
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(asked->at(2, 1).bg, c.screen_back_after);
    EXPECT_EQ(menu_entry_state(4, 1), c.marked_after == 1 ? menu_marked : menu_enabled);
    EXPECT_EQ(menu_entry_state(4, 2), c.marked_after == 2 ? menu_marked : menu_enabled);
    EXPECT_EQ(dir.read("display.cfg"), c.written);
  }
  term.set_no_colour_asked(false);
  EXPECT_FALSE(term.starved());
}

}  // namespace
}  // namespace qm590
