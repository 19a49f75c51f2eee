#include "toolkit/mouse.h"

#include "platform/terminal.h"

namespace qm590 {
namespace {

MouseState last_report;
// The mouse cursor shows while this is 0: show counts up to 0, hide counts
// down without limit, so nested hide/show pairs leave it as it was.
int show_level = -1;

}  // namespace

bool mouse_present() { return platform::backend().mouse_available(); }

void ui_mouse_show() {
  if (mouse_present() && show_level < 0) ++show_level;
}

void ui_mouse_hide() {
  if (mouse_present()) --show_level;
}

bool mouse_visible() { return mouse_present() && show_level == 0; }

MouseState mouse_state() { return last_report; }

void mouse_update(const MouseState& state) { last_report = state; }

void mouse_reset() {
  last_report = {};
  show_level = -1;
}

}  // namespace qm590
