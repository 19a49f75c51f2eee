/*
 * Opens, prints into and closes text windows, then compares the character screen cell by cell with
 * what it should hold. Most checks start from a known screen, copy it, act, and look for
 * differences, which shows that a window gives back what its frame and shadow covered. Windows are
 * addressed by handles from 1, with 0 meaning none, and the last one opened is current. Since the
 * window state is shared by all calls, tests with several cases reset it with ui_init or reopen
 * the same handle.
 */
#include "toolkit/window.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "support/headless_fixture.h"
#include "toolkit/mouse.h"

namespace qm590 {
namespace {

using platform::Cell;
using platform::Screen;

class Windows : public testing::HeadlessTest {
 protected:
  // Every cell different from its neighbours in character and colours, so a
  // cell put back in the wrong place or with the wrong colour shows; no cell
  // is in the shadow's colours (its background is never 0).
  static void fill_pattern() {
    // One row down moves the letter on by 7 and one column right by 1, so a shift of a single cell
    // in either direction is noticed.
    for (int r = 1; r <= platform::screen_rows; ++r)
      for (int c = 1; c <= platform::screen_cols; ++c)
        platform::screen().at(r, c) = {static_cast<uint8_t>('a' + (r * 7 + c) % 26),
                                       static_cast<uint8_t>((r + c) % 16), static_cast<uint8_t>(1 + r % 7)};
  }
  // The text is 1 on 3 and the frame 4 on 2, so a mix-up of the two pairs would show. The final
  // true among the flags makes the window modal.
  static void open(int handle, int r1, int c1, int r2, int c2, int border = 1) {
    ui_open_window(handle, r1, c1, r2, c2, 1, 3, 4, 2, 15, false, false, false, true, border, "");
  }
};

// Corners of the interior, inclusive and counted from 1; the frame lies one cell outside them on
// every side.
struct Rect {
  int r1, c1, r2, c2;
};

TEST_F(Windows, ClosingInStackOrderRestoresEveryCell) {
  const std::vector<std::vector<Rect>> cases = {
      {{5, 10, 10, 40}},
      // The second overlaps the first's frame and shadow.
      {{5, 10, 10, 40}, {8, 30, 15, 60}},
      // Ten windows, overlapping, down to the screen's edges.
      {{3, 2, 24, 79},
       {4, 3, 20, 70},
       {5, 5, 12, 78},
       {6, 40, 24, 60},
       {3, 2, 4, 5},
       {10, 10, 11, 77},
       {12, 20, 23, 30},
       {7, 7, 9, 9},
       {15, 50, 22, 79},
       {3, 70, 24, 78}},
  };
  for (const auto& rects : cases) {
    // Drops the windows of the previous case, so handles start from 1 again on an empty stack.
    ui_init();
    fill_pattern();
    std::vector<Screen> before;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      // before[i] is the screen just ahead of window i + 1, with the shadow of window i still on
      // it, so closing has to bring that shadow back too.
      before.push_back(platform::screen());
      const Rect& r = rects[i];
      open(static_cast<int>(i) + 1, r.r1, r.c1, r.r2, r.c2);
      ASSERT_EQ(ui_current_window(), static_cast<int>(i) + 1);
    }
    // The test comes before the decrement, so the body sees size - 1 down to 0 and the unsigned
    // index never drops below zero inside it.
    for (std::size_t i = rects.size(); i-- > 0;) {
      ui_close_window(static_cast<int>(i) + 1);
      EXPECT_EQ(screen_difference(before[i]), "") << rects.size() << " windows, closing " << i + 1;
      EXPECT_EQ(ui_current_window(), static_cast<int>(i));
    }
  }
}

TEST_F(Windows, FrameTemplatesTitleAndFlags) {
  // The title loses its trailing blanks and is centred in the 11 inner columns: (11 - 2) / 2 = 4
  // line characters come before "AB" and 5 after it.
  ui_open_window(1, 5, 10, 6, 20, 0, 7, 1, 3, 15, false, false, false, false, 1, "AB   ");
  EXPECT_EQ(row(4, 9, 21), "┌────AB─────┐");
  EXPECT_EQ(row(5, 9, 21), "│           │");
  EXPECT_EQ(row(7, 9, 21), "└───────────┘");
  EXPECT_EQ(cell(5, 12), (Cell{' ', 1, 3}));  // the interior is filled in the frame colours
  EXPECT_EQ(cell(4, 14), (Cell{'A', 1, 3}));
  ui_close_window(1);

  // Movable, closable and sizable together replace three cells of the frame: the first two of the
  // top line and the lower right corner.
  ui_open_window(1, 5, 10, 6, 20, 0, 7, 0, 7, 15, true, true, true, false, 2, "");
  EXPECT_EQ(row(4, 9, 21), "=░══════════╗");
  EXPECT_EQ(row(6, 9, 21), "║           ║");
  EXPECT_EQ(row(7, 9, 21), "╚═══════════+");
  ui_close_window(1);

  // Border 0 still occupies the frame's cells, but fills them with blanks.
  ui_open_window(1, 5, 10, 6, 20, 0, 7, 0, 7, 15, false, false, false, false, 0, "");
  EXPECT_EQ(row(4, 9, 21), std::string(13, ' '));
}

TEST_F(Windows, KindFromTheFlags) {
  struct Case {
    bool movable, closable, sizable, modal;
    int border, kind;
  };
  // The values follow 8 * border, plus 1 for movable, 2 for closable and 4 for sizable, and turn
  // negative for a modal window: the last row is -(16 + 1 + 2 + 4) = -23. Border 0 gives 99 in
  // place of the sum.
  const Case cases[] = {
      {false, false, false, false, 0, 99}, {false, false, false, true, 0, -99}, {false, false, false, true, 1, -8},
      {true, false, false, false, 1, 9},   {false, true, false, false, 2, 18},  {true, true, true, true, 2, -23},
  };
  for (const auto& c : cases) {
    ui_open_window(2, 5, 5, 8, 30, 0, 7, 0, 7, 15, c.movable, c.closable, c.sizable, c.modal, c.border, "");
    ASSERT_NE(ui_window(2), nullptr);
    EXPECT_EQ(ui_window(2)->kind, c.kind) << c.movable << c.closable << c.sizable << c.modal << c.border;
  }
}

TEST_F(Windows, OutsideTheAllowedRectangleIsRefused) {
  // Each rectangle breaks one limit by a single cell. The interior may use rows 3 to 24 and
  // columns 2 to 79, so that the frame stays within rows 2 to 25 and columns 1 to 80.
  const Rect cases[] = {{2, 5, 10, 20}, {5, 1, 10, 20}, {5, 5, 25, 20}, {5, 5, 10, 80}};
  for (const auto& r : cases) {
    Screen before = platform::screen();
    open(1, r.r1, r.c1, r.r2, r.c2);
    // A refused window takes no handle and draws nothing, which the unchanged screen confirms.
    EXPECT_EQ(ui_current_window(), 0) << r.r1 << "," << r.c1 << "," << r.r2 << "," << r.c2;
    EXPECT_EQ(screen_difference(before), "");
  }
  // Swapped corners open the same window.
  open(1, 10, 20, 5, 5);
  ASSERT_NE(ui_window(1), nullptr);
  EXPECT_EQ(ui_window(1)->row1, 5);
  EXPECT_EQ(ui_window(1)->col2, 20);
}

TEST_F(Windows, FreeHandlesAndReopening) {
  for (int h = 1; h <= max_windows; ++h) {
    // The lowest free handle is offered, and 0 once all are in use.
    EXPECT_EQ(ui_free_window(), h);
    open(h, 5, 5, 10, 10);
  }
  EXPECT_EQ(ui_free_window(), 0);
  // Window 3 is closed from inside the stack, so its handle is free again while 10 stays current.
  ui_close_window(3);
  EXPECT_EQ(ui_free_window(), 3);
  EXPECT_EQ(ui_current_window(), 10);

  ui_init();
  fill_pattern();
  Screen before = platform::screen();
  open(4, 5, 5, 10, 10);
  open(4, 12, 30, 14, 40);  // the same handle: the first window goes first
  ui_close_window(4);
  EXPECT_EQ(screen_difference(before), "");
  EXPECT_EQ(ui_current_window(), 0);
  ui_close_window(4);  // not open: nothing happens
  EXPECT_EQ(screen_difference(before), "");
}

// The cells whose colours the shadow changes, written out by hand per case.
struct ShadowCase {
  Rect window;
  std::vector<std::pair<int, int>> shadow;
};

// All cells of a rectangle as (row, column) pairs, both corners included.
std::vector<std::pair<int, int>> cells(int r1, int c1, int r2, int c2) {
  std::vector<std::pair<int, int>> out;
  for (int r = r1; r <= r2; ++r)
    for (int c = c1; c <= c2; ++c) out.emplace_back(r, c);
  return out;
}

// Takes a by value, so the caller's list stays as it was while b is appended to the copy.
std::vector<std::pair<int, int>> join(std::vector<std::pair<int, int>> a,
                                      const std::vector<std::pair<int, int>>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(Windows, ShadowAtTheScreenEdges) {
  // In the first case the frame covers rows 4 to 9 and columns 9 to 21. The right shadow takes
  // columns 22 and 23 from row 5 on, and the bottom one takes row 10 from column 9 + 2 = 11 to 23.
  const ShadowCase cases[] = {
      // Two columns right from the second frame row, the row below shifted by two.
      {{5, 10, 8, 20}, join(cells(5, 22, 9, 23), cells(10, 11, 10, 23))},
      // col2 78: one column, in column 80.
      {{5, 70, 8, 78}, join(cells(5, 80, 9, 80), cells(10, 71, 10, 80))},
      // col2 79: no right shadow; the bottom one runs to column 80.
      {{5, 70, 8, 79}, cells(10, 71, 10, 80)},
      // row2 23: the bottom shadow on the last screen row.
      {{19, 10, 23, 20}, join(cells(19, 22, 24, 23), cells(25, 11, 25, 23))},
      // row2 24: no bottom shadow.
      {{20, 10, 24, 20}, cells(20, 22, 25, 23)},
  };
  for (const auto& c : cases) {
    ui_init();
    fill_pattern();
    Screen before = platform::screen();
    open(1, c.window.r1, c.window.c1, c.window.r2, c.window.c2);
    // Sets make the comparison independent of the order in which the cells were listed or found.
    std::set<std::pair<int, int>> expected(c.shadow.begin(), c.shadow.end());
    std::set<std::pair<int, int>> found;
    for (int r = 1; r <= platform::screen_rows; ++r)
      for (int col = 1; col <= platform::screen_cols; ++col) {
        // Frame and interior are expected to change and are left out; whatever else differs has to
        // be shadow.
        bool in_frame = r >= c.window.r1 - 1 && r <= c.window.r2 + 1 && col >= c.window.c1 - 1 &&
                        col <= c.window.c2 + 1;
        if (in_frame || before.at(r, col) == cell(r, col)) continue;
        found.insert({r, col});
        // The shadow recolours a cell to 8 on 0 and keeps its character, so the text underneath
        // stays readable.
        EXPECT_EQ(cell(r, col), (Cell{before.at(r, col).ch, 8, 0})) << r << "," << col;
      }
    EXPECT_EQ(found, expected) << "window " << c.window.r1 << "," << c.window.c1 << "," << c.window.r2 << ","
                               << c.window.c2;
  }
}

TEST_F(Windows, OnlyTheCurrentWindowHasAShadow) {
  fill_pattern();
  Screen before = platform::screen();
  open(1, 5, 10, 8, 20);
  Screen with_shadow = platform::screen();
  // Makes sure that there was a shadow at all; otherwise the checks for its removal would pass
  // without meaning anything.
  ASSERT_EQ(cell(6, 22).fg, 8);
  open(2, 15, 40, 18, 60);  // clear of the first window and its shadow
  // Once the second window is current, the cells of the first one's right and bottom shadow have
  // their old colours back, and closing the second draws that shadow again.
  EXPECT_EQ(cell(6, 22), before.at(6, 22));
  EXPECT_EQ(cell(10, 15), before.at(10, 15));
  ui_close_window(2);
  EXPECT_EQ(screen_difference(with_shadow), "");
}

class Printing : public Windows {
 protected:
  // A window of three rows by ten columns, interior at rows 5..7, columns 11..20.
  void SetUp() override { ui_open_window(1, 5, 11, 7, 20, 1, 7, 0, 7, 15, false, false, false, true, 1, ""); }
  static std::vector<std::string> interior() { return {row(5, 11, 20), row(6, 11, 20), row(7, 11, 20)}; }
};

TEST_F(Printing, EveryModeAndTheCursorAfterwards) {
  // The size of mode picks the layout: 1 cuts at the edge, 2 wraps by characters, 3 wraps by words
  // and 4 centres. A positive mode ends at column 1 of the next row, a negative one right behind
  // the text.
  struct Print {
    int mode;
    std::string text;
  };
  // Positions and cursor count from 1 inside the interior, not on the screen.
  struct Case {
    const char* fault;
    int row, col;
    std::vector<Print> prints;
    std::vector<std::string> rows;
    int cursor_row, cursor_col;
  };
  // By words, "ONE TWO THREE" would need 13 columns, so the break comes after "TWO", while "THREE
  // FOUR" fits its row of 10 exactly. Centred, "ABCD" gets (10 - 4) / 2 = 3 blanks and leaves the
  // cursor at 3 + 4 + 1 = 8. A positive mode on row 3 scrolls at once, since its cursor has to
  // move on to a new row.
  const Case cases[] = {
      {"cut at the right edge", 1, 1, {{1, "HELLO WORLD!"}}, {"HELLO WORL", "", ""}, 2, 1},
      {"printed from the cursor", 2, 4, {{1, "AB"}}, {"", "   AB", ""}, 3, 1},
      {"negative mode leaves the cursor behind", 1, 1, {{-1, "AB"}, {-1, "CD"}}, {"ABCD", "", ""}, 1, 5},
      {"wrap by characters", 1, 1, {{2, "ABCDEFGHIJKLM"}}, {"ABCDEFGHIJ", "KLM", ""}, 3, 1},
      {"an exact fit does not wrap twice", 1, 1, {{2, "ABCDEFGHIJ"}}, {"ABCDEFGHIJ", "", ""}, 2, 1},
      {"wrap by words", 1, 1, {{3, "ONE TWO THREE FOUR"}}, {"ONE TWO", "THREE FOUR", ""}, 3, 1},
      {"a word wider than the row breaks", 1, 1, {{-3, "AB CDEFGHIJKLMN"}}, {"AB", "CDEFGHIJKL", "MN"}, 3, 3},
      {"centred", 1, 1, {{4, "ABC"}}, {"   ABC", "", ""}, 2, 1},
      {"centred, cursor behind", 2, 9, {{-4, "ABCD"}}, {"", "   ABCD", ""}, 2, 8},
      {"centred, too long: cut", 1, 1, {{4, "ABCDEFGHIJKL"}}, {"ABCDEFGHIJ", "", ""}, 2, 1},
      {"the last row scrolls", 1, 1, {{1, "1"}, {1, "2"}, {1, "3"}}, {"2", "3", ""}, 3, 1},
      {"wrapping below the last row scrolls", 3, 1, {{-2, "ABCDEFGHIJKL"}}, {"", "ABCDEFGHIJ", "KL"}, 3, 3},
  };
  for (const auto& c : cases) {
    SetUp();  // a fresh window in place of the last one
    ui_locate(c.row, c.col);
    for (const auto& p : c.prints) ui_print(p.mode, p.text);
    std::vector<std::string> expected;
    // Rows are listed without trailing blanks and padded here. The subtraction is unsigned, so a
    // listed row must not be longer than ten characters.
    for (const auto& r : c.rows) expected.push_back(r + std::string(10 - r.size(), ' '));
    EXPECT_EQ(interior(), expected) << c.fault;
    EXPECT_EQ(ui_window(1)->cursor_row, c.cursor_row) << c.fault;
    EXPECT_EQ(ui_window(1)->cursor_col, c.cursor_col) << c.fault;
  }
}

TEST_F(Printing, TextColoursAndTheTopFrameLine) {
  ui_set_text_colours(7, 0);
  // Row 0 is the top frame line, and column 2 is screen column 12, because the interior starts at
  // 11.
  ui_locate(0, 2);
  ui_print(-1, " T ");
  EXPECT_EQ(row(4, 10, 21), "┌─ T ──────┐");
  EXPECT_EQ(cell(4, 12), (Cell{' ', 7, 0}));
  EXPECT_EQ(cell(4, 13), (Cell{'T', 7, 0}));
  ui_locate(1, 1);
  ui_print(1, "X");
  EXPECT_EQ(cell(5, 11), (Cell{'X', 7, 0}));
  EXPECT_EQ(cell(5, 12), (Cell{' ', 0, 7}));  // the fill keeps the frame colours
}

TEST_F(Windows, SeparatorAndBox) {
  ui_open_window(1, 5, 11, 9, 20, 0, 7, 1, 7, 15, false, false, false, true, 1, "");
  // Window row 2 is screen row 5 + 2 - 1 = 6. The line also replaces both side cells of the frame
  // with joining pieces.
  ui_separator(2);
  EXPECT_EQ(row(6, 10, 21), "├──────────┤");
  // A cell holds the one-byte character code, here 0xC4, which row() gives back as "─"; the
  // separator uses the frame's colours.
  EXPECT_EQ(cell(6, 15), (Cell{0xC4, 1, 7}));
  // The corners count inside the window: rows 3 to 5 and columns 2 to 5 are screen rows 7 to 9 and
  // columns 12 to 15.
  ui_box(3, 2, 5, 5);
  EXPECT_EQ(row(7, 11, 16), " ┌──┐ ");
  EXPECT_EQ(row(8, 11, 16), " │  │ ");
  EXPECT_EQ(row(9, 11, 16), " └──┘ ");
  ui_open_window(2, 12, 11, 14, 20, 0, 7, 0, 7, 15, false, false, false, true, 2, "");
  // The joining pieces follow the border style of the current window, which is double here.
  ui_separator(1);
  EXPECT_EQ(row(12, 10, 21), "╠══════════╣");
}

TEST_F(Windows, ScreenWritesOutsideWindows) {
  ui_clear_screen(15, 1);
  EXPECT_EQ(cell(25, 80), (Cell{' ', 15, 1}));
  // A, B and C take columns 78 to 80; the D is dropped and does not run on into row 2.
  ui_put_text(1, 78, "ABCD", 0, 7);  // cut at the screen edge
  EXPECT_EQ(row(1, 77, 80), " ABC");
  EXPECT_EQ(cell(1, 80), (Cell{'C', 0, 7}));
}

TEST_F(Windows, MouseCursorShowAndHide) {
  term.set_mouse_available(false);
  // With no mouse available, asking for the cursor has no effect.
  ui_mouse_show();
  EXPECT_FALSE(mouse_visible());

  term.set_mouse_available(true);
  ui_init();
  EXPECT_FALSE(mouse_visible());  // hidden until the start-up shows it
  ui_mouse_show();
  ui_mouse_show();
  EXPECT_TRUE(mouse_visible());
  // Every write hides it for its duration and shows it again.
  open(1, 5, 5, 10, 20);
  ui_print(1, "TEXT");
  ui_close_window(1);
  EXPECT_TRUE(mouse_visible());
  // Hides are counted: after two of them the first show still leaves the cursor hidden, and only
  // the second brings it back. That lets a hidden stretch contain calls that hide and show the
  // cursor themselves.
  ui_mouse_hide();
  ui_mouse_hide();
  ui_mouse_show();
  EXPECT_FALSE(mouse_visible());
  ui_mouse_show();
  EXPECT_TRUE(mouse_visible());
}

}  // namespace
}  // namespace qm590
