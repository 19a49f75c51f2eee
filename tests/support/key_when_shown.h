#pragma once
// Presses a key once the screen shows a text: for an alert that comes after
// a wait which takes every key typed ahead (printing looks at the keyboard
// while the printer keeps it waiting). Install it after the terminal it wraps.

#include <string>

#include "platform/headless_terminal.h"
#include "platform/terminal.h"

namespace qm590::testing {

class KeyWhenShown final : public platform::TerminalBackend {
 public:
  KeyWhenShown(platform::HeadlessTerminal& term, platform::TerminalBackend& next, std::string text, std::string key)
      : term_(term), next_(next), text_(std::move(text)), key_(std::move(key)) {
    platform::use_backend(this);
  }
  ~KeyWhenShown() override { platform::use_backend(&next_); }
  KeyWhenShown(const KeyWhenShown&) = delete;
  KeyWhenShown& operator=(const KeyWhenShown&) = delete;

  int pressed() const { return pressed_; }

  void present(const platform::Screen& s, int r, int c, bool v) override {
    shows_ = false;
    for (int row = 1; row <= platform::screen_rows; ++row) shows_ = shows_ || s.text(row).find(text_) != std::string::npos;
    next_.present(s, r, c, v);
  }
  platform::Input read_input(int timeout_ms) override {
    if (shows_ && term_.pending() == 0) {
      term_.key(key_);
      ++pressed_;
      shows_ = false;
    }
    return next_.read_input(timeout_ms);
  }
  void beep() override { next_.beep(); }
  bool mouse_available() const override { return next_.mouse_available(); }

 private:
  platform::HeadlessTerminal& term_;
  platform::TerminalBackend& next_;
  std::string text_;
  std::string key_;
  bool shows_ = false;
  int pressed_ = 0;
};

}  // namespace qm590::testing
