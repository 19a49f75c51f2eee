#include "platform/ncurses/ncurses_terminal.h"

#include <gtest/gtest.h>

#include "platform/keys.h"

namespace qm590::platform {
namespace {

std::string printable(const std::string& key) {
  std::string out;
  for (unsigned char c : key) out += "\\x" + std::to_string(c);
  return out;
}

TEST(TranslateKey, FunctionKeysBecomeExtendedKeys) {
  const std::pair<const char*, std::string> cases[] = {
      {"KEY_F(1)", keys::extended(0x3B)},  {"KEY_F(4)", keys::extended(0x3E)},
      {"KEY_F(9)", keys::extended(0x43)},  {"KEY_F(10)", keys::extended(0x44)},
      {"KEY_UP", keys::extended(0x48)},    {"KEY_DOWN", keys::extended(0x50)},
      {"KEY_LEFT", keys::extended(0x4B)},  {"KEY_RIGHT", keys::extended(0x4D)},
      {"KEY_HOME", keys::extended(0x47)},  {"KEY_END", keys::extended(0x4F)},
      {"KEY_A1", keys::extended(0x47)},    {"KEY_C1", keys::extended(0x4F)},
      {"KEY_PPAGE", keys::extended(0x49)}, {"KEY_NPAGE", keys::extended(0x51)},
      {"KEY_A3", keys::extended(0x49)},    {"KEY_C3", keys::extended(0x51)},
      {"KEY_DC", keys::extended(0x53)},    {"KEY_BTAB", keys::extended(0x0F)},
      {"KEY_BACKSPACE", "\b"},             {"KEY_ENTER", "\r"},
      // Keys the system has no use for give nothing.
      {"KEY_F(11)", ""},                   {"KEY_IC", ""},
  };
  for (const auto& [name, expected] : cases) {
    int code = curses_key_code(name);
    ASSERT_GE(code, 0) << name;
    EXPECT_EQ(translate_key({true, code}), expected) << name << " gave " << printable(translate_key({true, code}));
  }
}

TEST(TranslateKey, CharactersAndControlKeys) {
  const std::pair<int, std::string> cases[] = {
      {'\r', "\r"},   {'\n', "\r"},   // Enter, in either line mode
      {127, "\b"},    {8, "\b"},      // Backspace as terminals send it
      {9, "\t"},      {27, "\x1b"},   {24, "\x18"},  // Tab, Esc, Ctrl-X
      {3, "\x03"},    {26, "\x1a"},   // Ctrl-C and Ctrl-Z are ordinary keys
      {'a', "a"},     {'Z', "Z"},     {'+', "+"},    {' ', " "},  {'5', "5"},
      {0, ""},        // would read as the start of an extended key
      {0xE9, ""},     // beyond ASCII
  };
  for (const auto& [code, expected] : cases)
    EXPECT_EQ(translate_key({false, code}), expected) << code;
}

TEST(TranslateAlt, ALetterAfterEscIsAltWithThatLetter) {
  EXPECT_EQ(translate_alt({false, 'f'}), keys::extended(0x21));  // Alt-F
  EXPECT_EQ(translate_alt({false, 'F'}), keys::extended(0x21));
  EXPECT_EQ(translate_alt({false, 'd'}), keys::extended(0x20));  // Alt-D
  EXPECT_EQ(translate_alt({false, 't'}), keys::extended(0x14));  // Alt-T
  EXPECT_EQ(translate_alt({false, 's'}), keys::extended(0x1F));  // Alt-S
  EXPECT_EQ(translate_alt({false, '1'}), "");
  EXPECT_EQ(translate_alt({false, 27}), "");
  EXPECT_EQ(translate_alt({true, curses_key_code("KEY_UP")}), "");
}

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
      {8, 0, 8, {0, 0, true, false, false}},       // dark grey: bold black
      {0, 7, 0, {7, 0, false, true, false}},       // no colours: a light background is reverse
      {15, 0, 0, {7, 0, true, false, false}},
      {8, 7, 0, {7, 0, false, true, true}},        // disabled entry on the bar
  };
  for (const auto& c : cases) {
    CellStyle got = cell_style(c.fg, c.bg, c.colours);
    EXPECT_EQ(got, c.style) << c.fg << " on " << c.bg << " with " << c.colours << ": " << got.fg << "/"
                            << got.bg << " bold " << got.bold << " reverse " << got.reverse;
  }
}

}  // namespace
}  // namespace qm590::platform
