#include "platform/ncurses/ncurses_terminal.h"

#include <gtest/gtest.h>

namespace qm590::platform {
namespace {

TEST(CellStyle, PcColoursInTheAnsiOrder) {
  // PC: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 white.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(ansi_colour(pc), expected[pc]) << pc;
}

TEST(CellStyle, ByTheColoursOfTheTerminal) {
  struct Case {
    int fg, bg, colours;
    CellStyle style;
  };
  const Case cases[] = {
      {15, 1, 256, {15, 4, false, false, false}},  // the colour screen
      {12, 7, 16, {9, 7, false, false, false}},    // light red access key on the menu bar
      {15, 1, 8, {7, 4, true, false, false}},      // bright text is bold with 8 colours
      {4, 7, 8, {1, 7, false, false, false}},
      {8, 0, 8, {0, 0, true, false, false}},  // dark grey: bold black
      {0, 7, 0, {7, 0, false, true, false}},  // no colours: a light background is reverse
      {15, 0, 0, {7, 0, true, false, false}},
      {8, 7, 0, {7, 0, false, true, true}},  // disabled entry on the bar
  };
  for (const auto& c : cases) {
    CellStyle got = cell_style(c.fg, c.bg, c.colours);
    EXPECT_EQ(got, c.style) << c.fg << " on " << c.bg << " with " << c.colours << ": " << got.fg << "/" << got.bg
                            << " bold " << got.bold << " reverse " << got.reverse;
  }
}

}  // namespace
}  // namespace qm590::platform
