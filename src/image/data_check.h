#pragma once
// The programming data check: before the radio is programmed, every
// programmed frequency must be a whole multiple of one synthesizer step,
// chosen from five candidates. The step found is `reference_step`, which the
// radio image encodes.
//
// Frequencies are held as doubles in MHz; every test on the raster is made
// on whole hertz (frequency_hz), so that 450.0125 MHz is exactly 450012500 Hz
// and a step of 6.25 kHz exactly 6250 Hz.

#include <array>
#include <cstdint>
#include <string>

#include "model/programming_data.h"

namespace qm590 {

// The common synthesizer step in kHz; 0.0 while none has been found.
extern double reference_step;

// Candidate steps 1..5 in Hz: 2.5, 5.0, 6.25, 12.5 and 25.0 kHz.
inline constexpr int reference_step_count = 5;
inline constexpr std::array<int32_t, reference_step_count> reference_steps_hz = {2500, 5000, 6250, 12500, 25000};
// Candidate k (1..5) in kHz.
double reference_step_khz(int k);

// Only frequencies above 100 MHz are programmed; 0 stands for none.
bool is_programmed_frequency(double mhz);

// Result codes of the check.
inline constexpr int16_t check_passed = 0;
inline constexpr int16_t check_no_channel = 1;
inline constexpr int16_t check_no_common_step = 2;
inline constexpr int16_t check_out_of_range = 3;  // a value the radio cannot hold

// One candidate step tried on the 26 frequency slots (slot 2c-1 is the
// receive frequency of channel c, slot 2c its transmit frequency). A slot
// fits 2.5 kHz only when, besides lying on the step, its synthesizer can be
// set within 1250 Hz of it: otherwise the radio would sit on a neighbouring
// 2.5 kHz channel.
struct StepTest {
  int16_t compatible = 0;          // slots on the step, 0..26
  int16_t first_incompatible = 0;  // 1..26, 0 when every slot fits
  bool operator==(const StepTest&) const = default;
};
StepTest test_step(const ChannelTable& channels, int16_t band, int k);

// The outcome of the check on a channel set, without any screen.
struct DataCheck {
  int16_t result = check_passed;
  double step = 0.0;    // kHz, when the check passed
  int16_t channel = 0;  // the channel to open the editor on, when it failed
  // check_out_of_range: the ChannelField to open the editor on (channel 0:
  // the common data), the editor's message and the one-line reason.
  int field = 0;
  std::string message{};
  std::string reason{};
  bool operator==(const DataCheck&) const = default;
};
DataCheck find_reference_step(const ChannelTable& channels, int16_t band);

// The whole check, in its order: a programmed channel, every value within
// what the radio holds (data_refusal), then the common step.
DataCheck check_data(const ProgrammingData& data);

// test_step on programming_data; clears reference_step, and sets it to step k
// when all 26 slots fit.
StepTest test_reference_step(int k);

// What the check leaves in reference_step: the step found when it passed,
// 0.0 when no common step was found, unchanged when no channel is programmed.
void keep_reference_step(const DataCheck& check);

}  // namespace qm590
