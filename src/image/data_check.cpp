/*
 * Tries the candidate steps in an order set by the band and stops at the first one that all slots
 * fit. test_step scores one candidate over the channel table; find_reference_step runs the
 * candidates and, when none fits, picks the channel to report; check_data lets a range refusal
 * replace that outcome. These three only return results. Within this code the shared
 * reference_step is written by test_reference_step and keep_reference_step, so a result of
 * check_data changes it only once it is passed to the latter.
 */
#include "image/data_check.h"

#include <algorithm>
#include <cmath>

#include "image/radio_image.h"
#include "model/data_ranges.h"

namespace qm590 {

double reference_step = 0.0;

namespace {

constexpr int64_t programmed_above_hz = 100'000'000;

// The order in which the candidates are tried: 2.5 kHz only outside band U.
constexpr std::array<int, 4> band_u_order = {3, 2, 4, 5};
constexpr std::array<int, 5> other_band_order = {2, 3, 1, 4, 5};

constexpr int fine_step_candidate = 1;

bool fits_step(double mhz, Conversion conversion, int16_t band, int k) {
  // Candidates count from 1 and k is not range-checked, so callers must pass 1..5. 450.0125 MHz is
  // 450012500 Hz: it leaves 2500 on candidate 2 (5000 Hz) and 0 on candidate 3 (6250 Hz).
  if (frequency_hz(mhz) % reference_steps_hz[static_cast<std::size_t>(k - 1)] != 0) return false;
  // Conversion and band matter to candidate 1 alone; for the others, lying on the step is enough.
  return k != fine_step_candidate || fine_step_reachable(synthesizer_hz(mhz, conversion, band));
}

}  // namespace

double reference_step_khz(int k) { return reference_steps_hz[static_cast<std::size_t>(k - 1)] / 1000.0; }

bool is_programmed_frequency(double mhz) { return frequency_hz(mhz) > programmed_above_hz; }

StepTest test_step(const ChannelTable& channels, int16_t band, int k) {
  StepTest test;
  for (int c = 1; c <= channel_total; ++c) {
    const ChannelRecord& record = channels[c];
    // A channel without a receive frequency is not programmed: its transmit
    // frequency is not looked at, and a receive-only channel has only one.
    bool slot_fits[2] = {true, true};
    if (is_programmed_frequency(record.rx_frequency)) {
      slot_fits[0] = fits_step(record.rx_frequency, Conversion::receive, band, k);
      if (is_programmed_frequency(record.tx_frequency)) {
        slot_fits[1] = fits_step(record.tx_frequency, Conversion::transmit, band, k);
        // A duplex channel's transmit block carries its receive frequency
        // too, through the transmit synthesizer, which must reach it as well.
        if (frequency_hz(record.tx_frequency) != frequency_hz(record.rx_frequency))
          slot_fits[0] = slot_fits[0] && fits_step(record.rx_frequency, Conversion::transmit, band, k);
      }
    }
    // Slots of unprogrammed channels are still true here and count as compatible, so an empty
    // table would score 26 on any candidate.
    for (int s = 0; s < 2; ++s) {
      if (slot_fits[s]) {
        ++test.compatible;
      } else if (test.first_incompatible == 0) {
        // Channel 3 gives slot 5 for receive and 6 for transmit; only the first misfit is kept.
        test.first_incompatible = static_cast<int16_t>(2 * c - 1 + s);
      }
    }
  }
  return test;
}

DataCheck find_reference_step(const ChannelTable& channels, int16_t band) {
  bool any_programmed = false;
  for (int c = 1; c <= channel_total; ++c) any_programmed = any_programmed || channels[c].rx_frequency > 0.0;
  if (!any_programmed) return {check_no_channel, 0.0, 1};

  std::array<StepTest, reference_step_count + 1> tests{};  // by candidate, [0] unused
  std::array<bool, reference_step_count + 1> tried{};
  auto try_candidates = [&](const auto& order) -> int {
    for (int k : order) {
      tests[static_cast<std::size_t>(k)] = test_step(channels, band, k);
      tried[static_cast<std::size_t>(k)] = true;
      if (tests[static_cast<std::size_t>(k)].first_incompatible == 0) return k;
    }
    return 0;
  };
  const int found = band == band_u ? try_candidates(band_u_order) : try_candidates(other_band_order);
  // The first fit wins even if a later, coarser step would fit too.
  if (found != 0) return {check_passed, reference_step_khz(found), 0};

  // The candidate that fits most slots; a tie goes to the lower candidate.
  std::size_t best = 0;
  // An untried candidate still has first_incompatible 0, which looks like a full fit, so tried
  // must be asked as well.
  for (std::size_t k = 1; k <= reference_step_count; ++k)
    if (tried[k] && (best == 0 || tests[k].compatible > tests[best].compatible)) best = k;
  // Every tried candidate failed, so slot is at least 1; slots 5 and 6 both give channel 3.
  const int16_t slot = tests[best].first_incompatible;
  return {check_no_common_step, 0.0, static_cast<int16_t>((slot + 1) / 2)};
}

DataCheck check_data(const ProgrammingData& data) {
  DataCheck check = find_reference_step(data.channels, data.band);
  if (check.result == check_no_channel) return check;
  // A refusal takes the place of a passed check as well as of a missing common step, and its step
  // stays 0.0.
  if (const DataRefusal refusal = data_refusal(data); refusal.refused()) {
    return {.result = check_out_of_range,
            .channel = refusal.channel,
            .field = refusal.field,
            .message = refusal.message,
            .reason = refusal.reason};
  }
  return check;
}

StepTest test_reference_step(int k) {
  // Cleared before the test, so that a candidate that fails does not leave an earlier step
  // standing.
  reference_step = 0.0;
  const StepTest test = test_step(programming_data.channels, programming_data.band, k);
  if (test.first_incompatible == 0) reference_step = reference_step_khz(k);
  return test;
}

// An out-of-range result also leaves the earlier step in place.
void keep_reference_step(const DataCheck& check) {
  if (check.result == check_no_common_step) reference_step = 0.0;
  if (check.result == check_passed) reference_step = check.step;
}

}  // namespace qm590
