#pragma once
// What the radio can hold, value by value: the bands, the tables and the
// ranges and steps the editors choose from. The data check refuses data
// holding anything else before Program sends it, and Read refuses an image
// that decodes to anything else; both say which value, with the editor's
// message where the editor has one.

#include <array>
#include <cstdint>
#include <string>

#include "model/programming_data.h"

namespace qm590 {

// A value chosen from minimum to maximum by step.
struct ValueRange {
  int16_t minimum, maximum, step;
};
inline constexpr ValueRange battery_save_on_range{50, 2000, 50};    // ms
inline constexpr ValueRange battery_save_off_range{200, 2000, 50};  // ms
inline constexpr ValueRange battery_save_resume_range{2, 500, 2};   // s
inline constexpr ValueRange tx_inhibit_range{2, 500, 2};            // s
inline constexpr ValueRange first_delay_range{50, 2550, 50};        // ms
// The TX time-out time, in minutes.
inline constexpr double time_out_minimum = 0.5, time_out_maximum = 8.5, time_out_step = 0.5;
// The two extra times go to the radio in tenths of a second, one byte each.
inline constexpr double extra_time_maximum = 25.5;

bool in_value_range(double value, const ValueRange& range);

// The DTMF speeds of the radio: tone_on with its paired tone_off, or with
// tone_off equal to tone_on.
struct DtmfSpeed {
  int16_t tone_on;
  int16_t tone_off;
};
inline constexpr std::array<DtmfSpeed, 5> dtmf_speeds = {
    {{80, 40}, {160, 80}, {300, 160}, {600, 300}, {1200, 600}}};
bool is_dtmf_speed(int16_t tone_on, int16_t tone_off);

// Whether a frequency (MHz) lies in the band's range; false for a band other
// than U or V.
bool frequency_in_band(double mhz, int16_t band);

// The first value of the data that the radio cannot hold, in the order of
// the data file: the band, then each channel field by field, then the common
// data. channel 1..13 with a ChannelField number, or channel 0 (field 0) for
// the band and the common data.
struct DataRefusal {
  int16_t channel = 0;
  int field = 0;
  std::string message;  // the editor's message, "|" ending each line
  std::string reason;   // one line: where, the value, the message; empty when nothing is refused
  bool refused() const { return !reason.empty(); }
};
DataRefusal data_refusal(const ProgrammingData& data);

}  // namespace qm590
