#pragma once
// The texts in which the editors show option values, without a screen: the
// dialogs draw them, and the commands that list channels print them.

#include <cstdint>
#include <string>

namespace qm590 {

// Value kinds.
inline constexpr int kind_integer_time = 1;  // battery save, inhibit time, DTMF timing
inline constexpr int kind_minutes = 2;       // TX time-out time, a real number
inline constexpr int kind_on_off = 3;
inline constexpr int kind_ani_timing = 6;
inline constexpr int kind_tone_type = 7;
inline constexpr int kind_no_yes = 8;  // the emergency flag
inline constexpr int kind_ani_emergency = 9;
inline constexpr int kind_lock_out = 10;
inline constexpr int kind_ctcss_tone = 12;  // index into the CTCSS tones
inline constexpr int kind_dcs_code = 13;    // index into the DCS codes

// The text a kind draws for a value, blanks included. width is the value
// area less 3 (kind 2 is cut to it); the integer serves every kind but 2,
// the real number serves kind 2. Values outside a tone table draw nothing.
std::string value_text(int kind, int value, double real, int width);

// The same text without the blanks around it, as a line of text shows it:
// "ON", "PTT ON/OFF", "100.0". width as above (the TIME-OUT TIMER window's
// minutes are cut to 4).
std::string trimmed_value_text(int kind, int value, double real = 0.0, int width = 4);
// A tone in one text: its type and, with a tone, the CTCSS tone or DCS code
// ("NO TONE", "CTCSS 100.0", "DCS INVERT 23"); "?" for an index outside the
// type's table.
std::string shown_tone(int16_t type, int16_t index);

}  // namespace qm590

namespace qm590 {

// A channel's priority mark (1 none, 2 first, 3 second) as lists and tables
// write it: "OFF", "FIRST", "SECOND"; a mark outside them is none.
inline constexpr int priority_mark_count = 3;
std::string priority_text(int16_t mark);

// The 8-character text a channel frequency shows in the editor: "000.0000"
// up to 100 MHz, else the integer part and four decimals, with the decimals
// of a value stored a hair off its raster put back on it (449.99999 shows
// as 450.0000, 450.1251 as 450.1250).
std::string frequency_text(double mhz);

}  // namespace qm590
