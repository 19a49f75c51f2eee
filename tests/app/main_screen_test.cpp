/*
 * Drives the main screen from scripted keys on a headless terminal and checks the menu bar, the
 * colours, the SetUp choices and the commands behind the menus. Tests set the global port mask and
 * configuration through build, then queue keys. choose stops at the menu choice, run also carries
 * out the command, and the exit tests hand the whole queue to main_loop. Results are read from the
 * globals, the menu entries, display.cfg in a temporary directory, and the recorded screens, which
 * still hold dialogs that have closed since.
 */
#include "app/main_screen.h"

#include <cstring>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/startup.h"
#include "dialogs/wait_box.h"
#include "model/app_config.h"
#include "model/defaults.h"
#include "model/programming_data.h"
#include "platform/dos_files.h"
#include "support/headless_fixture.h"
#include "support/screen_recorder.h"
#include "support/temp_dir.h"
#include "toolkit/menu.h"
#include "toolkit/window.h"

namespace qm590 {
namespace {

using Choice = std::pair<int, int>;  // menu, item

// The model, the menu and the exit flag are globals that outlive a test, so the constructor resets
// them before each one. It enters the temporary directory first, so that a display.cfg written at
// exit lands there and not in the directory the tests were started from.
class MainScreen : public testing::HeadlessTest {
 protected:
  MainScreen() {
    dir.enter();
    menu_init();
    set_defaults();
    exit_requested = false;
  }
  // Cleared in the destructor and not at the end of the test, because a failed ASSERT leaves the
  // test body early and the injected fault would then reach the tests that follow.
  ~MainScreen() override { platform::clear_write_fault(); }

  // Bit 0 of the mask stands for COM1 and bit 1 for COM2, so 3 means both. A monitor of 0 is
  // monochrome, and the tests use -1 for colour. The globals are set first because
  // build_main_screen is given only the colour flag.
  void build(int16_t mask, int16_t monitor, int16_t com_port) {
    port_mask = mask;
    app_config = {monitor, com_port};
    build_main_screen(monitor != 0);
  }

  // Feeds the keys to the menu bar as the main loop does; the choice they
  // made, or {0, 0} when they made none.
  Choice choose(const std::vector<std::string>& script) {
    for (const auto& k : script) term.key(k);
    // Returns at the first choice, so keys queued after it would stay pending for the next call.
    // The command itself is not dispatched: F4 or Ctrl-X can be tested here without a dialog
    // opening.
    while (term.pending() > 0) {
      if (menu_read_key() == menu_choice_pending) {
        int menu = menu_check(0);
        return {menu, menu_check(1)};
      }
    }
    return {0, 0};
  }

  // Runs the command that the keys choose.
  void run(const std::vector<std::string>& script) {
    for (const auto& k : script) term.key(k);
    while (term.pending() > 0) {
      menu_read_key();
      while (menu_check(2) == -1) dispatch_command();
    }
  }

  testing::TempDir dir;
  testing::ScreenRecorder shown{term};
};

// Item 0 is the title of the menu on the bar; the items of its pull-down count from 1.
struct Entry {
  int menu, item;
  const char* text;
};

// The entries every bar has, whatever the ports.
const Entry fixed_entries[] = {
    {1, 0, "File"},
    {1, 1, "Load      F4"},
    {1, 2, "Save      F2"},
    {1, 3, "Delete      "},
    {1, 4, "Print     F5"},
    {1, 5, "-"},
    {1, 6, "Help      F1"},
    {1, 7, "Exit      Ctrl-X"},
    {2, 0, " Data"},
    {2, 1, "Clear          F3"},
    {2, 2, "Common Data    F9"},
    {2, 3, "Channel Data   F8"},
    {3, 0, " Transfer"},
    {3, 1, "Program      F6"},
    {3, 2, "Read         F7"},
    {4, 0, " SetUp"},
    {4, 1, " Color Monitor      "},
    {4, 2, " Monochrome Monitor "},
    {5, 0, "      Alt= Menu"},
    {6, 0, " ** QM590"},
    {7, 0, "V.1.1 **"},
};

TEST_F(MainScreen, MenuBarEntriesAndMarksForEveryPortMask) {
  // marked_port is an item number, not a COM number. Ports fill the items from 3 upwards, so with
  // mask 2 COM2 stands at item 3, while with mask 3 it stands at item 4.
  struct Case {
    int16_t mask, monitor, com_port;
    const char* item3;  // nullptr: no entry
    const char* item4;
    int marked_monitor, marked_port;  // 0: none
  };
  const Case cases[] = {
      {0, 0, 0, nullptr, nullptr, 2, 0},
      {1, -1, 1, " COM1               ", nullptr, 1, 3},
      {2, 0, 2, " COM2               ", nullptr, 2, 3},
      {3, -1, 1, " COM1               ", " COM2               ", 1, 3},
      {3, 0, 2, " COM1               ", " COM2               ", 2, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("port_mask " + std::to_string(c.mask) + " monitor " + std::to_string(c.monitor));
    // Each case starts from an empty bar, so that the checks for menu_empty cannot meet an entry
    // of the case before.
    menu_init();
    build(c.mask, c.monitor, c.com_port);
    for (const Entry& e : fixed_entries) {
      EXPECT_EQ(menu_entry_text(e.menu, e.item), e.text) << e.menu << "," << e.item;
      int state = e.menu >= 5                                   ? menu_disabled  // titles without items
                  : (e.menu == 4 && e.item == c.marked_monitor) ? menu_marked
                                                                : menu_enabled;
      EXPECT_EQ(menu_entry_state(e.menu, e.item), state) << e.menu << "," << e.item;
    }
    const char* ports[] = {c.item3, c.item4};
    for (int item = 3; item <= 4; ++item) {
      const char* text = ports[item - 3];
      if (!text) {
        EXPECT_EQ(menu_entry_state(4, item), menu_empty) << item;
        continue;
      }
      EXPECT_EQ(menu_entry_text(4, item), text);
      EXPECT_EQ(menu_entry_state(4, item), item == c.marked_port ? menu_marked : menu_enabled) << item;
    }
    EXPECT_EQ(menu_entry_state(4, 5), menu_empty);
  }
}

TEST_F(MainScreen, TitlesLaidOutFromColumnTwo) {
  build(3, -1, 1);
  // Each title starts two columns after the end of the one before, leading blanks counted as part
  // of the title: "File" is 4 long, so 2 + 4 + 2 = 8, then " Data" with 5 gives 8 + 5 + 2 = 15.
  const int columns[] = {2, 8, 15, 26, 34, 51, 62};
  for (int menu = 1; menu <= 7; ++menu) EXPECT_EQ(menu_title_column(menu), columns[menu - 1]) << menu;
  std::string bar(80, ' ');
  const std::pair<int, const char*> titles[] = {
      {2, "File"},       {8, " Data"},    {15, " Transfer"}, {26, " SetUp"}, {34, "      Alt= Menu"},
      {51, " ** QM590"}, {62, "V.1.1 **"}};
  // Screen columns count from 1 and string positions from 0. Replacing exactly as many characters
  // as the title has keeps the bar 80 wide, so the comparison covers the gaps too.
  for (auto [col, text] : titles) bar.replace(static_cast<std::size_t>(col - 1), std::strlen(text), text);
  EXPECT_EQ(row(1), bar);
}

TEST_F(MainScreen, ShortcutKeysChooseTheirItems) {
  build(3, -1, 1);
  const std::pair<std::string, Choice> cases[] = {
      {keys::f(4), {1, 1}},   {keys::f(2), {1, 2}}, {keys::f(5), {1, 4}}, {keys::f(1), {1, 6}},
      {keys::ctrl_x, {1, 7}}, {keys::f(3), {2, 1}}, {keys::f(9), {2, 2}}, {keys::f(8), {2, 3}},
      {keys::f(6), {3, 1}},   {keys::f(7), {3, 2}},
  };
  for (const auto& [key, choice] : cases) EXPECT_EQ(choose({key}), choice) << choice.first << "," << choice.second;
  EXPECT_FALSE(term.starved());
}

// The access letter is not always the first one. Clear, Common Data and Channel Data all begin
// with C, so the last two answer to m and h, and the ports in SetUp answer to their digits.
TEST_F(MainScreen, AccessKeysOpenTheMenusAndChooseTheItems) {
  build(3, -1, 1);
  // F10 stands in for Alt; then the title's letter opens its pull-down and the item's letter chooses.
  const std::pair<std::vector<std::string>, Choice> cases[] = {
      {{"f", "l"}, {1, 1}}, {{"f", "s"}, {1, 2}}, {{"f", "d"}, {1, 3}}, {{"f", "p"}, {1, 4}}, {{"f", "h"}, {1, 6}},
      {{"f", "x"}, {1, 7}}, {{"d", "c"}, {2, 1}}, {{"d", "m"}, {2, 2}}, {{"d", "h"}, {2, 3}}, {{"t", "p"}, {3, 1}},
      {{"t", "r"}, {3, 2}}, {{"s", "c"}, {4, 1}}, {{"s", "m"}, {4, 2}}, {{"s", "1"}, {4, 3}}, {{"s", "2"}, {4, 4}},
  };
  for (const auto& [letters, choice] : cases) {
    std::vector<std::string> script = {keys::f(10)};
    script.insert(script.end(), letters.begin(), letters.end());
    EXPECT_EQ(choose(script), choice) << letters[0] << letters[1];
  }
  // Alt with the letter, as terminals send it.
  EXPECT_EQ(choose({keys::alt('s'), "m"}), Choice(4, 2));
  EXPECT_FALSE(term.starved());
}

TEST_F(MainScreen, ColoursOfEachMonitorType) {
  struct Case {
    bool colour;
    int screen_back;
    int access, selected_text, selected_access;
  };
  const Case cases[] = {{true, 1, 4, 15, 12}, {false, 0, 15, 7, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour ? "colour" : "monochrome");
    menu_init();
    // Drops the screens of the colour case, or the search for a selected File below could find one
    // of those in the monochrome case.
    shown.clear();
    build(1, c.colour ? -1 : 0, 1);
    EXPECT_EQ(app_config.monitor, c.colour ? -1 : 0);
    for (int r = 2; r <= 25; ++r)
      for (int col = 1; col <= 80; ++col) {
        ASSERT_EQ(cell(r, col).fg, 15) << r << "," << col;
        ASSERT_EQ(cell(r, col).bg, c.screen_back) << r << "," << col;
        ASSERT_EQ(cell(r, col).ch, ' ') << r << "," << col;
      }
    EXPECT_EQ(cell(1, 2).fg, c.access);  // the F of File
    EXPECT_EQ(cell(1, 2).bg, 7);
    EXPECT_EQ(cell(1, 3).fg, 0);
    // This title starts at column 8 with a blank, which puts its letter at 9; the next two titles
    // are shifted by one in the same way.
    EXPECT_EQ(cell(1, 9).fg, c.access);   // the D of Data
    EXPECT_EQ(cell(1, 16).fg, c.access);  // the T of Transfer
    EXPECT_EQ(cell(1, 27).fg, c.access);  // the S of SetUp
    for (int col : {40, 55, 62}) EXPECT_EQ(cell(1, col).fg, 8) << "the hint and name titles are disabled";
    EXPECT_EQ(cell(1, 80).bg, 7);

    // The bar while it is in use: File selected.
    choose({keys::f(10), keys::esc});
    bool seen = false;
    for (const auto& screen : shown.screens()) {
      if (screen.at(1, 2).bg != 0) continue;
      seen = true;
      EXPECT_EQ(screen.at(1, 2).fg, c.selected_access);
      EXPECT_EQ(screen.at(1, 3).fg, c.selected_text);
      EXPECT_EQ(screen.at(1, 3).bg, 0);
    }
    EXPECT_TRUE(seen) << "File never showed selected";
  }
  EXPECT_FALSE(term.starved());
}

// Each case goes through the menu and checks three results together: the configuration, the marks
// and the colours on the screen. The last case guards against a rebuild for the new colours that
// loses the port mark or puts it back on COM1.
TEST_F(MainScreen, SetUpChoices) {
  struct Case {
    const char* what;
    int16_t mask, monitor, com_port;
    std::vector<std::string> keys;
    int16_t monitor_after, com_port_after;
    int marked_monitor, marked_port;
  };
  const Case cases[] = {
      {"colour to monochrome", 1, -1, 1, {keys::f(10), "s", "m"}, 0, 1, 2, 3},
      {"monochrome to colour", 1, 0, 1, {keys::f(10), "s", "c"}, -1, 1, 1, 3},
      {"COM2 of two ports", 3, 0, 1, {keys::f(10), "s", "2"}, 0, 2, 2, 4},
      {"back to COM1", 3, 0, 2, {keys::f(10), "s", "1"}, 0, 1, 2, 3},
      {"the only port, COM2, changes nothing", 2, 0, 2, {keys::f(10), "s", "2"}, 0, 2, 2, 3},
      {"a new monitor keeps the port mark", 3, 0, 2, {keys::f(10), "s", "c"}, -1, 2, 1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    menu_init();
    build(c.mask, c.monitor, c.com_port);
    run(c.keys);
    EXPECT_EQ(app_config.monitor, c.monitor_after);
    EXPECT_EQ(app_config.com_port, c.com_port_after);
    EXPECT_EQ(menu_entry_state(4, 1), c.marked_monitor == 1 ? menu_marked : menu_enabled);
    EXPECT_EQ(menu_entry_state(4, 2), c.marked_monitor == 2 ? menu_marked : menu_enabled);
    EXPECT_EQ(menu_entry_state(4, 3), c.marked_port == 3 ? menu_marked : menu_enabled);
    // Item 4 exists only when both ports do; with one port there is no entry whose state could be
    // compared.
    if (c.mask == 3) {
      EXPECT_EQ(menu_entry_state(4, 4), c.marked_port == 4 ? menu_marked : menu_enabled);
    }
    EXPECT_EQ(cell(5, 40).bg, c.monitor_after ? 1 : 0) << "the screen in the new colours";
  }
  EXPECT_FALSE(term.starved());
}

TEST_F(MainScreen, ClearAsksThenEmptiesEveryChannel) {
  build(1, -1, 1);
  programming_data.channels[3].rx_frequency = 451.0;
  programming_data.band = band_u;
  // Starts away from channel 1, so that the return to it after Clear can be seen.
  current_channel = 3;
  // Refuses first on the same data, which shows that the question alone changes nothing and that
  // Enter is what empties the channels. The band is expected to survive, as Clear empties channels
  // and not the common data.
  run({keys::f(3), keys::esc});
  EXPECT_EQ(programming_data.channels[3].rx_frequency, 451.0);
  run({keys::f(3), keys::enter});
  EXPECT_TRUE(is_empty_channel(programming_data.channels[3]));
  EXPECT_EQ(current_channel, 1);
  EXPECT_EQ(programming_data.band, band_u);
  EXPECT_EQ(row(8), std::string(80, ' ')) << "the question has closed";
  EXPECT_FALSE(term.starved());
}

TEST_F(MainScreen, HelpShowsTheMainMenuText) {
  build(1, -1, 1);
  // A copy by value, so it keeps the screen as it was before Help. An empty difference afterwards
  // means that closing Help restored every cell it had covered.
  platform::Screen before = platform::screen();
  run({keys::f(1), keys::esc});
  ASSERT_FALSE(shown.screens().empty());
  EXPECT_EQ(shown.screens().back().text(7, 3, 66),
            " File       : Load    - Loads a programming data file from disk.");
  EXPECT_EQ(screen_difference(before), "");
  EXPECT_FALSE(term.starved());
}

TEST_F(MainScreen, ChannelDataAlwaysOpensChannelOne) {
  build(1, -1, 1);
  // Set to another channel beforehand, so that opening on channel 1 cannot come from the current
  // channel. The loop wants both: no screen headed with channel 5, and at least one with channel
  // 1.
  current_channel = 5;
  run({keys::f(8), keys::esc});
  bool channel_one = false;
  for (const auto& screen : shown.screens()) {
    std::string heading = screen.text(6, 40, 78);
    EXPECT_EQ(heading.find("CHANNEL 5"), std::string::npos);
    if (heading.find("CHANNEL 1") != std::string::npos) channel_one = true;
  }
  EXPECT_TRUE(channel_one);
  EXPECT_FALSE(term.starved());
}

TEST_F(MainScreen, ExitAsksAndCancelKeepsEverything) {
  build(3, -1, 2);
  programming_data.channels[1].rx_frequency = 451.0;
  const ProgrammingData data = programming_data;
  // All answers are queued in advance because main_loop returns only when the program ends. Two
  // refusals come first; had either ended the program, keys would be left over and the later
  // questions never asked.
  for (const auto& k : {keys::ctrl_x, keys::esc,               // Cancel by Esc
                        keys::ctrl_x, keys::tab, keys::enter,  // the Cancel button
                        keys::ctrl_x, keys::enter})            // OK
    term.key(k);
  main_loop();

  // The question, printed from the left edge of the box on rows 8..11, columns 18..62.
  bool asked = false;
  for (const auto& screen : shown.screens())
    if (screen.text(8, 18, 62) == "   Do you really want to go back to DOS ?    ") asked = true;
  EXPECT_TRUE(asked);
  EXPECT_EQ(programming_data, data);
  EXPECT_EQ(app_config, (AppConfig{-1, 2}));
  // Each number is written with a sign position, its digits, a blank and CR LF, so monitor -1 and
  // port 2 give these two lines.
  EXPECT_EQ(dir.read("display.cfg"), "-1 \r\n 2 \r\n");
  // The program leaves a cleared screen, bright white on black.
  for (int r = 1; r <= 25; ++r)
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(cell(r, col).ch, ' ');
      ASSERT_EQ(cell(r, col).fg, 15);
      ASSERT_EQ(cell(r, col).bg, 0);
    }
  EXPECT_FALSE(term.starved());
}

TEST_F(MainScreen, ADiskErrorAtExitIsReportedAndTheProgramStillEnds) {
  struct Case {
    platform::DiskError error;
    const char* message;  // nullptr: none shown
  };
  const Case cases[] = {
      {platform::DiskError::disk_full, "Disk is full"},
      {platform::DiskError::write_protected, "Disk is write-protected"},
      {platform::DiskError::not_ready, "Disk is not ready"},
      {platform::DiskError::other, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message ? c.message : "other");
    menu_init();
    shown.clear();
    // The old file says monochrome while the run is set to colour, so a write that got through in
    // spite of the fault would change the text and be noticed.
    dir.write("display.cfg", " 0 \r\n 1 \r\n");
    build(1, -1, 1);
    platform::inject_write_fault(c.error, 4);
    term.key(keys::ctrl_x);
    term.key(keys::enter);
    // Queued only when a message is expected: without one, nothing would take this key and the
    // check for an empty queue at the end would fail.
    if (c.message) term.key(keys::esc);  // the message's Cancel
    main_loop();
    bool reported = false;
    // For the error without a message the search uses "Disk is", the words that the three messages
    // share, so that any of them showing up counts as reported and fails the case.
    for (const auto& screen : shown.screens())
      if (screen.text(6, 35, 62).find(c.message ? c.message : "Disk is") != std::string::npos) reported = true;
    EXPECT_EQ(reported, c.message != nullptr);
    EXPECT_EQ(dir.read("display.cfg"), " 0 \r\n 1 \r\n") << "the old file stays whole";
    EXPECT_EQ(term.pending(), 0u);
  }
  EXPECT_FALSE(term.starved());
}

}  // namespace
}  // namespace qm590
