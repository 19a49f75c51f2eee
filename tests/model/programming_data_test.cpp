/*
 * Checks the lookup tables for tones and the record rules that tie channels to the one emergency
 * channel. The emergency tests work on the global programming_data, which the fixture resets
 * before each of them. They pass an edited working record to apply_emergency_channel, then look at
 * both that record and the stored channels, because moving the designation changes the two
 * together.
 */
#include "model/programming_data.h"

#include <gtest/gtest.h>

namespace qm590 {
namespace {

struct TableCase {
  int index;
  double ctcss_hz;  // 0 where the CTCSS table has no such index
  int dcs;
};

TEST(ValueTables, FirstMiddleAndLastEntries) {
  const TableCase cases[] = {
      {1, 67.0, 23},
      {13, 100.0, 71},
      {50, 254.1, 271},
      {104, 0, 754},
  };
  for (const auto& c : cases) {
    // Index 104 lies past the 50 CTCSS tones, so that row checks the DCS table alone.
    if (c.ctcss_hz != 0) {
      EXPECT_DOUBLE_EQ(ctcss_tone_hz(c.index), c.ctcss_hz) << c.index;
    }
    EXPECT_EQ(dcs_code(c.index), c.dcs) << c.index;
  }
}

TEST(ValueTables, AscendingWithoutRepeats) {
  for (std::size_t i = 1; i < ctcss_tones.size(); ++i) EXPECT_LT(ctcss_tones[i - 1], ctcss_tones[i]);
  for (std::size_t i = 1; i < dcs_codes.size(); ++i) EXPECT_LT(dcs_codes[i - 1], dcs_codes[i]);
  // Every DCS code is written in octal digits.
  for (int16_t code : dcs_codes)
    for (int v = code; v; v /= 10) EXPECT_LT(v % 10, 8) << code;
}

TEST(ToneIndexRange, ByToneType) {
  EXPECT_EQ(tone_index_range(tone_none), 0);
  EXPECT_EQ(tone_index_range(tone_ctcss), 50);
  EXPECT_EQ(tone_index_range(tone_dcs_invert), 104);
  EXPECT_EQ(tone_index_range(tone_dcs_noninvert), 104);
}

TEST(ChannelCount, FollowsTheEmergencyChannel) {
  // Designating one of the tested channels 1, 5 or 12 lowers the count to 12; no designation (0)
  // or channel 13 itself leaves 13.
  const std::pair<int16_t, int16_t> cases[] = {{0, 13}, {1, 12}, {5, 12}, {12, 12}, {13, 13}};
  for (auto [emergency, count] : cases) EXPECT_EQ(channel_count_for(emergency), count) << emergency;
}

TEST(EmptyChannel, IsEmptyByReceiveFrequencyAlone) {
  ChannelRecord r;
  EXPECT_TRUE(is_empty_channel(r));
  // A transmit frequency and a lock-out do not make the channel count as used; the receive
  // frequency set below does.
  r.tx_frequency = 450.0;
  r.lock_out = busy_lock_out;
  EXPECT_TRUE(is_empty_channel(r));
  r.rx_frequency = 450.0;
  EXPECT_FALSE(is_empty_channel(r));
  EXPECT_EQ(r.emergency_code.size(), emergency_code_length);
  EXPECT_EQ(r.tag_text.size(), tag_text_length);
}

class EmergencyChannel : public ::testing::Test {
 protected:
  void SetUp() override { programming_data = ProgrammingData{}; }
  static ChannelRecord emergency_record(const char* code) {
    ChannelRecord r;
    r.rx_frequency = 450.0;
    r.ani_emergency = ani_emergency_emergency;
    // Padded with blanks to the full field length, so that records compare equal by content.
    r.emergency_code = fixed_text(code, emergency_code_length);
    return r;
  }
};

TEST_F(EmergencyChannel, FlagNoDropsEmergencyAndTheDesignation) {
  programming_data.emergency_channel = 4;
  ChannelRecord working = emergency_record("123");
  // Channel 4 is the designated one, so turning the flag off also resets the designation to 0.
  apply_emergency_channel(working, 4, off);
  EXPECT_EQ(working.ani_emergency, ani_emergency_off);
  EXPECT_EQ(working.emergency_code, std::string(33, ' '));
  EXPECT_EQ(programming_data.emergency_channel, 0);
}

TEST_F(EmergencyChannel, FlagNoOnAnotherChannelKeepsTheDesignationAndAni) {
  programming_data.emergency_channel = 4;
  ChannelRecord working = emergency_record("123");
  working.ani_emergency = ani_emergency_ani;
  // The edited channel is 6 while 4 is designated, so neither the designation nor the ANI setting
  // may change.
  apply_emergency_channel(working, 6, off);
  EXPECT_EQ(working.ani_emergency, ani_emergency_ani);
  EXPECT_EQ(programming_data.emergency_channel, 4);
}

TEST_F(EmergencyChannel, MovingTheDesignationClearsThePreviousChannel) {
  programming_data.emergency_channel = 3;
  // Channel 3 holds a code of its own, so the blanks expected later prove that it was wiped and
  // not merely empty from the start.
  programming_data.channels[3] = emergency_record("999");
  programming_data.channels[3].ani_emergency = ani_emergency_ani;  // ANI too is dropped
  ChannelRecord working = emergency_record("12A");
  apply_emergency_channel(working, 7, on);
  EXPECT_EQ(programming_data.emergency_channel, 7);
  EXPECT_EQ(programming_data.channels[3].ani_emergency, ani_emergency_off);
  EXPECT_EQ(programming_data.channels[3].emergency_code, std::string(33, ' '));
  EXPECT_EQ(working.ani_emergency, ani_emergency_emergency);
  // Cutting the padded field to three characters compares the code without its blanks.
  EXPECT_EQ(fixed_text(working.emergency_code, 3), "12A");
}

TEST_F(EmergencyChannel, ChannelAIsACopyWithoutEmergency) {
  programming_data.emergency_channel = 5;
  programming_data.channels[5] = emergency_record("12A*#");
  // A value away from the emergency fields, to show that the rest of the record is copied to
  // channel 13.
  programming_data.channels[5].priority_mark = 2;
  refresh_channel_a();
  ChannelRecord expected = programming_data.channels[5];
  expected.ani_emergency = ani_emergency_off;
  expected.emergency_code = std::string(33, ' ');
  EXPECT_EQ(programming_data.channels[13], expected);
}

TEST_F(EmergencyChannel, ChannelAIsNotTouchedWhenItIsTheEmergencyChannel) {
  // Here source and copy would be the same record, and a refresh that cleared the emergency fields
  // would erase the code in use.
  programming_data.emergency_channel = 13;
  programming_data.channels[13] = emergency_record("1");
  ChannelRecord before = programming_data.channels[13];
  refresh_channel_a();
  EXPECT_EQ(programming_data.channels[13], before);
}

}  // namespace
}  // namespace qm590
