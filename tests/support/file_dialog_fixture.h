#pragma once
// A file command test: the headless screen with a recorder, a fresh current
// directory, the data at its defaults and no data file chosen.

#include <string>

#include "file_dialogs/file_chooser.h"
#include "model/defaults.h"
#include "support/headless_fixture.h"
#include "support/screen_recorder.h"
#include "support/temp_dir.h"

namespace qm590::testing {

// An operator who answers only what is asked: the polls of a long operation
// for Esc see no key, and the script goes to the dialogs that wait for one.
class KeysOnlyWhenAsked final : public platform::TerminalBackend {
 public:
  explicit KeysOnlyWhenAsked(platform::TerminalBackend& next) : next_(next) { platform::use_backend(this); }
  ~KeysOnlyWhenAsked() override { platform::use_backend(&next_); }
  KeysOnlyWhenAsked(const KeysOnlyWhenAsked&) = delete;
  KeysOnlyWhenAsked& operator=(const KeysOnlyWhenAsked&) = delete;

  void present(const platform::Screen& s, int row, int col, bool visible) override {
    next_.present(s, row, col, visible);
  }
  platform::Input read_input(int timeout_ms) override {
    return timeout_ms == 0 ? platform::Input{} : next_.read_input(timeout_ms);
  }
  void beep() override { next_.beep(); }
  bool mouse_available() const override { return next_.mouse_available(); }

 private:
  platform::TerminalBackend& next_;
};

class FileDialogTest : public HeadlessTest {
 protected:
  FileDialogTest() {
    dir.enter();
    set_defaults();
    data_file_name.clear();
  }

  // True when some screen shown during the test held the text.
  bool was_shown(const std::string& text) const {
    for (const platform::Screen& s : shown.screens())
      for (int r = 1; r <= platform::screen_rows; ++r)
        if (s.text(r).find(text) != std::string::npos) return true;
    return false;
  }

  TempDir dir;
  ScreenRecorder shown{term};
};

}  // namespace qm590::testing
