#pragma once
// The characters a code holds (an ANI or emergency code, a name): what the
// code field takes as it is typed and what a code read from a file must be.
// Both the toolkit and the model reach it, so it lies at the bottom.

#include <string_view>

namespace qm590::platform {

inline constexpr std::string_view code_specials = "!#$%&'*[]^_`{|}~";

// The character as a code holds it (letters upper-cased), or 0 when no code
// can hold it.
constexpr char code_character(char c) {
  const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  if ((upper >= 'A' && upper <= 'Z') || (c >= '0' && c <= '9') || c == '.') return upper;
  return code_specials.find(c) != std::string_view::npos ? c : 0;
}

}  // namespace qm590::platform
