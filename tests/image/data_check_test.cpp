#include "image/data_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/image_fixtures.h"

namespace qm590 {
namespace {

using testing::channel_table;
using testing::ChannelFrequencies;

struct CheckCase {
  std::string name;
  int16_t band;
  std::vector<ChannelFrequencies> channels;
  DataCheck expected;  // result, step in kHz, channel to open
};

// Thirteen duplex channels, none on any candidate step.
std::vector<ChannelFrequencies> all_slots_off_step() {
  std::vector<ChannelFrequencies> list;
  for (int c = 1; c <= channel_total; ++c) list.push_back({c, 450.0001 + c * 0.001, 450.0011});
  return list;
}

TEST(ReferenceStepSearch, ChannelSets) {
  const CheckCase cases[] = {
      {"no channel programmed", band_u, {}, {check_no_channel, 0.0, 1}},
      {"tx alone is no channel", band_v, {{4, 0.0, 150.0}}, {check_no_channel, 0.0, 1}},
      {"band U, 12.5 kHz raster: 6.25 kHz tried first",
       band_u,
       {{1, 450.0125, 455.0250}, {13, 470.0, 0.0}},
       {check_passed, 6.25, 0}},
      {"band U, 5 kHz raster", band_u, {{2, 450.0050, 450.0}, {3, 451.0, 0.0}}, {check_passed, 5.0, 0}},
      {"band U, 2.5 kHz is never tried", band_u, {{3, 450.0025, 0.0}}, {check_no_common_step, 0.0, 3}},
      {"band V, 5 kHz tried first", band_v, {{1, 150.0, 150.0}}, {check_passed, 5.0, 0}},
      {"band V, 6.25 kHz second", band_v, {{1, 150.0125, 150.00625}}, {check_passed, 6.25, 0}},
      {"band V, 2.5 kHz third", band_v, {{1, 150.0075, 150.0}, {2, 150.0125, 0.0}}, {check_passed, 2.5, 0}},
      {"band not set tries as band V", band_unset, {{1, 150.0075, 0.0}}, {check_passed, 2.5, 0}},
      {"transmit frequency without receive frequency is not tested",
       band_u,
       {{1, 450.0, 0.0}, {2, 0.0, 450.0001}},
       {check_passed, 6.25, 0}},
      {"receive-only channel: only its receive frequency", band_u, {{5, 450.0125, 0.0}}, {check_passed, 6.25, 0}},
      {"a bad transmit frequency names its channel",
       band_u,
       {{1, 450.0, 450.0}, {4, 450.0, 450.0001}},
       {check_no_common_step, 0.0, 4}},
      {"10 Hz off the raster fails",
       band_v,
       {{1, 150.0, 0.0}, {6, 150.00001, 0.0}},
       {check_no_common_step, 0.0, 6}},
      // 5.0, 6.25 and 12.5 kHz all fit 24 slots, 25.0 kHz 23: the lowest
      // index, 5.0 kHz, wins; its first misfit is 450.0125 MHz on channel 2.
      {"band U tie goes to the lowest index",
       band_u,
       {{1, 450.0050, 0.0}, {2, 450.0125, 0.0}, {3, 450.0001, 0.0}},
       {check_no_common_step, 0.0, 2}},
      {"band V tie among every candidate goes to 2.5 kHz",
       band_v,
       {{1, 150.0, 150.0}, {2, 150.0001, 150.0}},
       {check_no_common_step, 0.0, 2}},
      {"band U with no slot on any step", band_u, all_slots_off_step(), {check_no_common_step, 0.0, 1}},
      // The synthesizer cannot come closer than 2.5 kHz to 138.6025 MHz
      // (transmit) or to 144.0525 MHz (receive, 189.0025 MHz): 2.5 kHz fails
      // on them, and the tie among all five goes to it.
      {"2.5 kHz transmit frequency the synthesizer cannot reach",
       band_v,
       {{1, 150.0025, 150.0075}, {2, 150.0, 138.6025}},
       {check_no_common_step, 0.0, 2}},
      {"2.5 kHz receive frequency the synthesizer cannot reach",
       band_v,
       {{1, 150.0025, 0.0}, {5, 144.0525, 144.0525}},
       {check_no_common_step, 0.0, 5}},
      {"138.6025 MHz received is reached (receive-only: sent once)",
       band_v,
       {{1, 138.6025, 0.0}},
       {check_passed, 2.5, 0}},
      // A duplex channel's transmit block carries its receive frequency too,
      // through the transmit synthesizer, which cannot reach 138.6025 MHz.
      {"2.5 kHz receive frequency of a duplex channel the transmit synthesizer cannot reach",
       band_v,
       {{1, 138.6025, 150.0}},
       {check_no_common_step, 0.0, 1}},
  };
  for (const CheckCase& c : cases) {
    EXPECT_EQ(find_reference_step(channel_table(c.channels), c.band), c.expected) << c.name;
  }
}

TEST(ReferenceStepSearch, CountsAndFirstMisfitPerCandidate) {
  // Slots 1, 2: 450.0050 / 450.0125; slot 3: 450.0001; slot 4 receive only.
  const ChannelTable table = channel_table({{1, 450.0050, 450.0125}, {2, 450.0001, 0.0}});
  const StepTest expected[] = {
      {25, 3},  // 2.5 kHz: only 450.0001 is off
      {24, 2},  // 5 kHz
      {24, 1},  // 6.25 kHz
      {24, 1},  // 12.5 kHz
      {23, 1},  // 25 kHz
  };
  for (int k = 1; k <= reference_step_count; ++k)
    EXPECT_EQ(test_step(table, band_u, k), expected[k - 1]) << "candidate " << k;
}

class ReferenceStepState : public testing::ImageTest {};

TEST_F(ReferenceStepState, SetOnFullMatchOnly) {
  programming_data.channels[1].rx_frequency = 450.0125;
  reference_step = 99.0;
  EXPECT_EQ(test_reference_step(3), (StepTest{26, 0}));
  EXPECT_EQ(reference_step, 6.25);
  EXPECT_EQ(test_reference_step(2), (StepTest{25, 1}));
  EXPECT_EQ(reference_step, 0.0);
}

TEST(FrequencyUnits, WholeHertz) {
  EXPECT_EQ(frequency_hz(450.0125), 450'012'500);
  EXPECT_EQ(frequency_hz(150.00001), 150'000'010);
  EXPECT_EQ(frequency_hz(0.0), 0);
  EXPECT_EQ(frequency_hz(-44.95), -44'950'000);
  EXPECT_EQ(frequency_hz(1e300), int64_t{1} << 40);
  EXPECT_FALSE(is_programmed_frequency(100.0));
  EXPECT_TRUE(is_programmed_frequency(100.000001));
}

}  // namespace
}  // namespace qm590
