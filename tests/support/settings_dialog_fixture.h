#pragma once
// A test of the dialogs of the radio-wide settings: the headless screen, the
// data at its defaults, a script of keys and clicks, and every screen that
// the dialogs showed while they waited for the script.

#include <chrono>
#include <string>
#include <vector>

#include "model/defaults.h"
#include "support/headless_fixture.h"
#include "support/screen_recorder.h"
#include "toolkit/window.h"

namespace qm590::testing {

// One step of a script: a key string, a text typed key by key, a click, or
// a pause on the program's clock (which must then be a manual one).
struct Step {
  Step(const std::string& k) : keys(k) {}  // NOLINT: scripts read as lists of keys
  Step(const char* k) : keys(k) {}         // NOLINT
  static Step click(int row, int col) {
    Step s("");
    s.row = row;
    s.col = col;
    return s;
  }
  static Step pause(int ms) {
    Step s("");
    s.pause_ms = ms;
    return s;
  }
  std::string keys;
  int row = 0, col = 0;  // a click when keys is empty
  int pause_ms = 0;      // a pause when keys is empty and this is above 0
};

// A place inside a window: interior row r, column c is screen row
// row1 + r - 1, column col1 + c - 1.
struct Interior {
  int row1, col1;
  int row(int r) const { return row1 + r - 1; }
  int col(int c) const { return col1 + c - 1; }
  std::string text(const platform::Screen& s, int r, int c, int length) const {
    return s.text(row(r), col(c), col(c) + length - 1);
  }
  // Drawn in the swapped dialog colours, as a highlighted label or value.
  bool swapped(const platform::Screen& s, int r, int c) const {
    const platform::Cell& cell = s.at(row(r), col(c));
    return cell.fg == 7 && cell.bg == 0;
  }
  // A push button is highlighted when its "<" has the highlight colour.
  bool button_highlighted(const platform::Screen& s, int r, int c) const { return s.at(row(r), col(c)).fg == 15; }
  Step click(int r, int c) const { return Step::click(row(r), col(c)); }
};

class SettingsDialogTest : public HeadlessTest {
 protected:
  SettingsDialogTest() { set_defaults(); }
  ~SettingsDialogTest() override { set_defaults(); }

  // Runs a dialog on the script; it must use the whole script and close
  // every window it opened.
  void run(void (*dialog)(), const std::vector<Step>& script) {
    for (const Step& step : script) {
      if (step.keys.empty() && step.pause_ms > 0) {
        term.pause(std::chrono::milliseconds(step.pause_ms));
      } else if (step.keys.empty()) {
        term.click(step.row, step.col);
      } else if (step.keys.size() > 1 && step.keys[0] != '\0') {
        term.type(step.keys);
      } else {
        term.key(step.keys);
      }
    }
    ScreenRecorder recorder(term);
    dialog();
    shown = recorder.screens();
    // A click that closes the dialog leaves its release unread.
    const bool ends_in_click = !script.empty() && script.back().keys.empty();
    EXPECT_EQ(term.pending(), ends_in_click ? 1u : 0u) << "steps left over";
    EXPECT_FALSE(term.starved()) << "the dialog waited past the script";
    EXPECT_EQ(ui_current_window(), 0) << "a window stayed open";
  }

  // The first screen on which some row held the text, or nullptr.
  const platform::Screen* first_showing(const std::string& text) const {
    for (const platform::Screen& s : shown)
      for (int r = 1; r <= platform::screen_rows; ++r)
        if (s.text(r).find(text) != std::string::npos) return &s;
    return nullptr;
  }
  bool was_shown(const std::string& text) const { return first_showing(text) != nullptr; }
  // How many of the screens shown held the text (each wait shows one).
  int screens_showing(const std::string& text) const {
    int n = 0;
    for (const platform::Screen& s : shown)
      for (int r = 1; r <= platform::screen_rows; ++r)
        if (s.text(r).find(text) != std::string::npos) {
          ++n;
          break;
        }
    return n;
  }
  // The screen as the last step of the script found it.
  const platform::Screen& last() const { return shown.back(); }
  static std::string dump(const platform::Screen& s) {
    std::string out = "\n";
    for (int r = 1; r <= platform::screen_rows; ++r) out += s.text(r) + "\n";
    return out;
  }

  std::vector<platform::Screen> shown;
};

}  // namespace qm590::testing
