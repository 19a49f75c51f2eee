#pragma once
// Keeps a copy of the screen each time it is presented, so a test can read a
// dialog as the operator saw it, after the dialog has closed and the screen
// beneath has come back. Install it after the HeadlessTerminal it wraps:
//
//   platform::HeadlessTerminal term;
//   testing::ScreenRecorder shown(term);
//   ... run the dialog ...
//   EXPECT_EQ(shown.row(9, 20, 59), "...");   // the last screen shown

#include <string>
#include <vector>

#include "platform/headless_terminal.h"
#include "platform/terminal.h"

namespace qm590::testing {

class ScreenRecorder final : public platform::TerminalBackend {
 public:
  explicit ScreenRecorder(platform::HeadlessTerminal& term) : term_(term) { platform::use_backend(this); }
  ~ScreenRecorder() override { platform::use_backend(&term_); }
  ScreenRecorder(const ScreenRecorder&) = delete;
  ScreenRecorder& operator=(const ScreenRecorder&) = delete;

  const std::vector<platform::Screen>& screens() const { return screens_; }
  // A row of the last screen presented, columns col1..col2, as UTF-8.
  std::string row(int r, int col1 = 1, int col2 = platform::screen_cols) const {
    return screens_.empty() ? std::string() : screens_.back().text(r, col1, col2);
  }
  const platform::Cell& cell(int r, int c) const { return screens_.back().at(r, c); }
  // The last screen presented that shows a text anywhere, or nullptr.
  const platform::Screen* last_showing(const std::string& text) const {
    for (auto it = screens_.rbegin(); it != screens_.rend(); ++it)
      for (int r = 1; r <= platform::screen_rows; ++r)
        if (it->text(r).find(text) != std::string::npos) return &*it;
    return nullptr;
  }
  void clear() { screens_.clear(); }

  void present(const platform::Screen& screen, int row, int col, bool visible) override {
    screens_.push_back(screen);
    term_.present(screen, row, col, visible);
  }
  platform::Input read_input(int timeout_ms) override { return term_.read_input(timeout_ms); }
  void beep() override { term_.beep(); }
  void discard_input() override { term_.discard_input(); }
  bool mouse_available() const override { return term_.mouse_available(); }
  bool no_colour_asked() const override { return term_.no_colour_asked(); }

 private:
  platform::HeadlessTerminal& term_;
  std::vector<platform::Screen> screens_;
};

}  // namespace qm590::testing
