/*
 * Checks the help boxes by choosing a topic in the global help_topic, calling show_help and
 * reading the screens recorded meanwhile. The box is gone when show_help returns, so its contents
 * can be read only from the recorder, while the live screen shows whether the caller's picture
 * came back. Keys must be queued before the call because the box waits for one. Topics 1 to 7 have
 * a text; the numbers tried outside that range must neither draw nor read a key.
 */
#include "dialogs/help.h"

#include <gtest/gtest.h>

#include "support/headless_fixture.h"
#include "support/screen_recorder.h"
#include "toolkit/window.h"

namespace qm590 {
namespace {

class Help : public testing::HeadlessTest {
 protected:
  testing::ScreenRecorder shown{term};
};

// Gives the text the exact width of a box row so that trailing blanks are compared too: with width
// 4, "ab" becomes "ab  " and "abcdef" becomes "abcd". The width must not be negative, since the
// cast would turn it into a huge size.
std::string padded(const std::string& text, int width) {
  std::string out = text.substr(0, static_cast<std::size_t>(width));
  out.resize(static_cast<std::size_t>(width), ' ');
  return out;
}

TEST_F(Help, EachTopicInItsBoxLineByLine) {
  struct Line {
    int number;  // interior row of the box
    const char* text;
  };
  struct Case {
    int16_t topic;
    // Interior of the box with both ends included; the frame corners are looked for one cell
    // further out.
    int row1, col1, row2, col2;
    int lines;  // the last one is empty, the separator comes after a free row
    std::vector<Line> checked;
  };
  // Rows are counted from 1 inside the box. Topic 1 covers screen rows 6 to 22: its 15 lines end
  // on row 20, the separator follows on 21 and OK on 22. The last line with text is then number
  // 14, on row 19.
  const Case cases[] = {
      {1,
       6,
       3,
       22,
       77,
       15,
       {{1, ""},
        {2, " File       : Load    - Loads a programming data file from disk."},
        {5, "              Print   - Prints programming data"},
        {10, "              Channel Data- Gets the data for a channel."},
        {14, " MOUSE      : Only use the left mouse button"}}},
      // Topics 2, 4, 5 and 6 end in how a value is typed, one row lower down.
      {2,
       5,
       26,
       23,
       78,
       17,
       {{1, "                   HELP FILE"},
        {6, " OK           : Save  all of  channel data  & go"},
        {8, " Cancel       : Go back  to  main menu  without"},
        {15, " Copy         : Copy from a channel to another one."},
        {16, " 0-9 .        : Type the tone or DCS code wanted."}}},
      {3,
       8,
       29,
       22,
       78,
       13,
       {{5, " space        : Toggle ON/OFF or PRI CH/BUSY CH."},
        {7, "                TX Time-out Timer."},
        {12, " Help         : Display this help file."}}},
      {4,
       11,
       4,
       23,
       50,
       11,
       {{1, "                HELP FILE"},
        {5, " OK     : Save current values of battery save"},
        {6, "          timer & exit to the previous menu."},
        {7, " Cancel : Go back to the previous menu without"},
        {10, " 0-9    : Type the time wanted."}}},
      {5,
       11,
       4,
       23,
       50,
       11,
       {{5, " OK     : Save current values of time-out"},
        {6, "          timer & exit to the previous menu."},
        {10, " 0-9 .  : Type the time wanted."}}},
      {6,
       4,
       4,
       16,
       50,
       11,
       {{4, " -      : Decrease value of selected item."},
        {5, " space  : Toggle."},
        {6, " OK     : Save current values of DTMF."},
        {9, " Help   : Display this help file."},
        {10, " 0-9    : Type the time wanted."}}},
      {7,
       11,
       29,
       23,
       75,
       11,
       {{3, " OK     : Save all of current data under"},
        {8, " Note   : File name should contain at most 8"},
        {10, "          appended if necessary.)"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("topic " + std::to_string(c.topic));
    ui_init();
    shown.clear();
    // Taken after ui_init and before the box opens, so it is the screen that show_help has to
    // restore.
    platform::Screen before = platform::screen();
    term.key(keys::esc);  // Esc closes it like OK
    help_topic = c.topic;
    show_help();
    ASSERT_FALSE(shown.screens().empty());
    // Both end columns count, so topic 1 is 77 - 3 + 1 = 75 columns wide.
    int width = c.col2 - c.col1 + 1;
    EXPECT_EQ(shown.row(c.row1 - 1, c.col1 - 1, c.col1 - 1), "┌");
    EXPECT_EQ(shown.row(c.row2 + 1, c.col2 + 1, c.col2 + 1), "┘");
    for (const Line& line : c.checked)
      EXPECT_EQ(shown.row(c.row1 + line.number - 1, c.col1, c.col2), padded(line.text, width)) << line.number;
    // Every text ends with one empty line; the rows below it stay empty up to the separator.
    for (int r = c.lines; r <= c.row2 - c.row1 - 1; ++r)
      EXPECT_EQ(shown.row(c.row1 + r - 1, c.col1, c.col2), std::string(width, ' ')) << "row " << r;
    EXPECT_NE(shown.row(c.row1 + c.lines - 2, c.col1, c.col2), std::string(width, ' '))
        << "no line lost or added before the empty last one";
    EXPECT_NE(shown.row(c.row2, c.col1, c.col2).find("< OK >"), std::string::npos);
    EXPECT_EQ(screen_difference(before), "");  // the caller's screen comes back
    EXPECT_EQ(ui_current_window(), 0);
  }
  EXPECT_FALSE(term.starved());
}

TEST_F(Help, OtherTopicsShowNothingAndReadNoKey) {
  // 0 and 8 lie directly beside the valid topics 1 to 7, and -1 covers a negative number.
  for (int16_t topic : {int16_t{0}, int16_t{8}, int16_t{-1}}) {
    help_topic = topic;
    show_help();
  }
  // The recorder is not cleared between the topics, so one check after the loop covers the three
  // of them.
  EXPECT_TRUE(shown.screens().empty());
  EXPECT_FALSE(term.starved());
}

}  // namespace
}  // namespace qm590
