/*
 * Builds a whole data set from a seed. One generator runs through file_data and its helpers: first
 * the band, then the common settings, the channels in turn, and last the emergency channel with
 * its copy. The order of the draws is part of the result, so a draw added, removed or moved
 * changes the data that a seed gives.
 */
#include "support/random_data_sets.h"

#include <tuple>

#include "model/entry_rules.h"

namespace qm590::testing {

const std::pair<int16_t, int16_t> tone_pairs[10] = {{80, 40},   {80, 80},   {160, 80},  {160, 160},  {300, 160},
                                                    {300, 300}, {600, 300}, {600, 600}, {1200, 600}, {1200, 1200}};
const char dtmf_digits[] = "0123456789ABCD*#";

void random_tone(std::mt19937& random, int16_t& type, int16_t& index) {
  type = between(random, tone_none, tone_dcs_noninvert);
  index = type == tone_none ? 1 : between(random, 1, tone_index_range(type));
}

void random_timers(std::mt19937& random, CommonData& c) {
  c.battery_save = between(random, off, on);
  c.battery_save_on_time = between(random, 50, 2000, 50);
  c.battery_save_off_time = between(random, 200, 2000, 50);
  c.battery_save_resume_time = between(random, 2, 500, 2);
  c.time_out_timer = between(random, off, on);
  // 1 to 17 halves: 0.5 to 8.5.
  c.tx_time_out_time = between(random, 1, 17) * 0.5;
  c.tx_inhibit_time = between(random, 2, 500, 2);
}

void random_extras(std::mt19937& random, CommonData& c) {
  c.extra_time_1 = between(random, 0, 255) / 10.0;
  c.extra_switch_2 = between(random, 1, 2);
  c.extra_time_2 = between(random, 0, 255) / 10.0;
  c.extra_switch_3 = between(random, 1, 2);
}

std::string code_with_blanks(std::mt19937& random) {
  if (between(random, 0, 9) == 0) return "";
  const int length = between(random, 0, 32);
  const int blanks = between(random, 0, 3);  // in tenths of the places
  std::string code;
  // Each place draws 0 to 9 against blanks: with 3, the draws 0, 1 and 2 give a blank; with 0,
  // none does.
  for (int i = 0; i < length; ++i)
    code += between(random, 0, 9) < blanks ? ' ' : dtmf_digits[between(random, 0, 15)];
  return code;
}

ProgrammingData file_data(unsigned seed) {
  std::mt19937 random(seed);
  ProgrammingData d;
  d.band = between(random, band_u, band_v);
  // Needs the band first. The step is picked once here, so the channels of a set share it.
  FrequencyPlan frequency(random, d.band);
  CommonData& c = d.common;
  random_timers(random, c);
  random_extras(random, c);
  c.ctcss_reverse_burst = between(random, off, on);
  c.dtmf_signalling = between(random, off, on);
  c.dtmf_flag = between(random, 1, 2);
  c.first_delay = between(random, 50, 2550, 50);
  std::tie(c.tone_on, c.tone_off) = pick(random, tone_pairs);
  c.ani_transmit_timing = between(random, ani_timing_off, ani_timing_ptt_on_off);
  c.ani_code = code_with_blanks(random);
  const int marked = between(random, 0, 2);  // 0: no marks, 1: a few, 2: many
  for (int n = 1; n <= channel_total; ++n) {
    ChannelRecord& r = d.channels[n];
    enum { empty, simplex, duplex, receive_only, transmit_only, empty_with_values };
    // Channel 1 is kept to the shapes that have a receive frequency; the others may take any
    // shape.
    const int shape = n == 1 ? between(random, simplex, receive_only) : between(random, empty, empty_with_values);
    if (shape != empty) {
      r.rx_frequency = shape == transmit_only || shape == empty_with_values ? 0.0 : frequency();
      r.tx_frequency = shape == simplex ? r.rx_frequency : shape == receive_only ? 0.0 : frequency();
      // Both frequencies end at zero, yet the tones, flags and tag below are still filled in.
      if (shape == empty_with_values) r.tx_frequency = 0.0;
      // The check does not look at a transmit-only frequency: it may lie off every step.
      if (shape == transmit_only && between(random, 0, 1) == 0)
        r.tx_frequency = static_cast<double>(frequency_hz(r.tx_frequency) + 100 * between(random, 1, 24)) / 1e6;
      random_tone(random, r.rx_tone_type, r.rx_tone_index);
      random_tone(random, r.tx_tone_type, r.tx_tone_index);
      r.tx_time_out_timer = between(random, off, on);
      r.tx_inhibit_timer = between(random, off, on);
      r.lock_out = between(random, lock_out_off, tone_busy_lock_out);
      r.tx_low_power = between(random, off, on);
      r.ani_emergency = between(random, ani_emergency_off, ani_emergency_emergency);
      for (char& t : r.tag_text)
        t = static_cast<char>(between(random, 0, 3) == 0 ? ' ' : between(random, '!', '~'));
    }
    // Outside the shape test, so an empty channel can carry a mark too. The draw is 0 to 3: marked
    // 1 hits one channel in four, 2 every second one on average.
    if (between(random, 0, 3) < marked) r.priority_mark = between(random, 2, 3);
  }
  // 0 stands for no emergency channel.
  d.emergency_channel = between(random, 0, channel_total);
  if (d.emergency_channel != 0) {
    ChannelRecord& e = d.channels[d.emergency_channel];
    e.emergency_code = fixed_text(code_with_blanks(random), emergency_code_length);
    if (between(random, 0, 1) == 0) e.ani_emergency = ani_emergency_emergency;
    // Comes after the code and the flag, so that the refresh finds their final values. In the
    // other half of the cases channel A keeps what the loop drew for it.
    if (d.emergency_channel < channel_a && between(random, 0, 1) == 0) {
      refresh_channel_a(d);  // channel A as the editor copies it
    }
  }
  return d;
}

}  // namespace qm590::testing
