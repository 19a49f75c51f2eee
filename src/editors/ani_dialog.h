#pragma once
// The DTMF dialog of the common data: the delay before the first tone, the
// tone on and off times, when the ANI code is sent, and the ANI code.

#include <cstdint>

namespace qm590 {

// The dialog's fields.
inline constexpr int ani_first_delay_field = 1;
inline constexpr int ani_tone_on_field = 2;
inline constexpr int ani_tone_off_field = 3;
inline constexpr int ani_timing_field = 4;
inline constexpr int ani_code_field = 5;

// The lowest tone times; both lists end at 1200 ms.
inline constexpr int16_t lowest_tone_on = 80;
inline constexpr int16_t lowest_tone_off = 40;

// One step through a tone list: "+" doubles (320 is taken as 300), "-"
// halves to the nearest integer, ties to even (150 is taken as 160); leaving
// lowest..1200 wraps to the other end.
int16_t stepped_tone(int event, int16_t value, int16_t lowest);

// After a change of the Tone On or Tone Off field (its number): brings the
// other time into a valid pair. True when the other time changed.
bool pair_tones(int field, int16_t& tone_on, int16_t& tone_off);

// "+" or "-" on the Tone On or Tone Off field: steps that time and brings the
// other one into a valid pair (off equal to on, or the next lower time).
// True when the other time changed.
bool change_tone(int field, int event, int16_t& tone_on, int16_t& tone_off);

// The dialog "DTMF": OK stores the first delay, the tone times, the ANI
// transmit timing and the ANI code (a single blank when empty) in
// programming_data.common; Cancel and Esc leave it as it was.
void edit_ani_settings();

}  // namespace qm590
