#pragma once
// The key strings of the PC keyboard: printable keys and control keys are one
// character; extended keys are a zero byte followed by the scan code.

#include <string>

namespace qm590::keys {

inline std::string extended(unsigned char scan_code) { return std::string(1, '\0') + char(scan_code); }

inline const std::string enter = "\r";
inline const std::string esc = "\x1b";
inline const std::string tab = "\t";
inline const std::string backspace = "\b";
inline const std::string ctrl_x = "\x18";
inline const std::string space = " ";

inline const std::string shift_tab = extended(0x0F);
inline const std::string home = extended(0x47);
inline const std::string up = extended(0x48);
inline const std::string page_up = extended(0x49);
inline const std::string left = extended(0x4B);
inline const std::string right = extended(0x4D);
inline const std::string end = extended(0x4F);
inline const std::string down = extended(0x50);
inline const std::string page_down = extended(0x51);
inline const std::string insert = extended(0x52);
inline const std::string del = extended(0x53);

// F1..F10: scan codes 0x3B..0x44.
inline std::string f(int n) { return extended(static_cast<unsigned char>(0x3A + n)); }

// Alt with a letter: the PC scan code of that letter's key.
std::string alt(char letter);

}  // namespace qm590::keys
