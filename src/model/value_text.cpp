#include "model/value_text.h"

#include <array>

#include "model/entry_rules.h"
#include "model/number_text.h"
#include "model/programming_data.h"

namespace qm590 {

namespace {

// Texts of the enumerated kinds, by value 1, 2, 3, ...; the last text also
// serves every value not listed before it.
struct KindTexts {
  int kind;
  std::array<const char*, 4> texts;
  int count;
};

constexpr KindTexts kind_texts[] = {
    {kind_on_off, {" OFF ", " ON "}, 2},
    {kind_ani_timing, {" ANI OFF ", " PTT ON ", " PTT OFF ", " PTT ON/OFF "}, 4},
    {kind_tone_type, {" NO TONE ", " CTCSS ", " DCS INVERT ", " DCS NONINVERT "}, 4},
    {kind_no_yes, {" NO ", " YES "}, 2},
    {kind_ani_emergency, {" OFF ", " ANI ", " EMERGENCY "}, 3},
    {kind_lock_out, {" OFF ", " BUSY LOCK OUT ", " TONE BUSY LOCK OUT "}, 3},
};

const KindTexts* find_kind(int kind) {
  for (const auto& k : kind_texts) {
    if (k.kind == kind) return &k;
  }
  return nullptr;
}

// A tone or code between its blanks; an index outside its table draws nothing.
std::string tone_value(const std::string& text) { return text.empty() ? text : " " + text + " "; }

}  // namespace

std::string value_text(int kind, int value, double real, int width) {
  switch (kind) {
    case kind_integer_time:
      return number_field(value);
    case kind_minutes: {
      // Below one minute the text has no zero before the point and is one
      // character shorter.
      int cut = real >= 0.999 ? width : width - 1;
      std::string text = number_text(real);
      if (cut < 0) cut = 0;
      if (text.size() > static_cast<std::size_t>(cut)) text.resize(static_cast<std::size_t>(cut));
      return text + " ";
    }
    case kind_ctcss_tone:
      return tone_value(ctcss_tone_text(value));
    case kind_dcs_code:
      return tone_value(dcs_code_text(value));
    default:
      break;
  }
  const KindTexts* k = find_kind(kind);
  if (k == nullptr) return "";
  int i = (value >= 1 && value < k->count) ? value - 1 : k->count - 1;
  return k->texts[static_cast<std::size_t>(i)];
}

std::string trimmed_value_text(int kind, int value, double real, int width) {
  return trim_blanks(value_text(kind, value, real, width));
}

std::string shown_tone(int16_t type, int16_t index) {
  if (type <= tone_none) return trimmed_value_text(kind_tone_type, tone_none);
  const std::string tone = trimmed_value_text(type == tone_ctcss ? kind_ctcss_tone : kind_dcs_code, index);
  return trimmed_value_text(kind_tone_type, type) + " " + (tone.empty() ? "?" : tone);
}

}  // namespace qm590

namespace qm590 {

std::string priority_text(int16_t mark) {
  static const char* const texts[priority_mark_count] = {"OFF", "FIRST", "SECOND"};
  return texts[mark >= 1 && mark <= priority_mark_count ? mark - 1 : 0];
}

namespace {

// Adds one to a text of decimal digits, keeping its width unless it carries
// out of the first digit.
std::string increment_digits(std::string digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return digits;
    }
    digits[i] = '0';
  }
  return "1" + digits;
}

// A value entered once as four decimals can come back from a file or the
// radio a hair off; these repairs put the last digits back.
std::string repaired_fraction(const std::string& f, std::string& integer) {
  if (f == "9999") {
    integer = increment_digits(integer);
    return "0000";
  }
  if (f.substr(1) == "999") return increment_digits(f.substr(0, 1)) + "000";
  if (f.substr(2) == "99") return increment_digits(f.substr(0, 2)) + "00";
  if (f[3] == '9') return increment_digits(f.substr(0, 3)) + "0";
  if (f[3] == '1') return f.substr(0, 3) + "0";
  return f;
}

}  // namespace

std::string frequency_text(double mhz) {
  if (mhz <= 100.0) return "000.0000";
  std::string text = trim_blanks(number_text(mhz));
  const std::size_t point = text.find('.');
  std::string integer = text.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1, 4);
  fraction.resize(4, '0');
  fraction = repaired_fraction(fraction, integer);
  return integer + "." + fraction;
}

}  // namespace qm590
