#pragma once
// The bytes a terminal sends for keys and mouse reports, turned into the
// toolkit's key strings (keys.h). Terminals disagree on the sequences (xterm,
// VT220 and its heirs PuTTY, tmux and screen, rxvt, the Linux console), and
// TERM often names another terminal than the one in use (over ssh, inside a
// multiplexer), so the well-known sequences of all of them are read here
// whatever the terminal description says. A sequence is always taken whole:
// one that means nothing to the system is dropped, never read as Esc followed
// by stray characters.

#include <cstddef>
#include <string>
#include <string_view>

namespace qm590::platform {

enum class MouseButton { left, right, other };

// A button pressed or released at a text cell (rows and columns from 1).
struct MouseButtonEvent {
  MouseButton button = MouseButton::other;
  bool pressed = false;
  bool all_released = false;  // a report that does not say which button went up
  int row = 1;
  int col = 1;
  bool operator==(const MouseButtonEvent&) const = default;
};

enum class DecodedKind {
  incomplete,  // the start of a longer sequence: more bytes are needed
  key,         // `key` holds a key string
  mouse,       // `mouse` holds a button event
  nothing,     // bytes that mean nothing to the system, to be dropped
};

struct DecodedInput {
  DecodedKind kind = DecodedKind::nothing;
  std::size_t length = 0;  // bytes taken from the front of the input
  std::string key;
  MouseButtonEvent mouse;
};

// Decodes the first key, sequence or mouse report at the front of `bytes`
// (not empty). `complete` says that no further byte came within the Esc
// delay: a sequence cut short is then decided (a lone Esc is Esc, the rest of
// a cut escape sequence is dropped) instead of answered `incomplete`.
DecodedInput decode_terminal_input(std::string_view bytes, bool complete);

}  // namespace qm590::platform
