#include "model/defaults.h"

#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "app/wait_box.h"
#include "model/app_config.h"
#include "model/programming_data.h"
#include "support/headless_fixture.h"
#include "support/programming_data_print.h"
#include "support/screen_recorder.h"
#include "toolkit/window.h"

namespace qm590 {
namespace {

// A data set in which every value differs from its default: channel n
// receives on 450 + n MHz, channel 5 is the emergency channel.
void fill_with_data() {
  for (int ch = 1; ch <= channel_total; ++ch) {
    ChannelRecord& r = programming_data.channels[ch];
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

class Defaults : public testing::HeadlessTest {
 protected:
  testing::ScreenRecorder shown{term};
};

TEST_F(Defaults, SetDefaultsGivesEveryStartValueSilently) {
  fill_with_data();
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
  EXPECT_EQ(channel_count, 13);
  EXPECT_EQ(app_config.monitor, 0);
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

TEST_F(Defaults, ClearChannels) {
  struct Case {
    const char* what;
    int16_t mode;
    int16_t current;
    std::vector<std::string> keys;
    int16_t result;
    std::set<int> cleared;
    int16_t emergency, count, current_after;
    const char* question;  // the first line of the box, or nullptr for none
  };
  const std::set<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  const char* all_question = "Do you really want to erase data of all channel ?";
  const Case cases[] = {
      {"all, OK", clear_all_asking, 7, {keys::enter}, 1, all, 0, 13, 1, all_question},
      {"all, Cancel by Esc", clear_all_asking, 7, {keys::esc}, 0, {}, 5, 12, 7, all_question},
      {"all, the Cancel button", clear_all_asking, 7, {keys::tab, keys::enter}, 0, {}, 5, 12, 7, all_question},
      {"the emergency channel itself", clear_current_asking, 5, {keys::enter}, 1, {5}, 0, 13, 5,
       "Do you really want to erase data of CHANNEL 5 ?"},
      {"another channel keeps the emergency channel", clear_current_asking, 7, {keys::enter}, 1, {7}, 5, 12, 7,
       "Do you really want to erase data of CHANNEL 7 ?"},
      {"channel A is named by its number", clear_current_asking, 13, {keys::enter}, 1, {13}, 5, 12, 13,
       "Do you really want to erase data of CHANNEL 13 ?"},
      {"one channel, Cancel", clear_current_asking, 7, {keys::esc}, 0, {}, 5, 12, 7,
       "Do you really want to erase data of CHANNEL 7 ?"},
      {"all, silently", clear_all_silently, 7, {}, 1, all, 0, 13, 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui_init();
    shown.clear();
    fill_with_data();
    const ProgrammingData before = programming_data;
    current_channel = c.current;
    wait_box_window = -5;
    for (const auto& k : c.keys) term.key(k);

    EXPECT_EQ(clear_channels(c.mode), c.result);

    for (int ch = 1; ch <= channel_total; ++ch) {
      const ChannelRecord& expected = c.cleared.count(ch) ? ChannelRecord{} : before.channels[ch];
      EXPECT_EQ(programming_data.channels[ch], expected) << "channel " << ch;
    }
    EXPECT_EQ(programming_data.emergency_channel, c.emergency);
    EXPECT_EQ(channel_count, c.count);
    EXPECT_EQ(current_channel, c.current_after);
    EXPECT_EQ(programming_data.band, before.band);
    EXPECT_EQ(programming_data.common, before.common);
    EXPECT_EQ(ui_current_window(), 0);
    // Only clearing all after the question shows the wait box.
    EXPECT_EQ(wait_box_window, c.mode == clear_all_asking && c.result == 1 ? 1 : -5);
    if (c.question) {
      const platform::Screen* asked = shown.last_showing(c.question);
      ASSERT_NE(asked, nullptr);
      // The box lies on rows 8..11, columns 15..65; the question is centred on its first row.
      EXPECT_EQ(asked->text(7, 14, 14), "┌");
      EXPECT_EQ(asked->text(12, 66, 66), "┘");
      std::string first_row = asked->text(8, 15, 65);
      EXPECT_NE(first_row.find(c.question), std::string::npos) << first_row;
      EXPECT_NE(asked->text(11, 15, 65).find("< OK >"), std::string::npos);
      EXPECT_NE(asked->text(11, 15, 65).find("< Cancel >"), std::string::npos);
      // Clearing all shows its wait box after the question.
      EXPECT_EQ(shown.last_showing("....Erasing data....") != nullptr,
                c.mode == clear_all_asking && c.result == 1);
    } else {
      EXPECT_TRUE(shown.screens().empty()) << "no window at all";
    }
    EXPECT_EQ(term.pending(), 0u);
  }
  EXPECT_FALSE(term.starved());
}

TEST_F(Defaults, AQuestionThatCannotBeShownDeclines) {
  for (int h = 1; h <= 10; ++h) ui_open_dialog_window(h, 3, 2, 4, 10);
  fill_with_data();
  const ProgrammingData before = programming_data;
  EXPECT_EQ(clear_channels(clear_all_asking), 0);
  EXPECT_EQ(programming_data, before);
  EXPECT_FALSE(term.starved());
}

}  // namespace
}  // namespace qm590
