#pragma once
// A terminal for tests: input comes from a script, every cell can be read, and
// beeps are counted. When a dialog waits for input that the script does not
// hold, the failure is recorded and Esc is answered from then on, so every
// modal loop unwinds and the test can report what was awaited.

#include <deque>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/enlarge_notice.h"
#include "platform/terminal.h"

namespace qm590::platform {

class HeadlessTerminal final : public TerminalBackend {
 public:
  // Installs itself as the backend; the destructor puts the do-nothing one back.
  HeadlessTerminal();
  ~HeadlessTerminal() override;
  HeadlessTerminal(const HeadlessTerminal&) = delete;
  HeadlessTerminal& operator=(const HeadlessTerminal&) = delete;

  // The script. A key is a key string (keys.h); type() queues one key per character.
  void key(const std::string& key_string);
  // A key pressed early, before the program asks for one: a discard of the
  // input throws it away, while key() stands for a key pressed when asked.
  void key_typed_ahead(const std::string& key_string);
  // How many keys typed ahead were thrown away.
  int discarded() const { return discarded_; }
  void type(const std::string& text);
  // A press of the left button at a cell, followed by its release.
  void click(int row, int col);
  void press(int row, int col);
  void release(int row, int col);
  // The operator ends the program from the request to enlarge the terminal.
  void leave();
  // The operator waits this long before the next step of the script: when the
  // program reads on, it sleeps on the program's clock first (a manual clock
  // moves at once; a test without one ends at the pause).
  void pause(Duration length);
  // The signal is raised here in the script, while the program waits for
  // the next step (a stop signal at a prompt); it gives no input.
  void raise_signal(int signal_number);
  // The terminal's size changes here in the script; while it is smaller
  // than the screen, keys go to the request to enlarge it, as on a real one.
  void resize(int cols, int rows);
  // The size from now on, before anything is read (a terminal too small
  // from the start).
  void set_size(int cols, int rows);
  bool fits() const { return cols_ >= screen_cols && rows_ >= screen_rows; }
  // Each request to enlarge as it was drawn, its lines ending in "\n", one
  // entry each time what it said changed.
  const std::vector<std::string>& notices_shown() const { return notices_shown_; }
  std::size_t pending() const { return script_.size(); }

  int beeps() const { return beeps_; }
  // True once something waited on an empty script.
  bool starved() const { return starved_; }
  void set_mouse_available(bool available) { mouse_ = available; }
  void set_no_colour_asked(bool monochrome) { no_colour_asked_ = monochrome; }
  int cursor_row() const { return cursor_row_; }
  int cursor_col() const { return cursor_col_; }
  bool cursor_visible() const { return cursor_visible_; }

  // Screen rows as UTF-8 text, for assertions and failure output.
  static std::string row(int r);
  static std::string dump();

  void present(const Screen& screen, int cursor_row, int cursor_col, bool cursor_visible) override;
  Input read_input(int timeout_ms) override;
  void beep() override { ++beeps_; }
  void discard_input() override;
  bool mouse_available() const override { return mouse_; }
  bool no_colour_asked() const override { return no_colour_asked_; }

 private:
  struct Step {
    Input in;
    bool leave = false;
    bool typed_ahead = false;  // thrown away by a discard of the input
    Duration pause{0};         // a wait, not an input
    int cols = 0, rows = 0;    // above 0: the terminal takes this size
    int signal = 0;            // above 0: raised, not an input
  };
  void add(const Input& in) { script_.push_back({in, false, false, Duration{0}}); }
  // What a step gives the reader: nothing while the request to enlarge takes it.
  Input take(const Step& step);
  // The request to enlarge is drawn (a real terminal draws it at once on a
  // shrink and when what it says changes).
  void draw_notice();
  std::deque<Step> script_;
  int discarded_ = 0;
  int beeps_ = 0;
  bool starved_ = false;
  int reads_after_end_ = 0;
  bool mouse_ = true;
  bool no_colour_asked_ = false;
  int cursor_row_ = 1;
  int cursor_col_ = 1;
  bool cursor_visible_ = false;
  int cols_ = screen_cols;
  int rows_ = screen_rows;
  EnlargeNotice notice_;
  std::vector<std::string> notices_shown_;
};

}  // namespace qm590::platform
