/*
 * Overwrites the global programming data, channel count and common settings with fixed values,
 * with no regard to what they held. A field that is not assigned here keeps its old value.
 */
#include "support/full_data.h"

#include "model/programming_data.h"

namespace qm590::testing {

void fill_with_data() {
  // Channels count from 1, so entry 0 is left alone.
  for (int ch = 1; ch <= channel_total; ++ch) {
    ChannelRecord& r = programming_data.channels[ch];
    // Each channel gets its own pair, so mixed-up channels show: channel 12 receives on 462.0 and
    // transmits on 467.0.
    r.rx_frequency = 450.0 + ch;
    r.tx_frequency = 455.0 + ch;
    r.rx_tone_type = tone_ctcss;
    r.tx_tone_type = tone_dcs_invert;
    r.rx_tone_index = 13;
    r.tx_tone_index = 7;
    r.tx_time_out_timer = on;
    r.tx_inhibit_timer = on;
    r.lock_out = busy_lock_out;
    r.tx_low_power = on;
    r.ani_emergency = ani_emergency_ani;
    r.emergency_code = fixed_text("123#", emergency_code_length);
    r.priority_mark = 2;
    r.tag_text = "AB  ";
  }
  // This has to follow the loop, which gives every channel ani_emergency_ani and would overwrite
  // it.
  programming_data.channels[5].ani_emergency = ani_emergency_emergency;
  programming_data.emergency_channel = 5;
  programming_data.band = band_u;
  channel_count = 12;
  CommonData& c = programming_data.common;
  c.battery_save = on;
  c.battery_save_on_time = 50;
  c.battery_save_off_time = 2000;
  c.battery_save_resume_time = 500;
  c.time_out_timer = on;
  c.tx_time_out_time = 8.5;
  c.tx_inhibit_time = 2;
  c.extra_time_1 = 0.3;
  c.extra_switch_2 = 2;
  c.extra_time_2 = 1.5;
  c.extra_switch_3 = 2;
  c.ctcss_reverse_burst = on;
  c.dtmf_signalling = off;
  c.dtmf_flag = 2;
  c.first_delay = 2550;
  c.tone_on = 1200;
  c.tone_off = 1200;
  c.ani_transmit_timing = ani_timing_ptt_on_off;
  c.ani_code = "0123456789ABCD*#";
}

}  // namespace qm590::testing
