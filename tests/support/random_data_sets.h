#pragma once
// Random data sets as data files may hold them, and the pieces they are made
// of, for the property tests that run over many data sets.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>

#include "model/programming_data.h"

namespace qm590::testing {

// The tone on and off times that the ANI dialog pairs.
extern const std::pair<int16_t, int16_t> tone_pairs[10];
extern const char dtmf_digits[];

template <class T, std::size_t N>
const T& pick(std::mt19937& random, const T (&options)[N]) {
  return options[std::uniform_int_distribution<std::size_t>(0, N - 1)(random)];
}
inline int pick(std::mt19937& random, std::initializer_list<int> options) {
  return options.begin()[std::uniform_int_distribution<std::size_t>(0, options.size() - 1)(random)];
}
inline int16_t between(std::mt19937& random, int low, int high, int step = 1) {
  return static_cast<int16_t>(low + step * std::uniform_int_distribution<int>(0, (high - low) / step)(random));
}


void random_tone(std::mt19937& random, int16_t& type, int16_t& index);
// The battery save and time-out timers, over the ranges of their dialogs.
void random_timers(std::mt19937& random, CommonData& c);
// The values no dialog shows, as data files carry them.
void random_extras(std::mt19937& random, CommonData& c);

// Frequencies of a band on a step the band has, with the four decimals the
// editor takes (so 6.25 kHz comes with the multiples of 12.5 kHz; a fifth
// decimal from a data file would be cut by the read, as the editors show it).
class FrequencyPlan {
 public:
  FrequencyPlan(std::mt19937& random, int16_t band)
      : random_(random),
        step_hz_(band == band_u ? pick(random, {5000, 12500}) : pick(random, {2500, 5000, 12500})),
        low_(band == band_u ? 402'000'000 : 138'000'000),
        high_(band == band_u ? 512'000'000 : 175'000'000) {}
  double operator()() {
    const auto steps = std::uniform_int_distribution<int64_t>(0, (high_ - low_) / step_hz_)(random_);
    return static_cast<double>(low_ + steps * step_hz_) / 1e6;
  }

 private:
  std::mt19937& random_;
  int step_hz_;
  int64_t low_, high_;
};

// A code of up to 32 places with blanks anywhere: in front, inside and
// behind; now and then none, or no character at all.
std::string code_with_blanks(std::mt19937& random);

// Any value of the model's tables and the dialogs' ranges, on channels of
// every shape, whatever the editors would refuse: several channels to a
// priority mark (the emergency channel and its copy on channel A among
// them), channels that only receive or only transmit with every flag set,
// DTMF signalling OFF with its settings, ANI OFF with a code, and codes with
// blanks.
ProgrammingData file_data(unsigned seed);

}  // namespace qm590::testing
