#include "model/number_text.h"

#include <charconv>
#include <cmath>

namespace qm590 {

std::string number_text(double value) {
  // to_chars, unlike printf, ignores the locale: the point stays a point.
  char digits[64];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, std::fabs(value), std::chars_format::general, 16);
  std::string text(digits, ec == std::errc() ? end : digits);
  if (text.size() > 1 && text[0] == '0' && text[1] == '.') text.erase(0, 1);
  return (value < 0 ? "-" : " ") + text;
}

std::string number_field(double value) { return number_text(value) + " "; }

}  // namespace qm590
