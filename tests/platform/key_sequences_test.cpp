#include "platform/key_sequences.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/keys.h"

namespace qm590::platform {
namespace {

// What a run of bytes gives when it arrives at once and nothing follows it
// within the Esc delay, read as the terminal backend reads it: key strings,
// and mouse events written as "<left+ 3,10>" (pressed) or "<left- 3,10>".
std::vector<std::string> read_all(std::string_view bytes) {
  std::vector<std::string> out;
  while (!bytes.empty()) {
    DecodedInput in = decode_terminal_input(bytes, false);
    if (in.kind == DecodedKind::incomplete) in = decode_terminal_input(bytes, true);
    EXPECT_NE(in.kind, DecodedKind::incomplete);
    if (in.length == 0 || in.length > bytes.size()) {
      ADD_FAILURE() << "took " << in.length << " of " << bytes.size() << " bytes";
      break;
    }
    if (in.kind == DecodedKind::key) out.push_back(in.key);
    if (in.kind == DecodedKind::mouse) {
      const MouseButtonEvent& m = in.mouse;
      std::string button = m.all_released                   ? "all"
                           : m.button == MouseButton::left  ? "left"
                           : m.button == MouseButton::right ? "right"
                                                            : "other";
      out.push_back("<" + button + (m.pressed ? "+ " : "- ") + std::to_string(m.row) + "," +
                    std::to_string(m.col) + ">");
    }
    bytes.remove_prefix(in.length);
  }
  return out;
}

std::string shown(const std::vector<std::string>& keys) {
  std::string out;
  for (const std::string& k : keys) {
    out += "[";
    for (unsigned char c : k) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += (c >= 0x21 && c < 0x7F) ? std::string(1, static_cast<char>(c)) : std::string(hex);
    }
    out += "]";
  }
  return out;
}

using Keys = std::vector<std::string>;

TEST(DecodeTerminalInput, EveryTerminalsKeysAndReports) {
  struct Case {
    const char* bytes;
    Keys keys;
  };
  const Case cases[] = {
      // Characters and control keys.
      {"\r", {keys::enter}},
      {"\n", {keys::enter}},  // Enter, in either line mode
      {"\x7f", {keys::backspace}},
      {"\b", {keys::backspace}},
      {"\t", {keys::tab}},
      {"\x18", {keys::ctrl_x}},
      {"\x03", {"\x03"}},
      {"\x1a", {"\x1a"}},  // Ctrl-C and Ctrl-Z are ordinary keys
      {"aZ+ 5.", {"a", "Z", "+", " ", "5", "."}},

      // xterm: SS3 or CSI cursor keys, SS3 F1..F4, CSI n ~ for the rest.
      {"\x1b[A\x1b[B\x1b[C\x1b[D", {keys::up, keys::down, keys::right, keys::left}},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", {keys::up, keys::down, keys::right, keys::left}},
      {"\x1b[H\x1b[F\x1bOH\x1bOF", {keys::home, keys::end, keys::home, keys::end}},
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", {keys::f(1), keys::f(2), keys::f(3), keys::f(4)}},
      {"\x1b[15~\x1b[17~\x1b[18~", {keys::f(5), keys::f(6), keys::f(7)}},
      {"\x1b[19~\x1b[20~\x1b[21~", {keys::f(8), keys::f(9), keys::f(10)}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {keys::insert, keys::del, keys::page_up, keys::page_down}},
      {"\x1b[Z", {keys::shift_tab}},
      // Modified keys count as the key alone.
      {"\x1b[1;5H\x1b[1;2F\x1b[1;3A", {keys::home, keys::end, keys::up}},
      {"\x1b[1;2P\x1b[1;5S\x1b[3;5~\x1b[21;2~", {keys::f(1), keys::f(4), keys::del, keys::f(10)}},
      {"\x1bO2P\x1bO5D", {keys::f(1), keys::left}},  // older xterm: the modifier after SS3

      // VT220 and PuTTY, tmux, screen: Home and End as editing keys, CSI F1..F4.
      {"\x1b[1~\x1b[4~", {keys::home, keys::end}},
      {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {keys::f(1), keys::f(2), keys::f(3), keys::f(4)}},

      // rxvt: Home and End as 7 and 8; Shift, Ctrl and both end in $, ^ and @.
      {"\x1b[7~\x1b[8~", {keys::home, keys::end}},
      {"\x1b[3$\x1b[7^\x1b[8@\x1b[11^", {keys::del, keys::home, keys::end, keys::f(1)}},
      {"\x1b[a\x1bOd", {keys::up, keys::left}},  // Shift-Up, Ctrl-Left

      // The Linux console's F1..F5.
      {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {keys::f(1), keys::f(2), keys::f(3), keys::f(4), keys::f(5)}},

      // The keypad in application mode.
      {"\x1bOk\x1bOm\x1bOl", {"+", "-", "+"}},
      {"\x1bOp\x1bOq\x1bOu\x1bOy", {"0", "1", "5", "9"}},
      {"\x1bOM\x1bOn\x1bOj\x1bOo", {keys::enter, ".", "*", "/"}},

      // Esc alone, and Esc before Esc or a control key, which follow on their own.
      {"\x1b", {keys::esc}},
      {"\x1b\x1b", {keys::esc, keys::esc}},
      {"\x1b\r", {keys::esc, keys::enter}},
      {"\x1b\x1b[A", {keys::esc, keys::up}},
      // Alt with a letter: Esc first, or the eighth bit set, as a byte or in UTF-8.
      {"\x1b"
       "f\x1b"
       "F\x1b"
       "d\x1bt",
       {keys::alt('f'), keys::alt('f'), keys::alt('d'), keys::alt('t')}},
      {"\x1bO", {keys::alt('O')}},
      {"\xe6\xc6\xf3", {keys::alt('f'), keys::alt('F'), keys::alt('s')}},
      {"\xe6x", {keys::alt('f'), "x"}},
      {"\xc3\xa6\xc3\xa4", {keys::alt('f'), keys::alt('d')}},

      // Mouse reports: xterm's bytes and the SGR form.
      {"\x1b[M *#\x1b[M#*#", {"<left+ 3,10>", "<all- 3,10>"}},
      {"\x1b[M\"!!", {"<right+ 1,1>"}},
      {"\x1b[<0;10;3M\x1b[<0;10;3m\x1b[<2;80;25M", {"<left+ 3,10>", "<left- 3,10>", "<right+ 25,80>"}},
      {"\x1b[M`!!\x1b[<64;1;1M\x1b[<32;4;4M", {}},  // the wheel and motion mean nothing

      // Sequences that mean nothing are dropped whole, with nothing typed.
      {"\x1b[99~12", {"1", "2"}},
      {"\x1b[23~\x1b[24~", {}},     // F11, F12
      {"\x1b[27;5;120~", {}},       // a modified key as modifyOtherKeys sends it
      {"\x1b[?1;2c\x1b[200~", {}},  // a terminal's answer, the start of a paste
      {"\x1b[E\x1bOE\x1b[G", {}},   // the keypad's middle key
      {"\x1b[I\x1b[O", {}},         // focus in and out
      {"\x1b[5A\x1b[[Z\x1b[1 q", {}},
      {"\x1b"
       "1\x1b+\x1b ",
       {}},                              // Alt with a key that is not a letter
      {"\0", {}},                        // would read as the start of an extended key
      {"\xe2\x82\xac\xc5\xa1\x9b", {}},  // characters beyond ASCII
      // Sequences cut short are dropped too.
      {"\x1b[", {}},
      {"\x1b[1", {}},
      {"\x1b[1;5", {}},
      {"\x1b[[", {}},
      {"\x1b[M!", {}},
      {"\x1b[<0;10", {}},
      {"\x1bO5", {}},
      // ... and a control key that cuts one short is read.
      {"\x1b[1\r", {keys::enter}},
      {"\x1b[15\x1b", {keys::esc}},
  };
  for (const auto& c : cases) {
    std::string bytes = c.bytes;
    if (bytes.empty()) bytes.assign(1, '\0');  // the "\0" case
    Keys got = read_all(bytes);
    EXPECT_EQ(got, c.keys) << shown({bytes}) << " gave " << shown(got) << " instead of " << shown(c.keys);
  }
}

TEST(DecodeTerminalInput, WaitsForTheRestOfASequence) {
  const char* starts[] = {"\x1b",   "\x1b[",   "\x1b[1",    "\x1b[1;5", "\x1bO",
                          "\x1b[[", "\x1b[M ", "\x1b[<0;1", "\xc3"};
  for (const char* start : starts) {
    EXPECT_EQ(decode_terminal_input(start, false).kind, DecodedKind::incomplete) << shown({start});
    EXPECT_NE(decode_terminal_input(start, true).kind, DecodedKind::incomplete) << shown({start});
  }
  // Whole keys are never held back.
  EXPECT_EQ(decode_terminal_input("\x1b[1~", false).key, keys::home);
  EXPECT_EQ(decode_terminal_input("a", false).key, "a");
}

}  // namespace
}  // namespace qm590::platform
