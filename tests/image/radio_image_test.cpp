#include "image/radio_image.h"

#include <gtest/gtest.h>

#include <string>

#include "image/data_check.h"
#include "image/image_fixtures.h"

namespace qm590 {
namespace {

using testing::block_at;
using testing::encode_pass;
using testing::ImageTest;

using Bytes = std::array<uint8_t, block_size>;

uint32_t word_value(const DividerWord& w) {
  return static_cast<uint32_t>(w.bit16) << 16 | static_cast<uint32_t>(w.high) << 8 | w.low;
}

// ---- Divider words and reference dividers ----

class DividerWords : public ImageTest {};

TEST_F(DividerWords, WorkedExamples) {
  struct Case {
    int16_t band;
    double step;
    double mhz;
    Conversion conversion;
    uint32_t n;
  };
  const Case cases[] = {
      // 450 MHz / 6.25 kHz = 72000.
      {band_u, 6.25, 450.0, Conversion::transmit, 0x11940},
      // (450 - 44.95) MHz / 6.25 kHz = 64808.
      {band_u, 6.25, 450.0, Conversion::receive, 0xFD28},
      // 150 MHz / 5 kHz = 30000 = 0x7530, bits 6..15 one place up.
      {band_v, 5.0, 150.0, Conversion::transmit, 0xEA30},
      // (150 + 44.95) MHz / 5 kHz = 38990 = 0x984E, packed.
      {band_v, 5.0, 150.0, Conversion::receive, 0x1308E},
      // Band U at 5 kHz: 450 MHz / 5 kHz = 90000 = 0x15F90, not packed.
      {band_u, 5.0, 450.0, Conversion::transmit, 0x15F90},
      // With no band set the image says band V (+14 0x90): packed and 44.95 MHz up.
      {band_unset, 5.0, 150.0, Conversion::transmit, 0xEA30},
      {band_unset, 5.0, 150.0, Conversion::receive, 0x1308E},
      // A frequency of 100 MHz or less has no word.
      {band_v, 5.0, 100.0, Conversion::transmit, 0},
      {band_u, 6.25, 0.0, Conversion::receive, 0},
  };
  for (const Case& c : cases) {
    programming_data.band = c.band;
    reference_step = c.step;
    EXPECT_EQ(
        word_value(frequency_word(c.mhz, c.conversion, {programming_data.band, reference_step}, PassState{})), c.n)
        << c.mhz << " MHz, band " << c.band << ", step " << c.step;
  }
}

TEST_F(DividerWords, FineStepDividers) {
  struct Case {
    double mhz;
    Conversion conversion;
    int32_t divider;
    DividerField field;  // 4 R
  };
  const Case cases[] = {
      {150.0000, Conversion::transmit, 2520, {0x27, 0x60}},  // a multiple of 5 kHz
      {150.0125, Conversion::transmit, 2016, {0x1F, 0x80}},  // of 6.25 kHz only
      {150.0075, Conversion::transmit, 1680, {0x1A, 0x40}},  // 7.5 kHz comparison, no error
      {150.0025, Conversion::transmit, 1452, {0x16, 0xB0}},  // the closest: 21 Hz off
      {150.0125, Conversion::receive, 2016, {0x1F, 0x80}},   // 194.9625 MHz, a multiple of 6.25 kHz
  };
  programming_data.band = band_v;
  reference_step = 2.5;
  for (const Case& c : cases) {
    PassState pass;
    EXPECT_EQ(reference_divider(c.mhz, c.conversion, {programming_data.band, reference_step}, pass), c.field)
        << c.mhz;
    EXPECT_EQ(pass.channel_divider, c.divider) << c.mhz;
  }
}

TEST_F(DividerWords, FineStepWordUsesTheDividerJustFound) {
  programming_data.band = band_v;
  reference_step = 2.5;
  PassState pass;
  reference_divider(150.0025, Conversion::transmit, {programming_data.band, reference_step}, pass);
  // N = floor(150002500 * 1452 / 12600000 + 0.5) = 17286 = 0x4386, packed 0x8706.
  EXPECT_EQ(
      word_value(frequency_word(150.0025, Conversion::transmit, {programming_data.band, reference_step}, pass)),
      0x8706u);
}

TEST_F(DividerWords, NoSearchOutsideFineStepOrWithoutFrequency) {
  programming_data.band = band_v;
  PassState pass;
  pass.channel_divider = 1234;
  reference_step = 5.0;
  EXPECT_EQ(reference_divider(150.0, Conversion::transmit, {programming_data.band, reference_step}, pass),
            (DividerField{0, 0}));
  reference_step = 2.5;
  EXPECT_EQ(reference_divider(0.0, Conversion::transmit, {programming_data.band, reference_step}, pass),
            (DividerField{0, 2}));
  EXPECT_EQ(reference_divider(100.0, Conversion::receive, {programming_data.band, reference_step}, pass),
            (DividerField{0, 2}));
  EXPECT_EQ(pass.channel_divider, 1234);
}

// ---- Frames ----

TEST(BlockFrames, AddressTagsAndNibblePairs) {
  RadioBlock block{};
  block[0] = 0xA5;
  block[15] = 0x0F;
  const BlockFrame first = frame_block(0x0540, block);
  EXPECT_EQ(first[0], 0x60);
  EXPECT_EQ(first[1], 0x75);
  EXPECT_EQ(first[2], 0x84);
  EXPECT_EQ(first[3], 0x90);
  EXPECT_EQ(first[4], 0x4A);
  EXPECT_EQ(first[5], 0x55);
  EXPECT_EQ(first[6], 0x40);
  EXPECT_EQ(first[7], 0x50);
  EXPECT_EQ(first[34], 0x40);
  EXPECT_EQ(first[35], 0x5F);
  const BlockFrame last = frame_block(0x1E30, RadioBlock{});
  EXPECT_EQ(last[0], 0x61);
  EXPECT_EQ(last[1], 0x7E);
  EXPECT_EQ(last[2], 0x83);
  EXPECT_EQ(last[3], 0x90);
}

class WholeImage : public ImageTest {};

TEST_F(WholeImage, FramesInAddressOrder) {
  const RadioImage image = encode_image();
  for (int k = 1; k <= block_count; ++k) {
    const std::size_t at = static_cast<std::size_t>(k - 1) * frame_size;
    const uint16_t address = block_address(k);
    ASSERT_EQ(image[at], 0x60 | address >> 12) << k;
    ASSERT_EQ(image[at + 1], 0x70 | (address >> 8 & 0xF)) << k;
    ASSERT_EQ(image[at + 2], 0x80 | (address >> 4 & 0xF)) << k;
    ASSERT_EQ(image[at + 3], 0x90) << k;
    for (std::size_t i = 4; i < frame_size; ++i) ASSERT_EQ(image[at + i] & 0xF0, i % 2 ? 0x50 : 0x40);
  }
  EXPECT_EQ(image[0], 0x60);
  EXPECT_EQ(image[1], 0x70);
  EXPECT_EQ(image[2], 0x80);
}

TEST_F(WholeImage, BlocksWithoutContentAreZero) {
  programming_data.channels[13].rx_frequency = 450.0;
  programming_data.common.ani_transmit_timing = ani_timing_ptt_on;
  programming_data.common.ani_code = "123";
  programming_data.emergency_channel = 13;
  programming_data.channels[13].emergency_code = std::string("99") + std::string(31, ' ');
  reference_step = 6.25;
  programming_data.band = band_u;
  const auto blocks = encode_pass();
  const uint16_t data_blocks[] = {0x0000, 0x0010, 0x00A0, 0x00B0, 0x0280, 0x02A0, 0x0320, 0x0330};
  for (int k = 1; k <= block_count; ++k) {
    const uint16_t a = block_address(k);
    bool has_data = a >= first_channel_block && a < channel_block_end;
    for (uint16_t d : data_blocks) has_data = has_data || a == d;
    if (!has_data) {
      EXPECT_EQ(blocks[static_cast<std::size_t>(k - 1)], RadioBlock{}) << std::hex << a;
    }
  }
}

// ---- Common settings ----

class CommonBlock : public ImageTest {};

TEST_F(CommonBlock, ReferenceField) {
  const std::pair<double, uint16_t> cases[] = {
      {2.5, 0x2701}, {5.0, 0x2760}, {6.25, 0x1F80}, {12.5, 0x0FC0}, {25.0, 0x07E0}};
  for (auto [step, field] : cases) {
    reference_step = step;
    PassState pass;
    const RadioBlock b = encode_block(programming_data, reference_step, 1, pass);
    EXPECT_EQ(b[1] << 8 | b[2], field) << step;
  }
}

TEST_F(CommonBlock, DefaultsAndTimersOn) {
  reference_step = 6.25;
  PassState pass;
  // Defaults: both switches 1, battery save and time-out timer OFF, 2.4 s.
  EXPECT_EQ(encode_block(programming_data, reference_step, 1, pass),
            (Bytes{0x71, 0x1F, 0x80, 0, 0, 0, 0, 0, 24, 6, 0, 0, 0, 0, 0x90, 0xAA}));

  CommonData& c = programming_data.common;
  c.battery_save = on;    // 200 ms / 8.192 = 24.4, 800 ms / 8.192 = 97.7, 6 s / 2
  c.time_out_timer = on;  // 8.5 min = 510 s in 2 s units; 6 s inhibit
  c.tx_time_out_time = 8.5;
  c.extra_switch_2 = 2;  // enables extra_time_2
  c.extra_switch_3 = 2;
  c.extra_time_2 = 10.0;
  c.extra_time_1 = 0.25;  // 2.5 tenths, halves to even
  programming_data.band = band_u;
  EXPECT_EQ(encode_block(programming_data, reference_step, 1, pass),
            (Bytes{0x72, 0x1F, 0x80, 24, 98, 3, 255, 3, 2, 6, 0, 100, 0, 0, 0x91, 0xAA}));
}

// Times of 512 ms times an odd number fall on a half of the 8.192 ms unit,
// which goes to the even neighbour; a data file may hold such a time.
TEST_F(CommonBlock, BatterySaveTimesOnAHalfUnitGoToTheEvenOne) {
  struct Case {
    int16_t ms;
    uint8_t units;
  };
  const Case cases[] = {
      {512, 62},    // 62.5
      {1536, 188},  // 187.5
      {2560, 56},   // 312.5: 312, its low byte
      {511, 62},    // 62.38
      {513, 63},    // 62.62
  };
  reference_step = 6.25;
  programming_data.common.battery_save = on;
  for (const Case& c : cases) {
    programming_data.common.battery_save_off_time = c.ms;
    programming_data.common.battery_save_on_time = c.ms;
    PassState pass;
    const RadioBlock b = encode_block(programming_data, reference_step, 1, pass);
    EXPECT_EQ(b[3], c.units) << c.ms << " ms, OFF time";
    EXPECT_EQ(b[4], c.units) << c.ms << " ms, ON time";
  }
}

TEST_F(CommonBlock, ReverseBurst) {
  PassState pass;
  EXPECT_EQ(encode_block(programming_data, reference_step, 2, pass), (Bytes{2, 0x3C, 0x01}));
  programming_data.common.ctcss_reverse_burst = on;
  EXPECT_EQ(encode_block(programming_data, reference_step, 2, pass), (Bytes{3, 0x3C, 0x01}));
}

TEST_F(CommonBlock, EmergencyAndPriorityChannels) {
  programming_data.channels[3].priority_mark = 2;
  programming_data.channels[9].priority_mark = 2;
  programming_data.channels[4].priority_mark = 3;
  programming_data.emergency_channel = 5;
  const auto blocks = encode_pass();
  EXPECT_EQ(block_at(blocks, 0x00A0), (Bytes{1, 1, 2, 0, 1, 0, 1, 5}));
  EXPECT_EQ(block_at(blocks, 0x00B0), (Bytes{13, 5, 9, 0, 4, 0, 5}));

  testing::reset_program_state();
  programming_data.channels[2].priority_mark = 3;
  const auto only_second = encode_pass();
  EXPECT_EQ(block_at(only_second, 0x00A0), (Bytes{1, 1, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(block_at(only_second, 0x00B0), (Bytes{13, 13, 0, 0, 2, 0, 4}));
}

TEST_F(CommonBlock, EmergencyChannelThatNamesNoChannelCountsAsNone) {
  programming_data.emergency_channel = 20;
  const auto blocks = encode_pass();
  EXPECT_EQ(block_at(blocks, 0x00A0), (Bytes{1, 1}));
  EXPECT_EQ(block_at(blocks, 0x00B0), (Bytes{13, 13}));
  EXPECT_EQ(block_at(blocks, 0x02A0), RadioBlock{});
  EXPECT_EQ(block_at(blocks, 0x0330)[9], 0);
}

// ---- DTMF codes and settings ----

class DtmfBlocks : public ImageTest {};

TEST_F(DtmfBlocks, DigitCodes) {
  const std::string characters = "0123456789ABCD*# Ea.";
  const uint8_t codes[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 0, 0, 0};
  for (std::size_t i = 0; i < characters.size(); ++i)
    EXPECT_EQ(dtmf_nibble(characters[i]), codes[i]) << characters[i];
}

TEST_F(DtmfBlocks, SpeedCodes) {
  struct Case {
    int16_t on, off;
    uint8_t code;
  };
  const Case cases[] = {{80, 40, 1},    {80, 80, 2},      {160, 80, 3},  {160, 160, 4},
                        {300, 160, 5},  {300, 300, 6},    {600, 300, 7}, {600, 40, 8},
                        {1200, 600, 9}, {1200, 1200, 10}, {50, 600, 9},  {50, 40, 10}};
  for (const Case& c : cases) EXPECT_EQ(dtmf_speed_code(c.on, c.off), c.code) << c.on << "/" << c.off;
}

TEST_F(DtmfBlocks, AniCode1203) {
  CommonData& c = programming_data.common;
  c.ani_transmit_timing = ani_timing_ptt_on_off;
  c.ani_code = "1203";
  c.dtmf_flag = 2;
  c.first_delay = 2550;
  c.tone_on = 600;
  c.tone_off = 300;
  const auto blocks = encode_pass();
  EXPECT_EQ(block_at(blocks, 0x0280), (Bytes{1, 2, 0, 3}));
  EXPECT_EQ(block_at(blocks, 0x0290), RadioBlock{});
  EXPECT_EQ(block_at(blocks, 0x0320)[10], 4);
  EXPECT_EQ(block_at(blocks, 0x0330), (Bytes{1, 255, 7, 2, 3, 0, 0, 0, 0, 0x04}));
}

TEST_F(DtmfBlocks, AniCodeOfOneBlank) {
  programming_data.common.ani_transmit_timing = ani_timing_ptt_on;
  const auto blocks = encode_pass();  // ani_code is the single blank of the defaults
  EXPECT_EQ(block_at(blocks, 0x0280), RadioBlock{});
  EXPECT_EQ(block_at(blocks, 0x0320)[10], 0);
  EXPECT_EQ(block_at(blocks, 0x0330)[9], 0x04);
}

TEST_F(DtmfBlocks, EmptyAniCodeSetsNoFlag) {
  programming_data.common.ani_transmit_timing = ani_timing_ptt_on;
  programming_data.common.ani_code = "";
  EXPECT_EQ(block_at(encode_pass(), 0x0330)[9], 0);
}

TEST_F(DtmfBlocks, AniOffOrSignallingOffSendsNoCode) {
  programming_data.common.ani_code = "123";
  const auto ani_off = encode_pass();
  EXPECT_EQ(block_at(ani_off, 0x0280), RadioBlock{});
  EXPECT_EQ(block_at(ani_off, 0x0290), RadioBlock{});
  EXPECT_EQ(block_at(ani_off, 0x0320)[10], 3);  // the length goes whatever is sent
  EXPECT_EQ(block_at(ani_off, 0x0330), (Bytes{0, 50, 3, 2, 0}));

  programming_data.common.ani_transmit_timing = ani_timing_ptt_off;
  programming_data.common.dtmf_signalling = off;
  const auto signalling_off = encode_pass();
  EXPECT_EQ(block_at(signalling_off, 0x0280), RadioBlock{});
  EXPECT_EQ(block_at(signalling_off, 0x0320)[10], 3);
  EXPECT_EQ(block_at(signalling_off, 0x0330), RadioBlock{});
}

TEST_F(DtmfBlocks, LongCodesSplitOverTwoBlocks) {
  programming_data.common.ani_transmit_timing = ani_timing_ptt_on;
  programming_data.common.ani_code = " 123456789ABCD*#0123456789ABCD*#";  // 32, first a blank
  programming_data.emergency_channel = 5;
  programming_data.channels[5].emergency_code = fixed_text("  #*DC  ", emergency_code_length);
  const auto blocks = encode_pass();
  EXPECT_EQ(block_at(blocks, 0x0280), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(block_at(blocks, 0x0290), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(block_at(blocks, 0x02A0), (Bytes{0, 0, 15, 14, 13, 12}));
  EXPECT_EQ(block_at(blocks, 0x02B0), RadioBlock{});
  EXPECT_EQ(block_at(blocks, 0x0320)[10], 31);
  EXPECT_EQ(block_at(blocks, 0x0320)[11], 4);
  EXPECT_EQ(block_at(blocks, 0x0330)[9], 0x04 | 0x08);
}

TEST_F(DtmfBlocks, CodeFlagsComeFromThePass) {
  programming_data.common.ani_transmit_timing = ani_timing_ptt_on;
  programming_data.emergency_channel = 2;
  PassState fresh;
  EXPECT_EQ(encode_block(programming_data, reference_step, block_number(0x0330), fresh)[9],
            0);  // the code blocks came first
  PassState pass;
  encode_block(programming_data, reference_step, block_number(0x0280), pass);
  encode_block(programming_data, reference_step, block_number(0x02A0), pass);
  EXPECT_EQ(encode_block(programming_data, reference_step, block_number(0x0330), pass)[9], 0x0C);
}

// ---- Tones and segments ----

TEST(ToneCodes, ByType) {
  struct Case {
    int16_t type, index;
    ToneCode code;
  };
  const Case cases[] = {
      {tone_none, 7, {0, 0, 0}},
      {tone_ctcss, 13, {13, 0, 0}},
      {tone_ctcss, 50, {50, 0, 0}},
      {tone_dcs_invert, 1, {0, 0x88, 0x13}},  // code 23: 0x800 + 023 octal = 0x813
      {tone_dcs_noninvert, 1, {0, 0x08, 0x13}},
      {tone_dcs_invert, 104, {0, 0x89, 0xEC}},  // code 754: 0x800 + 0x1EC = 0x9EC
      {tone_dcs_noninvert, 104, {0, 0x09, 0xEC}},
      {tone_dcs_noninvert, 13, {0, 0x08, 0x39}},  // code 71 = 57
      {tone_dcs_invert, 0, {0, 0x80, 0}},         // no DCS word outside 1..104
      {tone_dcs_noninvert, 105, {0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(tone_code(c.type, c.index), c.code) << c.type << "/" << c.index;
  EXPECT_EQ(dcs_word(1), 0x813);
  EXPECT_EQ(dcs_word(104), 0x9EC);
}

TEST(FrontEndSegment, EveryBoundary) {
  struct Case {
    double mhz;
    uint8_t code;
  };
  // Each range holds its upper end and not its lower one.
  const Case cases[] = {
      {139.0, 0xFE}, {139.0001, 0xFD}, {140.5, 0xFD}, {140.5001, 0xFB}, {142.0, 0xFB}, {142.0001, 0xF7},
      {143.5, 0xF7}, {143.5001, 0xEF}, {146.5, 0xEF}, {146.5001, 0xDF}, {149.0, 0xDF}, {149.0001, 0x7F},
      {151.5, 0x7F}, {151.5001, 0xBF}, {154.0, 0xBF}, {154.0001, 0xDF}, {157.5, 0xDF}, {157.5001, 0xEF},
      {161.0, 0xEF}, {161.0001, 0xF7}, {164.0, 0xF7}, {164.0001, 0xFB}, {167.0, 0xFB}, {167.0001, 0xFD},
      {171.0, 0xFD}, {171.0001, 0xFE}, {138.0, 0xFE}, {175.0, 0xFE},    {450.0, 0xFE},
  };
  for (const Case& c : cases) EXPECT_EQ(rx_segment(c.mhz), c.code) << c.mhz;
}

// ---- Channel blocks ----

class ChannelBlocks : public ImageTest {
 protected:
  void SetUp() override {
    ImageTest::SetUp();
    programming_data.band = band_u;
    reference_step = 6.25;
  }
  ChannelRecord& channel(int n) { return programming_data.channels[n]; }
};

TEST_F(ChannelBlocks, DuplexChannelEveryByte) {
  ChannelRecord& r = channel(1);
  r.rx_frequency = 450.0;
  r.tx_frequency = 455.0;
  r.rx_tone_type = tone_ctcss;
  r.rx_tone_index = 13;
  r.tx_tone_type = tone_dcs_invert;
  r.tx_tone_index = 1;
  r.tx_time_out_timer = on;
  r.tx_inhibit_timer = on;
  r.lock_out = tone_busy_lock_out;
  r.tx_low_power = on;
  r.ani_emergency = ani_emergency_ani;
  r.tag_text = "AB  ";
  const auto blocks = encode_pass();
  // Receive word 0xFD28; CTCSS 13; segment 0xFE (band U); first channel; "A", "B".
  EXPECT_EQ(block_at(blocks, 0x0540), (Bytes{0, 0, 0xFD, 0x28, 13, 0xFE, 1, 0, 0, 0, 0x41, 0x42, 0, 0, 0, 0}));
  // 455 MHz / 6.25 kHz = 72800 = 0x11C60; then 450 MHz without offset, 0x11940;
  // flags 0x02 | 0x04 | 0x10 | 0x40; DCS and ANI; DCS INVERT 0x813.
  EXPECT_EQ(block_at(blocks, 0x0550),
            (Bytes{0, 0x01, 0x1C, 0x60, 0, 0, 0x01, 0x19, 0x40, 0x56, 0x09, 0, 0, 0, 0x88, 0x13}));
}

TEST_F(ChannelBlocks, EmptyChannelBlocks) {
  const auto blocks = encode_pass();
  for (int n = 1; n <= channel_total; ++n) {
    EXPECT_EQ(block_at(blocks, receive_block(n)), (Bytes{0, 2})) << n;
    EXPECT_EQ(block_at(blocks, transmit_block(n)), (Bytes{0, 2})) << n;
  }
}

TEST_F(ChannelBlocks, TransmitWithoutReceiveFrequency) {
  channel(4).tx_frequency = 450.0;
  channel(4).lock_out = busy_lock_out;
  const auto blocks = encode_pass();
  EXPECT_EQ(block_at(blocks, receive_block(4)), (Bytes{0, 2}));
  // The second field and word are those of a frequency of 0.
  EXPECT_EQ(block_at(blocks, transmit_block(4)),
            (Bytes{0, 0x01, 0x19, 0x40, 0, 0, 0x02, 0, 0, 0x08, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ChannelBlocks, ReceiveOnlyChannel) {
  channel(2).rx_frequency = 450.0;
  channel(2).tx_low_power = on;
  const auto blocks = encode_pass();
  EXPECT_EQ(block_at(blocks, receive_block(2)), (Bytes{0, 0, 0xFD, 0x28, 0, 0xFE, 1}));
  EXPECT_EQ(block_at(blocks, transmit_block(2)), (Bytes{0, 2}));
}

TEST_F(ChannelBlocks, SimplexChannel) {
  channel(1).rx_frequency = 450.0;
  channel(1).tx_frequency = 450.0;
  channel(1).tx_tone_type = tone_dcs_noninvert;
  channel(1).tx_tone_index = 104;
  EXPECT_EQ(block_at(encode_pass(), transmit_block(1)),
            (Bytes{0, 0x01, 0x19, 0x40, 0, 0, 0x02, 0, 0, 0x01, 0x01, 0, 0, 0, 0x09, 0xEC}));
}

TEST_F(ChannelBlocks, RunningNumbersSkipEmptyChannels) {
  channel(1).rx_frequency = 450.0;
  channel(3).rx_frequency = 450.0;
  channel(13).rx_frequency = 450.0;
  channel(12).tx_frequency = 450.0;  // no receive frequency: no number
  const auto blocks = encode_pass();
  EXPECT_EQ(block_at(blocks, receive_block(1))[6], 1);
  EXPECT_EQ(block_at(blocks, receive_block(3))[6], 2);
  EXPECT_EQ(block_at(blocks, receive_block(13))[6], 3);
}

TEST_F(ChannelBlocks, BandVAtFiveKilohertz) {
  programming_data.band = band_v;
  reference_step = 5.0;
  channel(1).rx_frequency = 150.0;
  channel(1).tx_frequency = 150.0;
  channel(1).ani_emergency = ani_emergency_emergency;
  const auto blocks = encode_pass();
  EXPECT_EQ(block_at(blocks, receive_block(1)), (Bytes{0, 0x01, 0x30, 0x8E, 0, 0x7F, 1}));
  EXPECT_EQ(block_at(blocks, transmit_block(1)), (Bytes{0, 0, 0xEA, 0x30, 0, 0, 0x02, 0, 0, 0x01, 0x04}));
  EXPECT_EQ(block_at(blocks, 0x0000)[14], 0x90);
}

TEST_F(ChannelBlocks, BandVFineStepFieldsPerFrequency) {
  programming_data.band = band_v;
  reference_step = 2.5;
  channel(1).rx_frequency = 150.0125;  // receive 194.9625 MHz: R 2016
  channel(1).tx_frequency = 150.0025;  // R 1452, N 17286
  const auto blocks = encode_pass();
  // (150.0125 + 44.95) MHz / 6.25 kHz = 31194 = 0x79DA, packed 0xF39A.
  EXPECT_EQ(block_at(blocks, receive_block(1)), (Bytes{0x1F, 0x80, 0xF3, 0x9A, 0, 0x7F, 1}));
  // 150.0125 MHz / 6.25 kHz = 24002 = 0x5DC2, packed 0xBB82.
  EXPECT_EQ(block_at(blocks, transmit_block(1)), (Bytes{0x16, 0xB0, 0x87, 0x06, 0, 0x1F, 0x80, 0xBB, 0x82}));
}

}  // namespace
}  // namespace qm590
