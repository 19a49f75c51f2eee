/*
 * Keeps one screen, one cursor position and one current backend as module state. Drawing changes
 * only the grid; the backend sees it on refresh(), which read_input() calls before it reads, so
 * whatever was drawn is shown before the program waits. Once the leaving flag is set, reads turn
 * into Esc until use_backend() clears it. The rest turns code page 437 bytes into UTF-8 and
 * letters into key strings with their scan codes.
 */
#include "platform/terminal.h"

#include "platform/batch_io.h"
#include "platform/keys.h"

namespace qm590::platform {
namespace {

// Code page 437: the glyphs of 0x00..0x1F and 0x7F..0xFF.
constexpr char32_t low_glyphs[32] = {U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660',
                                     U'\u2022', U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A',
                                     U'\u266B', U'\u263C', U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6',
                                     U'\u00A7', U'\u25AC', U'\u21A8', U'\u2191', U'\u2193', U'\u2192', U'\u2190',
                                     U'\u221F', U'\u2194', U'\u25B2', U'\u25BC'};

// Index 0 stands for 0x7F, so 0xB0 is found at 0xB0 - 0x7F = 49, the light shade U+2591. The 129
// entries reach exactly to 0xFF.
constexpr char32_t high_glyphs[129] = {
    U'\u2302', U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7', U'\u00EA',
    U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5', U'\u00C9', U'\u00E6', U'\u00C6',
    U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9', U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3',
    U'\u00A5', U'\u20A7', U'\u0192', U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA',
    U'\u00BA', U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB', U'\u2591',
    U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556', U'\u2555', U'\u2563', U'\u2551',
    U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510', U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500',
    U'\u253C', U'\u255E', U'\u255F', U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C',
    U'\u2567', U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B', U'\u256A',
    U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580', U'\u03B1', U'\u00DF', U'\u0393',
    U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4', U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E',
    U'\u03C6', U'\u03B5', U'\u2229', U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7',
    U'\u2248', U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0'};

class NullBackend final : public TerminalBackend {
 public:
  void present(const Screen&, int, int, bool) override {}
  Input read_input(int) override { return {}; }
  void beep() override {}
  bool mouse_available() const override { return false; }
};

NullBackend null_backend;
TerminalBackend* current_backend = &null_backend;
Screen the_screen;
int cursor_row = 1;
int cursor_col = 1;
bool cursor_visible = false;
bool leaving = false;

// A wait for input while a transfer has the stop signals caught: the backend
// is asked in short slices and the request looked at between them. A
// signal's handler cannot wake the wait inside ncurses (it reads with its
// own buffer and restarts), and a look just before a blocking read would
// miss a signal that comes in between; a slice bounds the delay instead.
constexpr int stop_look_ms = 100;

// Only an unbounded wait with the stop signals caught is cut into slices; a timed read goes to the
// backend once, with its own timeout.
Input read_or_stop(int timeout_ms) {
  if (timeout_ms >= 0 || !stop_signals_caught()) return current_backend->read_input(timeout_ms);
  for (;;) {
    if (stop_signal() != 0) {
      Input stop;
      stop.kind = InputKind::stop;
      return stop;
    }
    Input in = current_backend->read_input(stop_look_ms);
    // An empty slice is no answer and the wait goes on, unless leaving was requested meanwhile:
    // read_input() then needs control back to answer Esc.
    if (in.kind != InputKind::none || leaving) return in;
  }
}

}  // namespace

char32_t cp437_to_unicode(uint8_t ch) {
  if (ch < 0x20) return low_glyphs[ch];
  if (ch < 0x7F) return ch;
  return high_glyphs[ch - 0x7F];
}

// Splits the code point into groups of six bits from the right. U+2592 takes three bytes: 0xE0 |
// 0x2, 0x80 | 0x16 and 0x80 | 0x12, which is E2 96 92.
void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Both end columns are included, and col1 > col2 gives an empty string. A cell can take up to
// three bytes, so the size of the result is no column count.
std::string Screen::text(int row, int col1, int col2) const {
  std::string out;
  for (int col = col1; col <= col2; ++col) append_utf8(out, cp437_to_unicode(at(row, col).ch));
  return out;
}

Screen& screen() { return the_screen; }

// Only the pointer is kept: the backend must stay alive until another, or nullptr, is installed. A
// leave request made earlier ends here, so the new backend's reads start normally.
void use_backend(TerminalBackend* b) {
  current_backend = b ? b : &null_backend;
  leaving = false;
}

TerminalBackend& backend() { return *current_backend; }

void set_cursor(int row, int col, bool visible) {
  cursor_row = row;
  cursor_col = col;
  cursor_visible = visible;
}

void refresh() { current_backend->present(the_screen, cursor_row, cursor_col, cursor_visible); }

Input read_input(int timeout_ms) {
  refresh();
  if (!leaving) {
    Input in = read_or_stop(timeout_ms);
    // The flag is looked at again because it may have been set during the read; what that read
    // brought is then dropped for Esc.
    if (!leaving) return in;
  }
  Input esc;
  esc.kind = InputKind::key;
  esc.key = keys::esc;
  return esc;
}

void beep() { current_backend->beep(); }

void discard_input() { current_backend->discard_input(); }

void request_leave() { leaving = true; }

bool leave_requested() { return leaving; }

}  // namespace qm590::platform

namespace qm590::keys {

// M is the seventh key of the third row, so alt('m') gives scan code 0x2C + 6 = 0x32. Anything but
// a letter gives an empty string.
std::string alt(char letter) {
  // Scan codes of the letter keys, row by row on the PC keyboard.
  static constexpr char rows[3][11] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  static constexpr unsigned char first_code[3] = {0x10, 0x1E, 0x2C};
  char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
  for (int r = 0; r < 3; ++r)
    for (int i = 0; rows[r][i]; ++i)
      if (rows[r][i] == upper) return extended(static_cast<unsigned char>(first_code[r] + i));
  return {};
}

}  // namespace qm590::keys
