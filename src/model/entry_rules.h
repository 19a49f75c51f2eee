#pragma once
// The rules a channel must meet before it is stored or copied, with the
// operator's message for each, the band learned from the first valid
// frequency, and the DTMF code check.

#include <cstdint>
#include <string>

#include "model/channel_field.h"
#include "model/programming_data.h"

namespace qm590 {

// The number a text begins with (leading blanks skipped, an optional sign,
// digits with one optional point); 0 when it begins with none.
double text_number(const std::string& text);

// A text without its leading and trailing blanks, or without the trailing ones.
std::string trim_blanks(const std::string& text);
std::string trim_right_blanks(const std::string& text);

// The band whose range holds the frequency (MHz), band_unset for neither.
int16_t band_of_frequency(double mhz);

// 0 when the frequency text reads as 0 or lies in the band, 1 when it is out
// of range. While the band is not yet known a frequency of band U or V sets it.
int check_frequency(const std::string& text, int16_t& band);
// The same on programming_data.band.
int check_frequency(const std::string& text);

// Why a channel editor's field is refused: the operator's message ("|" ends
// each line) and the rectangle of the alert that shows it. No text when the
// field passes.
struct FieldRefusal {
  const char* text = nullptr;
  int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
  bool refused() const { return text != nullptr; }
};

// The channel editor's refusal of an RX or TX frequency outside the band's
// range; it names band V's range for band V, band U's for any other.
FieldRefusal out_of_band_refusal(ChannelField field, int16_t band);

// The channel editor's rule for one field (a ChannelField's number). The six
// values are the working copy's; text is the RX frequency text for fields 1
// and 2, the TX frequency text for 3 to 6 and the emergency code for 11.
// Fields without a rule always
// pass. A frequency may set the data's band, as check_frequency does.
FieldRefusal channel_field_refusal(ProgrammingData& data, int field, int16_t rx_tone_type, int16_t tx_tone_type,
                                   int16_t tx_time_out_timer, int16_t tx_inhibit_timer, int16_t lock_out,
                                   int16_t ani_emergency, const std::string& text);
// The same on programming_data.
FieldRefusal channel_field_refusal(int field, int16_t rx_tone_type, int16_t tx_tone_type,
                                   int16_t tx_time_out_timer, int16_t tx_inhibit_timer, int16_t lock_out,
                                   int16_t ani_emergency, const std::string& text);

// The codes a channel's signalling needs before it is stored: an EMERGENCY
// channel its emergency code, an ANI channel the common ANI code. The
// refusal's rectangle is that of the channel editor's alert.
FieldRefusal signalling_refusal(const CommonData& common, int16_t ani_emergency,
                                const std::string& emergency_code);
// The same with programming_data's common data.
FieldRefusal signalling_refusal(int16_t ani_emergency, const std::string& emergency_code);

// False for the pairs the radio does not have: CTCSS one way and DCS the other.
bool tone_types_combine(int16_t rx_tone_type, int16_t tx_tone_type);

// The ANI dialog's refusal of a code holding such a character.
inline constexpr const char* bad_ani_code_message =
    "Invalid ANI Code|ANI code should only contain 0-9, A-D, *, #|";

// 0 when the text is a valid DTMF code, else the position (from 1) of a
// character that no code may hold.
int find_bad_code_character(const std::string& text);

}  // namespace qm590
