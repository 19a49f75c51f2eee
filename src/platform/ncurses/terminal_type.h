#pragma once
// Whether the terminal named by TERM can show the 80x25 screen, asked of its
// description before anything on the terminal is changed.

#include <string>

namespace qm590::platform {

// False, with one line naming TERM and what it lacks in `error`, when the
// type is unknown, cannot place the cursor, or has fewer than 80 columns.
bool terminal_type_usable(std::string& error);

}  // namespace qm590::platform
