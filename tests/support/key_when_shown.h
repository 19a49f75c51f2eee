#pragma once
// Presses a key once the screen shows a text: for an alert that comes after
// a wait which takes every key typed ahead (printing looks at the keyboard
// while the printer keeps it waiting, Read while it waits for the radio).
// With several keys, one each time nothing is pending while the text shows,
// in turn; the last one again after that. Or, once, a signal raised there
// (a stop signal at an alert). Install it after the terminal it wraps.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/headless_terminal.h"
#include "platform/terminal.h"

namespace qm590::testing {

class KeyWhenShown final : public platform::TerminalBackend {
 public:
  KeyWhenShown(platform::HeadlessTerminal& term, platform::TerminalBackend& next, std::string text,
               std::string key)
      : KeyWhenShown(term, next, std::move(text), std::vector<std::string>{std::move(key)}) {}
  KeyWhenShown(platform::HeadlessTerminal& term, platform::TerminalBackend& next, std::string text,
               std::vector<std::string> keys)
      : term_(term), next_(next), text_(std::move(text)), keys_(std::move(keys)) {
    platform::use_backend(this);
  }
  KeyWhenShown(platform::HeadlessTerminal& term, platform::TerminalBackend& next, std::string text, int signal)
      : term_(term), next_(next), text_(std::move(text)), signal_(signal) {
    platform::use_backend(this);
  }
  ~KeyWhenShown() override { platform::use_backend(&next_); }
  KeyWhenShown(const KeyWhenShown&) = delete;
  KeyWhenShown& operator=(const KeyWhenShown&) = delete;

  int pressed() const { return pressed_; }

  void present(const platform::Screen& s, int r, int c, bool v) override {
    shows_ = false;
    for (int row = 1; row <= platform::screen_rows; ++row)
      shows_ = shows_ || s.text(row).find(text_) != std::string::npos;
    next_.present(s, r, c, v);
  }
  platform::Input read_input(int timeout_ms) override {
    if (shows_ && term_.pending() == 0 && signal_ > 0) {
      term_.raise_signal(signal_);
      signal_ = -1;  // once
    } else if (shows_ && term_.pending() == 0 && !keys_.empty()) {
      term_.key(keys_[std::min(static_cast<std::size_t>(pressed_), keys_.size() - 1)]);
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
  std::vector<std::string> keys_;
  int signal_ = 0;
  bool shows_ = false;
  int pressed_ = 0;
};

}  // namespace qm590::testing
