/*
 * A terminal backend without a display: it plays back a queue of scripted steps as if a user were
 * typing, clicking, resizing or waiting. The scripting methods append steps, and read_input()
 * takes them from the front, with take() turning a step into input or a side effect. While the set
 * size is too small, keys go to the notice instead of the program, and its texts are recorded.
 */
#include "platform/headless_terminal.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/keys.h"

namespace qm590::platform {

HeadlessTerminal::HeadlessTerminal() { use_backend(this); }

HeadlessTerminal::~HeadlessTerminal() {
  // A backend registered later stays in place when this one goes.
  if (&backend() == this) use_backend(nullptr);
}

void HeadlessTerminal::key(const std::string& key_string) {
  Input in;
  in.kind = InputKind::key;
  in.key = key_string;
  add(in);
}

void HeadlessTerminal::key_typed_ahead(const std::string& key_string) {
  key(key_string);
  script_.back().typed_ahead = true;
}

void HeadlessTerminal::discard_input() {
  // Stops at the first step not typed ahead, so such keys queued behind a pause or an ordinary key
  // survive.
  while (!script_.empty() && script_.front().typed_ahead) {
    script_.pop_front();
    ++discarded_;
  }
}

void HeadlessTerminal::type(const std::string& text) {
  for (char c : text) key(std::string(1, c));
}

void HeadlessTerminal::press(int row, int col) {
  Input in;
  in.kind = InputKind::mouse;
  in.mouse = {row, col, true, false};
  add(in);
}

void HeadlessTerminal::release(int row, int col) {
  Input in;
  in.kind = InputKind::mouse;
  in.mouse = {row, col, false, false};
  add(in);
}

void HeadlessTerminal::leave() { script_.push_back({{}, true, false, Duration{0}}); }

void HeadlessTerminal::pause(Duration length) { script_.push_back({{}, false, false, length}); }

void HeadlessTerminal::raise_signal(int signal_number) {
  Step step;
  step.signal = signal_number;
  script_.push_back(step);
}

void HeadlessTerminal::resize(int cols, int rows) {
  Step step;
  step.cols = cols;
  step.rows = rows;
  script_.push_back(step);
}

// Takes effect at once, unlike resize(), which waits its turn in the script; the notice follows at
// the next present().
void HeadlessTerminal::set_size(int cols, int rows) {
  cols_ = cols;
  rows_ = rows;
}

void HeadlessTerminal::click(int row, int col) {
  press(row, col);
  release(row, col);
}

std::string HeadlessTerminal::row(int r) { return screen().text(r); }

std::string HeadlessTerminal::dump() {
  std::string out;
  for (int r = 1; r <= screen_rows; ++r) {
    char label[8];
    std::snprintf(label, sizeof label, "%2d|", r);
    out += label + row(r) + "|\n";
  }
  return out;
}

void HeadlessTerminal::present(const Screen&, int cursor_row, int cursor_col, bool cursor_visible) {
  if (fits()) notice_.screen_shown();
  else draw_notice();
  cursor_row_ = cursor_row;
  cursor_col_ = cursor_col;
  cursor_visible_ = cursor_visible;
}

void HeadlessTerminal::draw_notice() {
  std::string text;
  for (const std::string& line : notice_.lines(cols_, rows_)) text += line + "\n";
  // Only a text equal to the last one is skipped, so A, B, A is recorded as three notices.
  if (notices_shown_.empty() || notices_shown_.back() != text) notices_shown_.push_back(text);
}

Input HeadlessTerminal::take(const Step& step) {
  Input esc;
  esc.kind = InputKind::key;
  esc.key = keys::esc;
  if (step.leave) {
    request_leave();
    return esc;
  }
  if (step.signal > 0) {
    // raise() returns only after a handler has run, so its effects are in place before the next
    // step.
    std::raise(step.signal);
    return {};
  }
  if (step.cols > 0) {
    set_size(step.cols, step.rows);
    if (fits()) notice_.screen_shown();  // a real terminal redraws at once
    else draw_notice();
    return {};
  }
  if (fits()) return step.in;
  if (step.in.kind != InputKind::key) return {};  // nothing to click on
  switch (notice_.key(step.in.key)) {
    case NoticeKey::refused:
      beep();
      return {};
    case NoticeKey::ignored:
      return {};
    case NoticeKey::redraw:
      draw_notice();
      return {};
    case NoticeKey::leave:
      break;
  }
  // Esc goes with the request so that the waiting reader gets a key to act on.
  request_leave();
  return esc;
}

Input HeadlessTerminal::read_input(int timeout_ms) {
  while (!script_.empty()) {
    if (script_.front().pause > Duration{0}) {
      ClockSource& c = clock();
      if (c.follows_real_time()) {
        // A test would sleep for real: it has forgotten its manual clock.
        std::fprintf(stderr, "headless terminal: a pause in the script needs a manual clock\n");
        std::abort();
      }
      // A pause is slept through even when the caller only looks, and the step behind it is still
      // taken in the same call.
      c.sleep_until(c.now() + script_.front().pause);
      script_.pop_front();
      continue;
    }
    // A copy, because pop_front() destroys the step that front() refers to.
    Step step = script_.front();
    script_.pop_front();
    Input in = take(step);
    // A look at the keyboard takes one step; a wait goes on to the next.
    if (in.kind != InputKind::none || timeout_ms >= 0) return in;
  }
  if (timeout_ms == 0) return {};  // a look at the keyboard finds nothing waiting
  // A positive timeout also counts as starved and is answered with Esc; the screen is printed only
  // the first time.
  if (!starved_) {
    starved_ = true;
    std::fprintf(stderr, "headless terminal: waited for input after the script ended; screen:\n%s",
                 dump().c_str());
  }
  // A loop that ignores Esc would wait forever: stop the test instead of hanging.
  if (++reads_after_end_ > 1000) {
    std::fprintf(stderr, "headless terminal: a dialog does not end on Esc\n");
    std::abort();
  }
  Input esc;
  esc.kind = InputKind::key;
  esc.key = keys::esc;
  return esc;
}

}  // namespace qm590::platform
