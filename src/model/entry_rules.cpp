/*
 * Decides whether a value entered for a channel may stand, and supplies the alert to show when it
 * may not. channel_field_refusal runs the rule of one field in field_refusal, which yields an
 * index into the table of alerts. The frequency rules also keep state: while the band is unset,
 * the first frequency that lies in a band sets it, and later ones are held to it. The text helpers
 * read numbers and codes out of padded fields, and the remaining checks cover missing signalling
 * codes and pairs of tone types.
 */
#include "model/entry_rules.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

#include "model/data_ranges.h"
#include "model/programming_data.h"

namespace qm590 {

namespace {

// A frequency "equals zero" for the tone and timer rules below 1 MHz.
bool equals_zero(const std::string& frequency_text) { return text_number(frequency_text) < 1.0; }

// Every refusal of a channel field: its message ("|" ends each line) and the
// alert's rectangle on the screen.
enum Refusal {
  rx_out_of_band_u,
  rx_out_of_band_v,
  rx_tone_without_frequency,
  tx_out_of_band_u,
  tx_out_of_band_v,
  tx_tone_without_frequency,
  time_out_common_off,
  time_out_without_frequency,
  inhibit_common_off,
  inhibit_without_frequency,
  inhibit_without_time_out,
  tone_lock_out_without_tone,
  ani_without_dtmf_ani,
  bad_emergency_code,
  // Stands after the last real refusal, so it equals the number of rows in the table and is no
  // valid index into it.
  no_refusal,
};

// Rows are looked up by their Refusal value, so they must follow the order of the enum. The
// assertion below catches a missing or extra row, but not two that are swapped.
constexpr FieldRefusal refusal_alerts[] = {
    {"RX frequency is out of range [402-512] MHz", 8, 31, 11, 77},
    {"RX frequency is out of range [138-175] MHz", 8, 31, 11, 77},
    {"You cannot select RX tone type|while RX frequency equals zero|", 9, 31, 13, 68},
    {"TX frequency is out of range [402-512] MHz", 10, 31, 13, 77},
    {"TX frequency is out of range [138-175] MHz", 10, 31, 13, 77},
    {"You cannot select TX tone type|while TX frequency equals zero|", 11, 31, 15, 68},
    {"You cannot select TX Time-out Timer for this|"
     "channel if Time-out Timer in Common Data is OFF|",
     12, 19, 16, 70},
    {"You cannot select TX Time-out Timer|while TX frequency equals zero|", 12, 28, 16, 70},
    {"You cannot select TX Inhibit timer for this channel|"
     "if Time-out Timer in Common Data is OFF|",
     13, 18, 17, 74},
    {"You cannot select TX Inhibit timer|while TX frequency equals zero|", 13, 29, 17, 70},
    {"You cannot select TX Inhibit Timer|while TX Time-out Timer is OFF|", 13, 29, 17, 70},
    {"You cannot select TONE BUSY LOCK OUT|while RX Tone Type is OFF|", 14, 34, 18, 76},
    {"You cannot select ANI while ANI|in DTMF is OFF|", 16, 29, 20, 77},
    {"Invalid Emergency Code|Emergency code should only contain 0-9, A-D, *, #|", 19, 24, 23, 77},
};
static_assert(std::size(refusal_alerts) == no_refusal);

// The range message names band V's range only once band V is known.
Refusal out_of_band(Refusal in_band_u, Refusal in_band_v, int16_t band) {
  return band == band_v ? in_band_v : in_band_u;
}

// What text holds depends on the field: the frequency itself for a frequency field, the frequency
// of the same side for a tone type, the TX frequency for the two timers, the code for the
// emergency code. data is not const because check_frequency may set its band.
Refusal field_refusal(ProgrammingData& data, int field, int16_t rx_tone_type, int16_t tx_tone_type,
                      int16_t tx_time_out_timer, int16_t tx_inhibit_timer, int16_t lock_out, int16_t ani_emergency,
                      const std::string& text) {
  const CommonData& common = data.common;
  switch (static_cast<ChannelField>(field)) {
    case ChannelField::rx_frequency:
      // The check may set data.band, so the message is chosen from the band as it stands
      // afterwards. If it is still unset, the frequency lay in neither band and the message gives
      // the U range.
      if (check_frequency(text, data.band) != 0) return out_of_band(rx_out_of_band_u, rx_out_of_band_v, data.band);
      break;
    case ChannelField::rx_tone_type:
      // Going back to tone_none passes at any frequency. An empty text reads as 0 and so counts as
      // no frequency.
      if (equals_zero(text) && rx_tone_type > tone_none) return rx_tone_without_frequency;
      break;
    case ChannelField::tx_frequency:
      if (check_frequency(text, data.band) != 0) return out_of_band(tx_out_of_band_u, tx_out_of_band_v, data.band);
      break;
    case ChannelField::tx_tone_type:
      if (equals_zero(text) && tx_tone_type > tone_none) return tx_tone_without_frequency;
      break;
    case ChannelField::time_out:
      // The common timer comes first: when it is off and the TX frequency is zero too, the alert
      // speaks of the common data.
      if (common.time_out_timer == off && tx_time_out_timer == on) return time_out_common_off;
      if (equals_zero(text) && tx_time_out_timer > off) return time_out_without_frequency;
      break;
    case ChannelField::inhibit:
      if (common.time_out_timer == off && tx_inhibit_timer == on) return inhibit_common_off;
      if (equals_zero(text) && tx_inhibit_timer > off) return inhibit_without_frequency;
      // Tested last, so the channel's own time-out timer is named only when the common timer and
      // the frequency raise no objection.
      if (tx_inhibit_timer > off && tx_time_out_timer == off) return inhibit_without_time_out;
      break;
    case ChannelField::lock_out:
      if (lock_out == tone_busy_lock_out && rx_tone_type == tone_none) {
        return tone_lock_out_without_tone;
      }
      break;
    case ChannelField::ani_emergency:
      // Looks at the transmit timing, not at the code; a blank ANI code is left to
      // signalling_refusal.
      if (ani_emergency == ani_emergency_ani && common.ani_transmit_timing == ani_timing_off) {
        return ani_without_dtmf_ani;
      }
      break;
    case ChannelField::emergency_code:
      if (find_bad_code_character(text) != 0) return bad_emergency_code;
      break;
    // Fields without a rule here, such as low_power, and numbers outside the enum are accepted.
    default:
      break;
  }
  return no_refusal;
}

}  // namespace

std::string trim_right_blanks(const std::string& text) {
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string trim_blanks(const std::string& text) {
  std::string right = trim_right_blanks(text);
  // For an empty string find_first_not_of gives npos, and substr(npos) would throw; min turns it
  // into the size, 0.
  return right.substr(std::min(right.find_first_not_of(' '), right.size()));
}

// Reads the number at the start and ignores what follows: " 402.5 MHz" gives 402.5 and "-.5" gives
// -0.5. There is no error result: a text without digits gives 0, so a caller cannot tell "abc"
// from "0".
double text_number(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::size_t start = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  }
  // Only digits and one point reach from_chars, which would otherwise take an exponent or "inf" as
  // well: "1e5" reads as 1. The sign is handled apart because from_chars does not accept "+".
  std::string_view number(text.data() + start, i - start);
  if (number.find_first_of("0123456789") == std::string_view::npos) return 0.0;
  double value = 0.0;
  std::from_chars(number.data(), number.data() + number.size(), value);
  return negative ? -value : value;
}

// The two ranges do not overlap, so the order of the tests does not matter.
int16_t band_of_frequency(double mhz) {
  if (frequency_in_band(mhz, band_u)) return band_u;
  return frequency_in_band(mhz, band_v) ? band_v : band_unset;
}

// Works on the band of the global data, so merely checking a text can set it.
int check_frequency(const std::string& text) { return check_frequency(text, programming_data.band); }

// Returns 0 when the frequency is accepted and 1 when it is not. Starting from an unset band,
// "150" sets V and gives 0; "450" after it gives 1, because the band is fixed by then, though 450
// would fit U.
int check_frequency(const std::string& text, int16_t& band) {
  const double value = text_number(text);
  if (value == 0.0) return 0;  // no frequency, or a receive-only channel
  if (band == band_unset) band = band_of_frequency(value);
  // A band still unset here means that neither range took the value, so the comparison with V
  // fails as it must.
  return frequency_in_band(value, band == band_u ? band_u : band_v) ? 0 : 1;
}

// Any field other than rx_frequency gets the TX wording, so only the two frequency fields belong
// here.
FieldRefusal out_of_band_refusal(ChannelField field, int16_t band) {
  if (field == ChannelField::rx_frequency)
    return refusal_alerts[out_of_band(rx_out_of_band_u, rx_out_of_band_v, band)];
  return refusal_alerts[out_of_band(tx_out_of_band_u, tx_out_of_band_v, band)];
}

FieldRefusal channel_field_refusal(ProgrammingData& data, int field, int16_t rx_tone_type, int16_t tx_tone_type,
                                   int16_t tx_time_out_timer, int16_t tx_inhibit_timer, int16_t lock_out,
                                   int16_t ani_emergency, const std::string& text) {
  const Refusal refusal = field_refusal(data, field, rx_tone_type, tx_tone_type, tx_time_out_timer,
                                        tx_inhibit_timer, lock_out, ani_emergency, text);
  // no_refusal has to be sorted out before the lookup, which would otherwise read past the end of
  // the table.
  return refusal == no_refusal ? FieldRefusal{} : refusal_alerts[refusal];
}

FieldRefusal channel_field_refusal(int field, int16_t rx_tone_type, int16_t tx_tone_type,
                                   int16_t tx_time_out_timer, int16_t tx_inhibit_timer, int16_t lock_out,
                                   int16_t ani_emergency, const std::string& text) {
  return channel_field_refusal(programming_data, field, rx_tone_type, tx_tone_type, tx_time_out_timer,
                               tx_inhibit_timer, lock_out, ani_emergency, text);
}

FieldRefusal signalling_refusal(int16_t ani_emergency, const std::string& emergency_code) {
  return signalling_refusal(programming_data.common, ani_emergency, emergency_code);
}

// Asks only whether the code that the setting needs is there, and blanks alone count as missing.
// The emergency code belongs to the channel, the ANI code to the common data.
FieldRefusal signalling_refusal(const CommonData& common, int16_t ani_emergency,
                                const std::string& emergency_code) {
  if (ani_emergency == ani_emergency_emergency && trim_blanks(emergency_code).empty()) {
    return {"Please enter the EMERGENCY code", 18, 14, 20, 66};
  }
  if (ani_emergency == ani_emergency_ani && trim_blanks(common.ani_code).empty()) {
    return {"Please enter the ANI code in the|Common Data menu before select ANI|", 18, 14, 21, 70};
  }
  return {};
}

bool tone_types_combine(int16_t rx_tone_type, int16_t tx_tone_type) {
  // Relies on the DCS types being numbered above tone_ctcss and tone_none below it. Only CTCSS on
  // one side with DCS on the other clashes; tone_none goes with either.
  auto is_dcs = [](int16_t type) { return type > tone_ctcss; };
  return !((rx_tone_type == tone_ctcss && is_dcs(tx_tone_type)) ||
           (is_dcs(rx_tone_type) && tx_tone_type == tone_ctcss));
}

// Returns a position counted from 1, so that 0 can mean no bad character. It belongs to the first
// refused character in list order, not to the leftmost one: "1Z2E" gives 4, since E is tried
// before Z. A character in neither list passes, a blank among them.
int find_bad_code_character(const std::string& text) {
  // Letters past D first, then the punctuation the code fields let through.
  static const std::string refused_letters = "EFGHIJKLMNOPQRSTUVWXYZ";
  static const std::string refused_marks = "!$%^&_[]{}'.`~|";
  for (const std::string* refused : {&refused_letters, &refused_marks}) {
    for (char c : *refused) {
      std::size_t at = text.find(c);
      if (at != std::string::npos) return static_cast<int>(at) + 1;
    }
  }
  return 0;
}

}  // namespace qm590
