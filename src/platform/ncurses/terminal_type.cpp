#include "platform/ncurses/terminal_type.h"

#include <cstdlib>

#include "platform/terminal.h"

// Last, and apart from ncurses_terminal.cpp: term.h defines a macro for
// every capability name.
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <unistd.h>

namespace qm590::platform {

bool terminal_type_usable(std::string& error) {
  const char* term = std::getenv("TERM");
  const std::string name = term != nullptr && *term != '\0' ? std::string("TERM=") + term : std::string();
  int status = 0;
  // Reads the description only; the terminal is not touched. Without the
  // environment the width is the description's, not the window's.
  use_env(FALSE);
  const bool known = !name.empty() && setupterm(nullptr, STDOUT_FILENO, &status) == OK;
  use_env(TRUE);
  if (!known) {
    error = name.empty() ? "TERM is not set: the terminal type is not known"
                         : name + ": this terminal type is not known";
    return false;
  }
  const char* move_cursor = tigetstr("cup");
  const bool addressable = move_cursor != nullptr && move_cursor != reinterpret_cast<const char*>(-1);
  const int width = tigetnum("cols");
  del_curterm(cur_term);
  if (!addressable) {
    error = name + ": this terminal cannot move the cursor (no cursor addressing)";
    return false;
  }
  if (width > 0 && width < screen_cols) {
    error = name + ": this terminal has " + std::to_string(width) + " columns, fewer than 80";
    return false;
  }
  return true;
}

}  // namespace qm590::platform
