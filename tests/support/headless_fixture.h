#pragma once
// A dialog test on the headless terminal: a blank screen (blanks, 7 on 0),
// empty toolkit and menu tables and a fresh key script in `term`.
//
//   TEST_F(HeadlessTest, EscCancels) {
//     term.key(keys::esc);
//     EXPECT_EQ(ui_alert(...), 0);
//     EXPECT_FALSE(term.starved());
//   }

#include <gtest/gtest.h>

#include <string>

#include "platform/headless_terminal.h"
#include "platform/keys.h"
#include "platform/terminal.h"
#include "toolkit/menu.h"
#include "toolkit/window.h"

namespace qm590::testing {

class HeadlessTest : public ::testing::Test {
 protected:
  HeadlessTest() {
    platform::screen().fill(platform::Cell{});
    platform::set_cursor(1, 1, false);
    ui_init();
    menu_init();
  }

  // A screen row as UTF-8, whole or columns col1..col2.
  static std::string row(int r, int col1 = 1, int col2 = platform::screen_cols) {
    return platform::screen().text(r, col1, col2);
  }
  static const platform::Cell& cell(int r, int c) { return platform::screen().at(r, c); }

  // Empty when the screen equals `expected`, else where they first differ.
  static std::string screen_difference(const platform::Screen& expected) {
    const platform::Screen& now = platform::screen();
    for (int r = 1; r <= platform::screen_rows; ++r)
      for (int c = 1; c <= platform::screen_cols; ++c) {
        const platform::Cell &a = expected.at(r, c), &b = now.at(r, c);
        if (!(a == b))
          return "row " + std::to_string(r) + " col " + std::to_string(c) + ": expected " + std::to_string(a.ch) +
                 " " + std::to_string(a.fg) + "/" + std::to_string(a.bg) + ", found " + std::to_string(b.ch) +
                 " " + std::to_string(b.fg) + "/" + std::to_string(b.bg) + "\n" +
                 platform::HeadlessTerminal::dump();
      }
    return {};
  }

  platform::HeadlessTerminal term;
};

}  // namespace qm590::testing
