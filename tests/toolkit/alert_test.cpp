/*
 * Runs ui_alert on a scripted terminal and checks its answer, its picture and its refusals. Each
 * test queues keys or clicks on term first, because ui_alert takes its input before it returns.
 * The box is gone again by then, so the picture is read from the recorder, while the platform's
 * screen serves to show that nothing of the box is left. Coordinates are given for the interior;
 * the frame lies one cell outside it on each side.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/headless_fixture.h"
#include "support/screen_recorder.h"
#include "toolkit/general.h"
#include "toolkit/window.h"

namespace qm590 {
namespace {

class Alert : public testing::HeadlessTest {
 protected:
  testing::ScreenRecorder shown{term};
};

TEST_F(Alert, Answers) {
  struct Input {
    std::string key;  // empty: a click at row 15, col
    int col = 0;
  };
  struct Case {
    const char* fault;
    std::string b1, b2, b3;
    std::vector<Input> inputs;
    // The number of the answering button, counted from 1, or 0 when Esc finds no Cancel.
    int answer;
  };
  // The box is rows 9..15, columns 21..60; buttons on screen row 15.
  const Case cases[] = {
      {"Esc answers Cancel", "OK", "Cancel", "", {{keys::esc}}, 2},
      {"Enter answers the highlighted button", "OK", "Cancel", "", {{keys::enter}}, 1},
      {"Esc without Cancel answers 0", "OK", "", "", {{keys::esc}}, 0},
      {"an empty b1 gives OK alone", "", "Cancel", "", {{keys::esc}}, 0},
      {"an empty b2 drops b3", "OK", "", "Cancel", {{keys::esc}}, 0},
      {"Cancel is found in any case, the last one", "Cancel", "No", "cAnCeL", {{keys::esc}}, 3},
      {"Tab moves the highlight", "OK", "Cancel", "", {{keys::tab}, {keys::enter}}, 2},
      {"Tab wraps to the first", "OK", "Cancel", "", {{keys::tab}, {keys::tab}, {keys::space}}, 1},
      {"Shift+Tab wraps to the last", "Yes", "No", "Cancel", {{keys::shift_tab}, {keys::enter}}, 3},
      {"Shift+Tab steps back",
       "Yes",
       "No",
       "Cancel",
       {{keys::tab}, {keys::tab}, {keys::shift_tab}, {keys::enter}},
       2},
      {"other events are ignored", "OK", "Cancel", "", {{keys::up}, {"x"}, {keys::f(4)}, {keys::enter}}, 1},
      {"a click on a button", "OK", "Cancel", "", {{"", 45}}, 2},
      {"a click beside the buttons is ignored", "OK", "Cancel", "", {{"", 40}, {keys::enter}}, 1},
  };
  for (const auto& c : cases) {
    ui_init();
    // Taken after ui_init and before the alert, so an empty difference shows that the alert put
    // back the cells it covered.
    platform::Screen before = platform::screen();
    for (const auto& in : c.inputs) {
      // Column 45 falls within < Cancel >, which spans 43..52, while 40 lies in the gap after < OK
      // > at 29..34.
      if (in.key.empty()) term.click(15, in.col);
      else term.key(in.key);
    }
    EXPECT_EQ(ui_alert(4, "Message|", 9, 21, 15, 60, c.b1, c.b2, c.b3), c.answer) << c.fault;
    EXPECT_EQ(screen_difference(before), "") << c.fault;
    EXPECT_EQ(ui_current_window(), 0) << c.fault;
  }
  EXPECT_FALSE(term.starved());
}

TEST_F(Alert, FourLinesOverTheSeparatorAndTheButtons) {
  term.key(keys::enter);
  ui_alert(4, "One|Two|Three|Four", 9, 21, 15, 60, "OK", "Cancel", "");
  ASSERT_FALSE(shown.screens().empty());
  const std::vector<std::string> expected = {
      "┌────────────────────────────────────────┐",  // row 8
      "│                  One                   │", "│                  Two                   │",
      "│                 Three                  │", "│                  Four                  │",
      "│                                        │",
      "├────────────────────────────────────────┤",  // interior row 6
      "│        < OK >        < Cancel >        │",  // interior row 7
      "└────────────────────────────────────────┘",
  };
  // The frame adds one cell around the box, so rows 8..16 and columns 20..61 are read; row 14, for
  // example, is expected[6], the separator.
  for (int r = 8; r <= 16; ++r) EXPECT_EQ(shown.row(r, 20, 61), expected[r - 8]) << "row " << r;
  EXPECT_EQ(shown.cell(15, 29).fg, 15);  // the first button opens highlighted
  EXPECT_EQ(shown.cell(15, 43).fg, 0);
  EXPECT_FALSE(term.starved());
}

TEST_F(Alert, ButtonColumnsAndLeftAlignedLines) {
  struct Case {
    std::string b1, b2, b3;
    std::string buttons;  // interior row 7, 40 columns
  };
  // The columns the buttons leave are shared out equally, with the remainder at the right: three
  // buttons take 7 + 6 + 10 = 23 of 40, and the 17 left make four gaps of 4 and one column over.
  const Case cases[] = {
      {"OK", "", "", "                 < OK >                 "},
      {"OK", "Cancel", "", "        < OK >        < Cancel >        "},
      {"Yes", "No", "Cancel", "    < Yes >    < No >    < Cancel >     "},
  };
  for (const auto& c : cases) {
    // Empties the recorder, so that the screen of the case before cannot satisfy the checks below.
    shown.clear();
    term.key(keys::enter);
    ui_alert(1, "Left|", 9, 21, 15, 60, c.b1, c.b2, c.b3);
    ASSERT_FALSE(shown.screens().empty());
    EXPECT_EQ(shown.row(15, 21, 60), c.buttons);
    EXPECT_EQ(shown.row(9, 21, 25), "Left ");
  }
  EXPECT_FALSE(term.starved());
}

TEST_F(Alert, RefusalsShowNothing) {
  // In the last four cases the numbers themselves are on the screen, but the frame would fall on
  // row 1, row 26, column 0 or column 81.
  struct Case {
    const char* fault;
    int row1, col1, row2, col2;
  };
  // OK and Cancel need a width of 3 + 9 + 13 = 25.
  const Case cases[] = {
      {"row1 1", 1, 21, 15, 60},
      {"row2 26", 9, 21, 26, 60},
      {"col1 0", 9, 0, 15, 60},
      {"col2 81", 9, 21, 15, 81},
      {"width 24", 9, 21, 15, 44},
      {"height 2", 9, 21, 10, 60},
      {"row1 2 holds no window", 2, 21, 8, 60},
      {"row2 25 holds no window", 9, 21, 25, 60},
      {"col1 1 holds no window", 9, 1, 15, 60},
      {"col2 80 holds no window", 9, 21, 15, 80},
  };
  for (const auto& c : cases) {
    platform::Screen before = platform::screen();
    EXPECT_EQ(ui_alert(4, "Text", c.row1, c.col1, c.row2, c.col2, "OK", "Cancel", ""), 0) << c.fault;
    EXPECT_EQ(screen_difference(before), "") << c.fault;
    EXPECT_EQ(ui_free_window(), 1) << c.fault;
  }
  // Takes up all the handles, so the next alert is refused for want of a window although its box
  // would fit.
  for (int h = 1; h <= max_windows; ++h) ui_open_dialog_window(h, 5, 5, 6, 6);
  platform::Screen before = platform::screen();
  EXPECT_EQ(ui_alert(4, "Text", 9, 21, 15, 60, "OK", "Cancel", ""), 0) << "no free window";
  EXPECT_EQ(screen_difference(before), "");
  EXPECT_TRUE(shown.screens().empty());

  // The narrowest box that fits.
  term.key(keys::esc);
  EXPECT_EQ(ui_alert(4, "Text", 9, 21, 11, 45, "OK", "Cancel", ""), 0) << "still ten windows";
  ui_init();
  term.key(keys::esc);
  // Rows 9..11 and columns 21..45 give a height of 3 and a width of exactly 25; Esc answers 2
  // because Cancel is the second button.
  EXPECT_EQ(ui_alert(4, "Text", 9, 21, 11, 45, "OK", "Cancel", ""), 2);
  EXPECT_FALSE(term.starved());
}

}  // namespace
}  // namespace qm590
