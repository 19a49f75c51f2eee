/*
 * Checks that putting the start values back replaces whatever the shared globals held before,
 * without showing anything on the screen. The test fills the globals with other data, calls
 * set_defaults once, then reads back the common data, the channel table and the display setting.
 * The recorder and the terminal of the fixture are asked last, since they can only tell about
 * calls already made.
 */
#include "model/defaults.h"

#include <gtest/gtest.h>

#include "model/app_config.h"
#include "model/programming_data.h"
#include "support/full_data.h"
#include "support/headless_fixture.h"
#include "support/programming_data_print.h"
#include "support/screen_recorder.h"
#include "toolkit/window.h"

namespace qm590 {
namespace {

class Defaults : public testing::HeadlessTest {
 protected:
  testing::ScreenRecorder shown{term};
};

TEST_F(Defaults, SetDefaultsGivesEveryStartValueSilently) {
  // Fill first: on fresh globals, a value that set_defaults forgot to assign could still look
  // right.
  testing::fill_with_data();
  current_channel = 9;
  app_config.monitor = monitor_colour;
  set_defaults();

  const CommonData& c = programming_data.common;
  EXPECT_EQ(c.battery_save, 1);
  EXPECT_EQ(c.battery_save_on_time, 800);
  EXPECT_EQ(c.battery_save_off_time, 200);
  EXPECT_EQ(c.battery_save_resume_time, 6);
  EXPECT_EQ(c.time_out_timer, 1);
  EXPECT_EQ(c.tx_time_out_time, 0.5);
  EXPECT_EQ(c.tx_inhibit_time, 6);
  EXPECT_EQ(c.extra_time_1, 2.4);
  EXPECT_EQ(c.extra_switch_2, 1);
  EXPECT_EQ(c.extra_time_2, 10.0);
  EXPECT_EQ(c.extra_switch_3, 1);
  EXPECT_EQ(c.ctcss_reverse_burst, 1);
  EXPECT_EQ(c.dtmf_signalling, 2);
  EXPECT_EQ(c.dtmf_flag, 1);
  EXPECT_EQ(c.first_delay, 500);
  EXPECT_EQ(c.tone_on, 160);
  EXPECT_EQ(c.tone_off, 80);
  EXPECT_EQ(c.ani_transmit_timing, 1);
  EXPECT_EQ(c.ani_code, " ");
  EXPECT_EQ(programming_data.band, 0);
  EXPECT_EQ(programming_data.emergency_channel, 0);
  EXPECT_EQ(current_channel, 1);
  // Goes with the emergency channel of 0 above, for which channel_count_for gives 13.
  EXPECT_EQ(channel_count, 13);
  EXPECT_EQ(app_config.monitor, 0);
  // Channels are numbered from 1, so slot 0 of the array is not checked.
  for (int ch = 1; ch <= channel_total; ++ch) {
    const ChannelRecord& r = programming_data.channels[ch];
    EXPECT_EQ(r.rx_frequency, 0.0) << ch;
    EXPECT_EQ(r.tx_frequency, 0.0) << ch;
    for (int16_t v : {r.rx_tone_type, r.tx_tone_type, r.rx_tone_index, r.tx_tone_index, r.tx_time_out_timer,
                      r.tx_inhibit_timer, r.lock_out, r.tx_low_power, r.ani_emergency, r.priority_mark})
      EXPECT_EQ(v, 1) << ch;
    EXPECT_EQ(r.emergency_code, std::string(33, ' ')) << ch;
    EXPECT_EQ(r.tag_text, std::string(4, ' ')) << ch;
  }
  EXPECT_TRUE(shown.screens().empty());
  EXPECT_EQ(ui_current_window(), 0);
  EXPECT_FALSE(term.starved());
}

}  // namespace
}  // namespace qm590
