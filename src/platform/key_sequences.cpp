#include "platform/key_sequences.h"

#include "platform/keys.h"

namespace qm590::platform {
namespace {

using Byte = unsigned char;

// No key sends more; anything longer is not a key and is dropped as it stands.
constexpr std::size_t longest_sequence = 32;

bool between(Byte c, Byte low, Byte high) { return c >= low && c <= high; }
bool letter(Byte c) { return between(c, 'a', 'z') || between(c, 'A', 'Z'); }
bool final_byte(Byte c) { return between(c, 0x40, 0x7E); }
bool parameter_byte(Byte c) { return between(c, 0x30, 0x3F); }
bool intermediate_byte(Byte c) { return between(c, 0x20, 0x2F); }

DecodedInput key(std::size_t length, std::string key_string) {
  DecodedInput in;
  in.kind = key_string.empty() ? DecodedKind::nothing : DecodedKind::key;
  in.length = length;
  in.key = std::move(key_string);
  return in;
}

DecodedInput nothing(std::size_t length) { return key(length, {}); }

DecodedInput incomplete() {
  DecodedInput in;
  in.kind = DecodedKind::incomplete;
  return in;
}

DecodedInput mouse(std::size_t length, MouseButtonEvent event) {
  DecodedInput in;
  in.kind = DecodedKind::mouse;
  in.length = length;
  in.mouse = event;
  return in;
}

// A byte below 0x80 that is not the start of a sequence.
std::string plain_key(Byte c) {
  switch (c) {
    case '\r':
    case '\n':
      return keys::enter;
    case 127:
    case '\b':
      return keys::backspace;
    case 0:
      return {};  // would read as the start of an extended key
    default:
      return std::string(1, static_cast<char>(c));
  }
}

// Alt with a letter; the letter may come with the eighth bit set.
std::string alt_key(Byte c) {
  Byte low = c & 0x7F;
  return letter(low) ? keys::alt(static_cast<char>(low)) : std::string();
}

// The final byte of the cursor and function keys, after CSI or SS3.
std::string cursor_key(Byte c) {
  switch (c) {
    case 'A':
    case 'a':
      return keys::up;  // lower case: rxvt with Shift or Ctrl
    case 'B':
    case 'b':
      return keys::down;
    case 'C':
    case 'c':
      return keys::right;
    case 'D':
    case 'd':
      return keys::left;
    case 'H':
      return keys::home;
    case 'F':
      return keys::end;
    case 'P':
      return keys::f(1);
    case 'Q':
      return keys::f(2);
    case 'R':
      return keys::f(3);
    case 'S':
      return keys::f(4);
    default:
      return {};
  }
}

// ESC [ n ~: the editing keys of the VT220 and the function keys.
std::string numbered_key(int n) {
  switch (n) {
    case 1:
    case 7:
      return keys::home;  // 7 and 8: rxvt
    case 2:
      return keys::insert;
    case 3:
      return keys::del;
    case 4:
    case 8:
      return keys::end;
    case 5:
      return keys::page_up;
    case 6:
      return keys::page_down;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return keys::f(n - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return keys::f(n - 11);
    default:
      return {};
  }
}

// The keypad in application mode, after SS3.
std::string keypad_key(Byte c) {
  if (between(c, 'p', 'y')) return std::string(1, static_cast<char>('0' + (c - 'p')));
  switch (c) {
    case 'M':
      return keys::enter;
    case 'j':
      return "*";
    case 'k':
      return "+";
    case 'l':
      return "+";  // PuTTY's + in the VT220 keypad's comma place
    case 'm':
      return "-";
    case 'n':
      return ".";
    case 'o':
      return "/";
    case 'X':
      return "=";
    default:
      return cursor_key(c);
  }
}

// Numeric parameters separated by ";": an empty one is -1. False when the
// text holds anything else (a private marker, sub-parameters).
struct Parameters {
  int value[4] = {-1, -1, -1, -1};
  int count = 0;
};

bool parse_parameters(std::string_view text, Parameters& out) {
  out = {};
  if (text.empty()) return true;
  out.count = 1;
  for (char ch : text) {
    if (ch == ';') {
      if (out.count == 4) return false;
      ++out.count;
      continue;
    }
    if (ch < '0' || ch > '9') return false;
    int& v = out.value[out.count - 1];
    v = v < 0 ? 0 : v;
    if (v < 100000) v = v * 10 + (ch - '0');
  }
  return true;
}

// ESC [ < button ; column ; row M (pressed) or m (released).
DecodedInput sgr_mouse(std::string_view parameters, Byte final, std::size_t length) {
  Parameters p;
  if ((final != 'M' && final != 'm') || !parse_parameters(parameters, p) || p.count != 3) return nothing(length);
  int button = p.value[0];
  if (button < 0 || p.value[1] < 1 || p.value[2] < 1) return nothing(length);
  if (button & (32 | 64)) return nothing(length);  // motion and the wheel
  MouseButtonEvent event;
  event.button = (button & 3) == 0   ? MouseButton::left
                 : (button & 3) == 2 ? MouseButton::right
                                     : MouseButton::other;
  event.pressed = final == 'M';
  event.col = p.value[1];
  event.row = p.value[2];
  return mouse(length, event);
}

// ESC [ M button column row, each byte 32 more than its value.
DecodedInput x10_mouse(std::string_view b) {
  int button = static_cast<Byte>(b[3]) - 32;
  int col = static_cast<Byte>(b[4]) - 32;
  int row = static_cast<Byte>(b[5]) - 32;
  if (button < 0 || col < 1 || row < 1 || (button & (32 | 64))) return nothing(6);
  MouseButtonEvent event;
  event.col = col;
  event.row = row;
  switch (button & 3) {
    case 0:
      event.button = MouseButton::left;
      event.pressed = true;
      break;
    case 2:
      event.button = MouseButton::right;
      event.pressed = true;
      break;
    case 3:
      event.all_released = true;
      break;
    default:
      event.pressed = true;
      break;  // the middle button
  }
  return mouse(6, event);
}

DecodedInput decode_csi(std::string_view b, bool complete) {
  if (b.size() < 3) return complete ? nothing(b.size()) : incomplete();
  Byte first = static_cast<Byte>(b[2]);
  if (first == '[') {  // the Linux console's F1 to F5: ESC [ [ A..E
    if (b.size() < 4) return complete ? nothing(3) : incomplete();
    Byte c = static_cast<Byte>(b[3]);
    if (between(c, 'A', 'E')) return key(4, keys::f(c - 'A' + 1));
    return nothing(final_byte(c) ? 4 : 3);
  }
  if (first == 'M') {
    if (b.size() < 6) return complete ? nothing(b.size()) : incomplete();
    return x10_mouse(b);
  }
  std::size_t i = 2;
  while (i < b.size() && i < longest_sequence && parameter_byte(static_cast<Byte>(b[i]))) ++i;
  const std::size_t parameters_end = i;
  // rxvt ends Shift with an editing or function key in "$" (ESC [ 3 $),
  // which elsewhere would be an intermediate byte.
  auto rxvt_shift = [&](std::size_t at) { return at == parameters_end && at > 2 && b[at] == '$'; };
  while (i < b.size() && i < longest_sequence && intermediate_byte(static_cast<Byte>(b[i])) && !rxvt_shift(i)) ++i;
  if (i >= longest_sequence) return nothing(i);
  if (i >= b.size()) return complete ? nothing(b.size()) : incomplete();
  Byte final = static_cast<Byte>(b[i]);
  // A byte that cannot end the sequence: what came before is dropped and the
  // byte is read on its own.
  if (!final_byte(final) && !rxvt_shift(i)) return nothing(i);
  const std::size_t length = i + 1;
  if (i > parameters_end) return nothing(length);  // intermediate bytes: no key has them
  std::string_view parameters = b.substr(2, parameters_end - 2);
  if (!parameters.empty() && parameters[0] == '<') return sgr_mouse(parameters.substr(1), final, length);
  Parameters p;
  if (!parse_parameters(parameters, p)) return nothing(length);
  // A second parameter is the modifier (ESC [ 1 ; 5 H, ESC [ 3 ; 2 ~): the
  // key counts as the key alone.
  if (p.count > 2) return nothing(length);
  switch (final) {
    case '~':
    case '^':
    case '$':
    case '@':  // the last three: rxvt with Ctrl, Shift or both
      return key(length, numbered_key(p.value[0]));
    case 'Z':
      return key(length, p.value[0] <= 1 ? keys::shift_tab : std::string());
    default:
      return key(length, p.value[0] <= 1 ? cursor_key(final) : std::string());
  }
}

DecodedInput decode_ss3(std::string_view b, bool complete) {
  if (b.size() < 3) return complete ? key(2, keys::alt('O')) : incomplete();
  std::size_t i = 2;
  while (i < b.size() && i < longest_sequence && parameter_byte(static_cast<Byte>(b[i])))
    ++i;  // a modifier: ESC O 5 A
  if (i >= longest_sequence) return nothing(i);
  if (i >= b.size()) return complete ? nothing(b.size()) : incomplete();
  Byte final = static_cast<Byte>(b[i]);
  if (!final_byte(final)) return i == 2 ? key(2, keys::alt('O')) : nothing(i);
  return key(i + 1, keypad_key(final));
}

DecodedInput decode_escape(std::string_view b, bool complete) {
  if (b.size() < 2) return complete ? key(1, keys::esc) : incomplete();
  Byte next = static_cast<Byte>(b[1]);
  if (next == '[') return decode_csi(b, complete);
  if (next == 'O') return decode_ss3(b, complete);
  // Esc before Esc or a control key is Esc; the other key follows on its own.
  if (next < 0x20 || next == 0x7F) return key(1, keys::esc);
  if (next < 0x80) return key(2, alt_key(next));  // Alt with a key: only letters mean anything
  return nothing(1);
}

// The length of a UTF-8 character from its first byte; 0 for a byte that
// cannot start one.
std::size_t utf8_length(Byte c) {
  if (between(c, 0xC2, 0xDF)) return 2;
  if (between(c, 0xE0, 0xEF)) return 3;
  if (between(c, 0xF0, 0xF4)) return 4;
  return 0;
}

// Bytes from 0x80: a character beyond ASCII has no place in any field, but
// Alt with a letter may come as the letter with its eighth bit set, as one
// byte or, from a terminal in UTF-8, as that Latin-1 character.
DecodedInput decode_high(std::string_view b, bool complete) {
  Byte c = static_cast<Byte>(b[0]);
  std::size_t length = utf8_length(c);
  if (length == 0) return key(1, alt_key(c));
  for (std::size_t k = 1; k < length; ++k) {
    if (k >= b.size()) return complete ? key(1, alt_key(c)) : incomplete();
    if (!between(static_cast<Byte>(b[k]), 0x80, 0xBF)) return key(1, alt_key(c));
  }
  if (length == 2) {
    unsigned code_point = ((c & 0x1Fu) << 6) | (static_cast<Byte>(b[1]) & 0x3Fu);
    if (code_point <= 0xFF) return key(2, alt_key(static_cast<Byte>(code_point)));
  }
  return nothing(length);
}

}  // namespace

DecodedInput decode_terminal_input(std::string_view bytes, bool complete) {
  if (bytes.empty()) return incomplete();
  Byte c = static_cast<Byte>(bytes[0]);
  if (c == 0x1B) return decode_escape(bytes, complete);
  if (c >= 0x80) return decode_high(bytes, complete);
  return key(1, plain_key(c));
}

}  // namespace qm590::platform
