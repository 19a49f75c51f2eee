/*
 * Builds a bar of seven menus, feeds it scripted keys and clicks, and checks the choice, the beeps
 * and the drawing that result. Entries, states and short-cuts are set first; menu_prepare then
 * lays the bar out and menu_show draws it. Input goes in through menu_read_key, which hands back
 * either a plain key or menu_choice_pending, and in the second case menu_check tells the menu and
 * the item. Pull-downs are gone again when menu_read_key returns, so their look is taken from the
 * recorder.
 */
#include "toolkit/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless_fixture.h"
#include "support/screen_recorder.h"
#include "toolkit/general.h"
#include "toolkit/window.h"

namespace qm590 {
namespace {

using platform::Cell;

// Colours told apart in every role: text, background, access key, disabled,
// selected text, selected background, selected access key.
constexpr int text = 0, back = 7, access = 4, disabled = 8, sel_text = 15, sel_back = 1, sel_access = 14;

class MenuBar : public testing::HeadlessTest {
 protected:
  testing::ScreenRecorder shown{term};

  // The main menu bar, as the main screen enters it.
  static void main_menus(bool enable_shortcuts = true) {
    // Item 0 is the menu's title. access is the position of the access letter in text, counted
    // from 1 with leading blanks included: 2 in " Data" is the D, and 3 in "Common Data" is the
    // first m, since the C is already used by "Clear".
    struct Row {
      int menu, item;
      const char* text;
      int access;
      std::string shortcut;
    };
    const Row rows[] = {
        {1, 0, "File", 1, ""},
        {1, 1, "Load      F4", 1, keys::f(4)},
        {1, 2, "Save      F2", 1, keys::f(2)},
        {1, 3, "Delete      ", 1, ""},
        {1, 4, "Print     F5", 1, keys::f(5)},
        {1, 5, "-", 1, ""},
        {1, 6, "Help      F1", 1, keys::f(1)},
        {1, 7, "Exit      Ctrl-X", 2, keys::ctrl_x},
        {2, 0, " Data", 2, ""},
        {2, 1, "Clear          F3", 1, keys::f(3)},
        {2, 2, "Common Data    F9", 3, keys::f(9)},
        {2, 3, "Channel Data   F8", 2, keys::f(8)},
        {3, 0, " Transfer", 2, ""},
        {3, 1, "Program      F6", 1, keys::f(6)},
        {3, 2, "Read         F7", 1, keys::f(7)},
        {4, 0, " SetUp", 2, ""},
        {4, 1, " Color Monitor      ", 2, ""},
        {4, 2, " Monochrome Monitor ", 2, ""},
        {5, 0, "      Alt= Menu", 1, ""},
        {6, 0, " ** QM590", 1, ""},
        {7, 0, "V.1.1 **", 1, ""},
    };
    // Titles 5 to 7 are entered as enabled too, but they have no items and end up disabled once
    // the bar is set up.
    for (const auto& r : rows) menu_set_entry(r.menu, r.item, menu_enabled, r.text, r.access);
    // A mark only adds a sign before the text; the item can still be chosen, as the Alt-S case in
    // KeyboardInteraction shows.
    menu_set_state(4, 1, menu_marked);
    for (const auto& r : rows)
      if (!r.shortcut.empty()) menu_set_shortcut(r.menu, r.item, r.shortcut);
    // With short-cuts on, a key such as F4 is answered as a choice straight away and no pull-down
    // sees it. Tests that play such keys into an open menu therefore pass false.
    if (enable_shortcuts) menu_enable_shortcuts();
    menu_colours(text, back, access, disabled, sel_text, sel_back, sel_access);
    // ASSERT_TRUE returns from main_menus only, so after a failure the calling test still runs on,
    // with the bar not drawn.
    ASSERT_TRUE(menu_prepare());
    ui_clear_screen(15, 1);
    menu_show();
  }

  // Menu and item both count from 1 in a real choice, which leaves {0, 0} free to mean none.
  struct Choice {
    int menu, item;
    bool operator==(const Choice&) const = default;
  };
  // Lets a failed EXPECT_EQ print "(1, 7)" where GoogleTest would otherwise show the raw bytes.
  // Being a friend, it is found through the argument's type.
  friend std::ostream& operator<<(std::ostream& os, const Choice& c) {
    return os << "(" << c.menu << ", " << c.item << ")";
  }
  // The choice a key script leads to through menu_read_key, {0, 0} for none.
  Choice read_choice() {
    // A plain key also ends up as {0, 0}, and which key it was is lost; tests that need it call
    // menu_read_key themselves.
    if (menu_read_key() != menu_choice_pending) return {0, 0};
    // menu_check(0) takes the pending choice and would answer 0 a second time, so its result is
    // kept; menu_check(1) still gives the item after that.
    int menu = menu_check(0);
    return {menu, menu_check(1)};
  }
  void script(const std::vector<std::string>& keys) {
    for (const auto& k : keys) term.key(k);
  }
};

TEST_F(MenuBar, LayoutAndDrawing) {
  main_menus();
  // Each title starts two columns after the text of the one before: "File" covers 2 to 5, its last
  // column is 7, and " Data" begins at 2 + 4 + 2 = 8.
  const int columns[] = {2, 8, 15, 26, 34, 51, 62};
  for (int m = 1; m <= 7; ++m) EXPECT_EQ(menu_title_column(m), columns[m - 1]) << m;
  EXPECT_EQ(menu_title_last_column(1), 7);
  EXPECT_EQ(row(1), " File   Data   Transfer   SetUp        Alt= Menu   ** QM590  V.1.1 **           ");
  EXPECT_EQ(cell(1, 2), (Cell{'F', access, back}));
  EXPECT_EQ(cell(1, 3), (Cell{'i', text, back}));
  // " Data" begins with a blank in column 8, so its access letter, position 2, lands in column 9.
  EXPECT_EQ(cell(1, 9), (Cell{'D', access, back}));
  EXPECT_EQ(cell(1, 80), (Cell{' ', text, back}));
  // Menus without items are disabled and drawn so, access letters included.
  for (int m : {5, 6, 7}) EXPECT_EQ(menu_entry_state(m, 0), menu_disabled) << m;
  EXPECT_EQ(menu_entry_state(1, 0), menu_enabled);
  EXPECT_EQ(cell(1, 40), (Cell{'A', disabled, back}));
  EXPECT_EQ(cell(1, 53), (Cell{'*', disabled, back}));
  EXPECT_EQ(cell(1, 62), (Cell{'V', disabled, back}));
}

TEST_F(MenuBar, ABarLongerThanTheScreenStopsTheProgram) {
  // Four titles of 15 end at column 69; a fifth of length L ends at 71 + L.
  for (int length : {9, 10}) {
    // Starts the second round from an empty bar, so that it does not build on the titles of the
    // first.
    menu_init();
    for (int m = 1; m <= 4; ++m)
      menu_set_entry(m, 0, menu_enabled, std::string(15, static_cast<char>('A' + m)), 1);
    // The three trailing blanks must not count towards the length: nine letters give 71 + 9 = 80,
    // which just fits, and ten give 81, which does not.
    menu_set_entry(5, 0, menu_enabled, std::string(static_cast<std::size_t>(length), 'Z') + "   ", 1);
    int beeps = term.beeps();
    bool fits = menu_prepare();
    EXPECT_EQ(fits, length == 9) << length;
    // A bar that was refused reports 0 as the last column, and the refusal beeps once.
    EXPECT_EQ(menu_title_last_column(5), fits ? 80 : 0) << length;
    EXPECT_EQ(term.beeps() - beeps, fits ? 0 : 1) << length;
  }
  // The second round was the one refused, so its message is what remains: 46 characters padded to
  // the 80 columns of the row, with the rest of the screen blank.
  EXPECT_EQ(row(1), "Menu bar longer than screen!  Cannot function!" + std::string(34, ' '));
  for (int r = 2; r <= 25; ++r) ASSERT_EQ(row(r), std::string(80, ' ')) << r;
}

TEST_F(MenuBar, ShortcutKeys) {
  main_menus(false);
  term.key(keys::f(4));
  EXPECT_EQ(menu_read_key(), keys::f(4));  // not yet enabled: a plain key
  EXPECT_EQ(menu_check(2), 0);

  menu_enable_shortcuts();
  term.key(keys::f(4));
  EXPECT_EQ(menu_read_key(), menu_choice_pending);
  EXPECT_EQ(menu_check(2), -1);  // pending until taken
  EXPECT_EQ(menu_check(0), 1);
  EXPECT_EQ(menu_check(2), 0);
  // The item number outlives the taking of the choice, so it can be asked for after the menu
  // number.
  EXPECT_EQ(menu_check(1), 1);
  EXPECT_EQ(menu_check(0), 0);  // taken: nothing pending any more

  // All three keys are queued at once; each menu_read_key call uses up just one of them.
  script({keys::ctrl_x, keys::f(8), "x"});
  EXPECT_EQ(read_choice(), (Choice{1, 7}));
  EXPECT_EQ(read_choice(), (Choice{2, 3}));
  EXPECT_EQ(menu_read_key(), "x");

  menu_set_state(1, 1, menu_disabled);  // a disabled item's key is a plain key
  term.key(keys::f(4));
  EXPECT_EQ(menu_read_key(), keys::f(4));
  EXPECT_EQ(row(1, 1, 8), " File   ");  // no menu was drawn
  EXPECT_FALSE(term.starved());
}

TEST_F(MenuBar, KeyboardInteraction) {
  main_menus(false);  // short-cuts off: keys reach the pull-downs
  // Item 3, "Delete", stays disabled for all the cases below; some of them step onto it or press
  // its letter.
  menu_set_state(1, 3, menu_disabled);
  struct Case {
    const char* fault;
    std::vector<std::string> keys;
    Choice choice;
    // Counts the beeps of this row alone; the loop subtracts the terminal's earlier total.
    int beeps;
  };
  const std::string alt_f = keys::alt('f');
  // Two traces: four Downs from item 1 visit 2, 3, 4 and then 6, as item 5 is the separator. With
  // the disabled item, two Downs reach 3, Enter beeps and leaves the pull-down open, and one more
  // Down with Enter chooses 4. Left from File passes the disabled titles 7, 6 and 5 and stops at
  // 4.
  const Case cases[] = {
      {"F10, then Enter opens the first menu and chooses", {keys::f(10), keys::enter, keys::enter}, {1, 1}, 0},
      {"F10 then Down opens too", {keys::f(10), keys::down, keys::down, keys::enter}, {1, 2}, 0},
      {"F10 twice leaves the bar", {keys::f(10), keys::f(10)}, {0, 0}, 0},
      {"Esc leaves from a pull-down", {alt_f, keys::esc}, {0, 0}, 0},
      {"F10 closes the pull-down, the title stays",
       {alt_f, keys::f(10), keys::right, keys::enter, keys::enter},
       {2, 1},
       0},
      {"Alt and a letter open that menu", {keys::alt('t'), keys::enter}, {3, 1}, 0},
      {"an access letter in a pull-down chooses", {keys::alt('t'), "r"}, {3, 2}, 0},
      {"access letters compare in capitals", {keys::alt('s'), "m"}, {4, 2}, 0},
      {"a letter on the bar opens its menu", {keys::f(10), "t", "p"}, {3, 1}, 0},
      {"Alt and a letter in a pull-down open that menu, not an item",
       {alt_f, keys::alt('s'), keys::enter},
       {4, 1},
       0},
      {"a letter matching nothing is ignored", {alt_f, "z", "h"}, {1, 6}, 0},
      {"Down skips the separator", {alt_f, keys::down, keys::down, keys::down, keys::down, keys::enter}, {1, 6}, 0},
      {"Up wraps to the last item", {alt_f, keys::up, keys::enter}, {1, 7}, 0},
      {"Down wraps to the first item", {keys::alt('t'), keys::down, keys::down, keys::enter}, {3, 1}, 0},
      {"a disabled item can be selected, not chosen",
       {alt_f, keys::down, keys::down, keys::enter, keys::down, keys::enter},
       {1, 4},
       1},
      {"its access letter beeps", {alt_f, "d", keys::esc}, {0, 0}, 1},
      {"F5 in the File pull-down chooses Print", {alt_f, keys::f(5)}, {1, 4}, 0},
      {"Ctrl-X in the File pull-down chooses Exit", {alt_f, keys::ctrl_x}, {1, 7}, 0},
      {"F5 without a pull-down only beeps", {keys::f(10), keys::f(5), keys::esc}, {0, 0}, 1},
      {"F5 in a pull-down without it is ignored", {keys::alt('d'), keys::f(5), keys::esc}, {0, 0}, 0},
      {"Right opens the next pull-down in place", {alt_f, keys::right, keys::down, keys::enter}, {2, 2}, 0},
      {"Left wraps past the disabled titles", {alt_f, keys::left, keys::enter}, {4, 1}, 0},
      {"Right wraps back to File", {keys::alt('s'), keys::right, keys::enter}, {1, 1}, 0},
      {"Right on the bar selects without opening",
       {keys::f(10), keys::right, keys::right, keys::enter, keys::enter},
       {3, 1},
       0},
      {"Alt and an unknown letter is a plain key", {keys::alt('q')}, {0, 0}, 0},
  };
  for (const auto& c : cases) {
    // This has to be a copy, because platform::screen() refers to the live screen, which the menu
    // is about to change.
    platform::Screen before = platform::screen();
    int beeps = term.beeps();
    script(c.keys);
    EXPECT_EQ(read_choice(), c.choice) << c.fault;
    EXPECT_EQ(term.beeps() - beeps, c.beeps) << c.fault;
    // Leftover keys would mean that the menu closed too early, and they would spill into the next
    // row's script.
    EXPECT_EQ(term.pending(), 0u) << c.fault;
    EXPECT_EQ(screen_difference(before), "") << c.fault;
    // No window may stay open behind a closed menu, whichever way it was left.
    EXPECT_EQ(ui_current_window(), 0) << c.fault;
  }
  EXPECT_FALSE(term.starved());
}

TEST_F(MenuBar, PullDownDrawing) {
  main_menus(false);
  menu_set_state(1, 3, menu_disabled);
  // Esc closes the menu after Down has selected "Save", so the last recorded screen is the one
  // with that selection.
  script({keys::alt('f'), keys::down, keys::esc});
  read_choice();
  ASSERT_FALSE(shown.screens().empty());
  // The last screen shown: File open with Save selected.
  const platform::Screen& s = shown.screens().back();
  // The longest text, "Exit      Ctrl-X", has 16 characters; with one column for the mark and two
  // for the frame the box is 19 wide. Item n stands on row n + 2.
  const std::vector<std::string> expected = {
      "┌─────────────────┐",  // row 2
      "│ Load      F4    │", "│ Save      F2    │", "│ Delete          │", "│ Print     F5    │",
      "├─────────────────┤", "│ Help      F1    │", "│ Exit      Ctrl-X│",
      "└─────────────────┘",  // row 10
  };
  for (int r = 2; r <= 10; ++r) EXPECT_EQ(s.text(r, 1, 19), expected[r - 2]) << "row " << r;
  EXPECT_EQ(s.at(1, 2), (Cell{'F', sel_access, sel_back}));  // the open title
  // The highlight of the open title runs to its last column, 7, two past the end of "File".
  EXPECT_EQ(s.at(1, 7), (Cell{' ', text, sel_back}));
  EXPECT_EQ(s.at(3, 3), (Cell{'L', access, back}));
  EXPECT_EQ(s.at(3, 4), (Cell{'o', text, back}));
  EXPECT_EQ(s.at(4, 3), (Cell{'S', sel_access, sel_back}));
  // The selection bar covers the whole inner width, blanks after the text included.
  EXPECT_EQ(s.at(4, 18), (Cell{' ', sel_text, sel_back}));
  // Being disabled wins over the access colour, so the D is not set apart from the rest of its
  // item.
  EXPECT_EQ(s.at(5, 3), (Cell{'D', disabled, back}));
  EXPECT_EQ(s.at(9, 4), (Cell{'x', access, back}));  // access key 2 of "Exit"
  // The frame ends at column 19 and row 10, so the shadow shows in column 20 and on row 11.
  EXPECT_EQ(s.at(5, 20).fg, 8);                      // the shadow
  EXPECT_EQ(s.at(11, 3).fg, 8);

  // A marked item shows "»" before its text.
  shown.clear();
  // The box is 20 + 3 = 23 columns wide and starts one column left of the title, at 26 - 1 = 25.
  script({keys::alt('s'), keys::esc});
  read_choice();
  ASSERT_FALSE(shown.screens().empty());
  EXPECT_EQ(shown.screens().back().text(3, 25, 47), "│» Color Monitor      │");
  EXPECT_EQ(shown.screens().back().text(4, 25, 47), "│  Monochrome Monitor │");
  EXPECT_FALSE(term.starved());
}

TEST_F(MenuBar, APullDownNearTheRightEdgeMovesLeft) {
  for (int m = 1; m <= 4; ++m) menu_set_entry(m, 0, menu_enabled, std::string(15, static_cast<char>('A' + m)), 1);
  // Four titles take 15 + 2 columns each, so the fifth starts at 2 + 4 * 17 = 70. Placed like the
  // others, its box would run from column 69 to 91.
  menu_set_entry(5, 0, menu_enabled, "Z", 1);  // at column 70
  menu_set_entry(5, 1, menu_enabled, "0123456789ABCDEFGHIJ", 1);
  ASSERT_TRUE(menu_prepare());
  script({keys::alt('z'), keys::esc});
  read_choice();
  ASSERT_FALSE(shown.screens().empty());
  // 20 + 3 columns, ending at column 78 with the shadow in 79 and 80.
  EXPECT_EQ(shown.screens().back().text(2, 56, 78), "┌─────────────────────┐");
  EXPECT_EQ(shown.screens().back().at(3, 80).fg, 8);
}

TEST_F(MenuBar, Mouse) {
  main_menus(false);
  struct Click {
    int row, col;
  };
  struct Case {
    const char* fault;
    std::vector<Click> clicks;
    Choice choice;
    int beeps;
  };
  // With File open, row 4 is item 2, row 7 is the separator and column 19 is the right side of the
  // frame. Ignored clicks leave the pull-down open, which is why a further click on row 3 still
  // chooses item 1.
  const Case cases[] = {
      {"a title, then an item", {{1, 3}, {4, 5}}, {1, 2}, 0},
      {"another title, then its item", {{1, 3}, {1, 17}, {4, 20}}, {3, 2}, 0},
      {"a click beside the pull-down leaves", {{1, 3}, {15, 60}}, {0, 0}, 0},
      {"a click on the separator is ignored", {{1, 3}, {7, 5}, {3, 5}}, {1, 1}, 0},
      {"a click on the pull-down's frame is ignored", {{1, 3}, {2, 5}, {5, 19}, {3, 5}}, {1, 1}, 0},
      {"a disabled title does not open", {{1, 40}}, {0, 0}, 0},
      {"a click below the bar is no menu click", {{5, 5}}, {0, 0}, 0},
  };
  for (const auto& c : cases) {
    platform::Screen before = platform::screen();
    int beeps = term.beeps();
    for (const auto& k : c.clicks) term.click(k.row, k.col);
    // One read may end on a mouse release and yield {0, 0} although more clicks are queued, so
    // reading goes on until a choice turns up or nothing is left.
    Choice found = read_choice();
    while (found == Choice{0, 0} && term.pending()) found = read_choice();  // releases read as no key
    EXPECT_EQ(found, c.choice) << c.fault;
    EXPECT_EQ(term.beeps() - beeps, c.beeps) << c.fault;
    while (term.pending()) menu_read_key();
    EXPECT_EQ(screen_difference(before), "") << c.fault;
  }
  menu_set_state(1, 2, menu_disabled);
  term.click(1, 3);
  term.click(4, 5);
  // The click on the disabled item beeps and leaves the menu open, so Esc is needed to get out.
  term.key(keys::esc);
  EXPECT_EQ(read_choice(), (Choice{0, 0}));
  // This is the total for the whole test, so it also relies on none of the rows above having
  // beeped.
  EXPECT_EQ(term.beeps(), 1) << "a click on a disabled item";
  EXPECT_FALSE(term.starved());
}

TEST_F(MenuBar, ReadingAKeyWaitsForIt) {
  main_menus();
  // With nothing typed, menu_read_key waits (here the script runs dry)
  // rather than answering an empty key at once.
  menu_read_key();
  EXPECT_TRUE(term.starved());
}

TEST_F(MenuBar, AWindowThatIsNotModalReadsKeysThroughTheMenu) {
  main_menus();
  // The last of the four flags is false, which makes the window not modal, so its events pass
  // through the menu first.
  ui_open_window(1, 5, 10, 10, 40, 0, 7, 0, 7, 15, false, false, false, false, 1, "");
  script({keys::f(2), keys::tab});
  // F2 belongs to "Save", menu 1 item 2; the Tab behind it stays queued for the next wait.
  EXPECT_EQ(ui_wait_event(0, 0, field_none, 0), event_menu);
  EXPECT_EQ(menu_check(0), 1);
  EXPECT_EQ(menu_check(1), 2);
  EXPECT_EQ(ui_wait_event(0, 0, field_none, 0), event_tab);
  ui_close_window(1);
  // A modal window leaves the menu bar idle.
  ui_open_dialog_window(1, 5, 10, 10, 40);
  // Neither F2 nor F10 ends the wait here: both are passed over, and the Tab is the first key to
  // give an event.
  script({keys::f(2), keys::f(10), keys::tab});
  EXPECT_EQ(ui_wait_event(0, 0, field_none, 0), event_tab);
  EXPECT_EQ(menu_check(2), 0);
  EXPECT_FALSE(term.starved());
}

}  // namespace
}  // namespace qm590
