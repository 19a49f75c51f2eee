#pragma once
// Text that came from outside (a file's lines, a CSV cell, a file or device
// name) on its way into a message for the terminal: a control byte in it
// could move the cursor, retitle the window or hide the rest of the line.

#include <string>
#include <string_view>

namespace qm590::platform {

// The text with every control byte written as \xHH in lower-case hex
// ("\x1b" for Esc): the bytes below 0x20, 0x7F, the C1 controls U+0080 to
// U+009F in UTF-8, and any byte that is not part of a valid UTF-8 sequence.
// Printable ASCII and valid UTF-8 pass unchanged, the backslash too.
std::string escape_control_bytes(std::string_view text);

// The text without the UTF-8 byte order mark that some editors put at the
// start of a file (EF BB BF); any other text as it is.
std::string_view without_byte_order_mark(std::string_view text);

}  // namespace qm590::platform
