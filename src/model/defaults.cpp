/*
 * Puts the shared programming data back to its start values and empties channels by assigning
 * default records. set_defaults sets the band, the common data and the monitor type itself, then
 * leaves the channels to erase_channels. app_config.com_port keeps its value.
 */
#include "model/defaults.h"

#include "model/app_config.h"
#include "model/programming_data.h"

namespace qm590 {

void set_defaults() {
  programming_data.band = band_unset;
  channel_count = channel_total;
  current_channel = 1;
  app_config.monitor = monitor_monochrome;
  CommonData& common = programming_data.common;
  common.battery_save = off;
  common.battery_save_on_time = 800;
  common.battery_save_off_time = 200;
  common.battery_save_resume_time = 6;
  common.time_out_timer = off;
  common.tx_time_out_time = 0.5;
  common.tx_inhibit_time = 6;
  common.extra_time_1 = 2.4;
  common.extra_switch_2 = 1;
  common.extra_time_2 = 10.0;
  common.extra_switch_3 = 1;
  common.ctcss_reverse_burst = off;
  common.dtmf_signalling = on;
  common.dtmf_flag = 1;
  common.first_delay = 500;
  common.tone_on = 160;
  common.tone_off = 80;
  common.ani_transmit_timing = ani_timing_off;
  common.ani_code = std::string(1, ' ');  // the literal trips a false -Wrestrict in GCC 12
  programming_data.emergency_channel = 0;
  erase_channels(clear_all_silently);
}

void erase_channels(int16_t mode) {
  if (mode == clear_current_asking) {
    // An emptied channel cannot stay the emergency channel. With channel 5 designated the count is
    // 12; emptying channel 5 brings it back to 13.
    if (programming_data.emergency_channel == current_channel) {
      programming_data.emergency_channel = 0;
      channel_count = channel_total;
    }
    programming_data.channels[current_channel] = ChannelRecord{};
    return;
  }
  // Every mode other than clear_current_asking comes here.
  for (int channel = 1; channel <= channel_total; ++channel) programming_data.channels[channel] = ChannelRecord{};
  programming_data.emergency_channel = 0;
  channel_count = channel_total;
  current_channel = 1;
}

}  // namespace qm590
