/*
 * Plays prepared keys and clicks into ui_list_box and checks the entry number it answers, 0
 * standing for cancel, along with the screens it drew. The input has to be queued on the fixture's
 * terminal first, because the call reads it in its own loop and returns only with an answer. The
 * box puts the old screen back before it returns, so its drawing is read afterwards from the
 * recorder and not from the live screen. The starved() checks prove that the queued input was
 * enough to end the calls.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/headless_fixture.h"
#include "support/screen_recorder.h"
#include "toolkit/general.h"
#include "toolkit/window.h"

namespace qm590 {
namespace {

using platform::Cell;

class ListBox : public testing::HeadlessTest {
 protected:
  testing::ScreenRecorder shown{term};
  const std::vector<std::string> three = {"ALPHA.DAT", "BRAVO.DAT", "CHARLIE.DAT"};

  // The number is padded to three digits, so up to 999 each name has 11 characters and fills
  // columns 33 to 43 exactly when compared on screen.
  static std::vector<std::string> numbered(int count) {
    std::vector<std::string> items;
    for (int i = 1; i <= count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "FILE%03d.DAT", i);
      items.emplace_back(name);
    }
    return items;
  }
  // From entry 1, twelve steps lead to entry 13, one more than the twelve visible rows hold, which
  // forces a scroll by a single row.
  static std::vector<std::string> twelve_downs_and_enter() {
    std::vector<std::string> downs(12, keys::down);
    downs.push_back(keys::enter);
    return downs;
  }
  void script(const std::vector<std::string>& keys) {
    for (const auto& k : keys) term.key(k);
  }
};

// Width 10 is laid out as 14: the window is columns 26..54, rows 4..20.
TEST_F(ListBox, LayoutAtTheNarrowestWidth) {
  term.key(keys::enter);
  platform::Screen before = platform::screen();
  // Enter with nothing moved takes entry 1, the one that is current at the start.
  EXPECT_EQ(ui_list_box(three, 3, 10), 1);
  EXPECT_EQ(screen_difference(before), "");
  const std::vector<std::string> expected = {
      "┌─────────────────────────────┐",  // screen row 3
      "│     ┌─────────────────┐     │", "│     │ ALPHA.DAT       ↑     │",
      "│     │ BRAVO.DAT       █     │", "│     │ CHARLIE.DAT     ░     │",
  };
  for (int r = 3; r <= 7; ++r) EXPECT_EQ(shown.row(r, 25, 55), expected[r - 3]) << "row " << r;
  // Three entries fill rows 5 to 7 of the twelve list rows 5 to 16; the others stay blank beside
  // the scroll bar, whose last row holds the down arrow.
  for (int r = 8; r <= 15; ++r) EXPECT_EQ(shown.row(r, 25, 55), "│     │                 ░     │") << r;
  EXPECT_EQ(shown.row(16, 25, 55), "│     │                 ↓     │");
  EXPECT_EQ(shown.row(17, 25, 55), "│     └─────────────────┘     │");
  EXPECT_EQ(shown.row(18, 25, 55), "│                             │");
  EXPECT_EQ(shown.row(19, 25, 55), "│     < OK >   < Cancel >     │");
  EXPECT_EQ(shown.row(21, 25, 55), "└─────────────────────────────┘");
  // The current entry is drawn 7 on 0 across width + 1 = 15 columns.
  EXPECT_EQ(shown.cell(5, 33), (Cell{'A', 7, 0}));
  // 33 + 15 - 1 = 47 is the last highlighted column; column 48 is back to 0 on 7.
  EXPECT_EQ(shown.cell(5, 47), (Cell{' ', 7, 0}));
  EXPECT_EQ(shown.cell(5, 48), (Cell{' ', 0, 7}));
  EXPECT_EQ(shown.cell(6, 33), (Cell{'B', 0, 7}));
  EXPECT_EQ(shown.cell(19, 31).fg, 15);  // OK is highlighted while the list has the focus
  EXPECT_FALSE(term.starved());
}

TEST_F(ListBox, WidthIsLimitedTo55AndEntriesAreCut) {
  term.key(keys::enter);
  // Limited to 55, the width leaves room for 55 + 1 = 56 characters in columns 13 to 68, so 14 of
  // the 70 are dropped and column 69 stays blank.
  const std::vector<std::string> items = {std::string(70, 'X')};
  ui_list_box(items, 1, 60);
  // c = 40 - 69 \ 2 = 6: the frame runs from column 5 to column 76.
  EXPECT_EQ(shown.row(3, 5, 5), "┌");
  EXPECT_EQ(shown.row(3, 76, 76), "┐");
  EXPECT_EQ(shown.row(5, 13, 69), std::string(56, 'X') + " ");
}

TEST_F(ListBox, Keys) {
  struct Case {
    // Names the rule the row checks; it is printed when an expectation fails.
    const char* fault;
    int count;
    std::vector<std::string> keys;
    int answer;
    std::string first_visible;  // "" when not checked
  };
  // A page is twelve entries, the height of the view, and moves the view as well: End in 130 shows
  // 119 to 130, and Page Up from there gives entry 130 - 12 = 118 with 119 - 12 = 107 on top. Tab
  // goes round list, OK and Cancel; Shift+Tab goes the other way.
  const Case cases[] = {
      {"Down reaches the last entry and stays", 3, {keys::down, keys::down, keys::down, keys::enter}, 3, ""},
      {"Up stays on the first", 3, {keys::up, keys::left, keys::enter}, 1, ""},
      {"Right and Left step too", 3, {keys::right, keys::right, keys::left, keys::space}, 2, ""},
      {"Page Down moves twelve, with the view", 130, {keys::page_down, keys::enter}, 13, "FILE013.DAT"},
      {"Page Down twice", 130, {keys::page_down, keys::page_down, keys::enter}, 25, "FILE025.DAT"},
      {"End shows the last twelve", 130, {keys::end, keys::enter}, 130, "FILE119.DAT"},
      {"Page Up from the end", 130, {keys::end, keys::page_up, keys::enter}, 118, "FILE107.DAT"},
      {"Page Down stops at the last", 130, {keys::end, keys::page_down, keys::enter}, 130, "FILE119.DAT"},
      {"Page Up stops at the first", 130, {keys::down, keys::page_up, keys::enter}, 1, "FILE001.DAT"},
      {"Home", 130, {keys::end, keys::home, keys::enter}, 1, "FILE001.DAT"},
      {"Down past the view scrolls by one", 130, twelve_downs_and_enter(), 13, "FILE002.DAT"},
      {"Esc cancels", 130, {keys::down, keys::esc}, 0, ""},
      {"Tab to OK, Enter chooses", 3, {keys::down, keys::tab, keys::enter}, 2, ""},
      {"Tab twice to Cancel", 3, {keys::down, keys::tab, keys::tab, keys::enter}, 0, ""},
      {"Tab three times is the list again", 3, {keys::tab, keys::tab, keys::tab, keys::down, keys::enter}, 2, ""},
      {"Shift+Tab goes to Cancel", 3, {keys::shift_tab, keys::space}, 0, ""},
      {"Shift+Tab twice to OK", 3, {keys::down, keys::shift_tab, keys::shift_tab, keys::enter}, 2, ""},
      {"Down does nothing with a button focused", 3, {keys::tab, keys::down, keys::enter}, 1, ""},
  };
  for (const auto& c : cases) {
    // Without this, first_visible could be compared with a screen left over from an earlier row.
    shown.clear();
    script(c.keys);
    // The vector holds 130 names even when count is 3, so those rows also show that count, not the
    // vector's size, ends the list.
    EXPECT_EQ(ui_list_box(numbered(130), c.count, 14), c.answer) << c.fault;
    if (!c.first_visible.empty()) {
      ASSERT_FALSE(shown.screens().empty());
      EXPECT_EQ(shown.row(5, 33, 43), c.first_visible) << c.fault;
    }
  }
  EXPECT_FALSE(term.starved());
}

TEST_F(ListBox, TheFocusedButtonIsHighlighted) {
  // The second Tab moves the focus on to Cancel and Enter there ends the call, so the last drawing
  // has Cancel focused.
  script({keys::tab, keys::tab, keys::enter});
  ui_list_box(three, 3, 14);
  EXPECT_EQ(shown.cell(19, 31).fg, 0);   // OK
  EXPECT_EQ(shown.cell(19, 40).fg, 15);  // Cancel
}

TEST_F(ListBox, Clicks) {
  struct Click {
    int row, col;
  };
  struct Case {
    const char* fault;
    std::vector<Click> clicks;
    std::string then;  // a key after the clicks, "" for none
    int answer;
  };
  // Entries on screen rows 5..16 from column 33; OK at row 19, 31..36;
  // Cancel at 40..49; the scroll bar in column 49.
  const Case cases[] = {
      {"a click on an entry makes it current", {{7, 35}}, keys::enter, 3},
      {"a click below the last entry is ignored", {{9, 35}}, keys::enter, 1},
      {"a click on OK answers the current entry", {{6, 40}, {19, 33}}, "", 2},
      {"a click on Cancel answers 0", {{6, 40}, {19, 45}}, "", 0},
      {"the down arrow of the scroll bar", {{16, 49}, {16, 49}}, keys::enter, 3},
      {"the up arrow of the scroll bar", {{16, 49}, {5, 49}}, keys::enter, 1},
  };
  for (const auto& c : cases) {
    // Row 7 is the third entry and row 9 lies under the last one. Each click on the down arrow
    // advances one entry, so two go from 1 to 3, and one down followed by one up is back at 1.
    for (const auto& k : c.clicks) term.click(k.row, k.col);
    if (!c.then.empty()) term.key(c.then);
    EXPECT_EQ(ui_list_box(three, 3, 14), c.answer) << c.fault;
    while (term.pending()) ui_inkey();  // the release of a closing click
  }
  EXPECT_FALSE(term.starved());
}

TEST_F(ListBox, ScrollBarTrackPagesThroughTheList) {
  // Thumb at the top of the track (row 6): a click lower down pages on.
  term.click(14, 49);
  // One click in the track moves a page, 1 + 12 = 13, which Enter then confirms.
  term.key(keys::enter);
  EXPECT_EQ(ui_list_box(numbered(130), 130, 14), 13);
  EXPECT_FALSE(term.starved());
}

}  // namespace
}  // namespace qm590
