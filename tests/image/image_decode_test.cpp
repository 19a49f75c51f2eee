/*
 * Checks that a radio image turns back into settings, first through the small conversions and then
 * through decode_image as a whole. Most tests patch bytes in a set of 16-byte blocks, frame them
 * into an image, decode it and look at what has landed in the program's shared state:
 * programming_data, reference_step and channel_count. The last test goes the other way round,
 * encoding small data sets, decoding them and encoding the result again. Since decoding writes to
 * shared state, tests that use it run on the ImageTest fixture, and some put stale values there
 * first to see them replaced or kept.
 */
#include "image/image_decode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "image/data_check.h"
#include "image/image_fixtures.h"

namespace qm590 {
namespace {

using testing::blank_blocks;
using testing::block_at;
using testing::Blocks;
using testing::encode_pass;
using testing::frame_blocks;
using testing::ImageTest;

using Bytes = RadioBlock;

// ---- Conversions ----

TEST(RoundFrequency, CutsToFourDecimalsAndRepairsNines) {
  // Cut first, then repair: 150.0199999 becomes 150.0199, whose closing "99" lifts it to 150.02.
  // The repair also reaches values given with four decimals, so 150.0129 turns into 150.013 and
  // 150.0001 into 150.0. A negative value is cut towards zero, -44.9499, before its nines are
  // repaired.
  const std::pair<double, double> cases[] = {
      {150.0124999999, 150.0124},  // cut, no repair
      {149.9999998, 150.0},        // "9999": the integer part goes up
      {150.0049999, 150.005},      // ends in "999"
      {150.0199999, 150.02},       // ends in "99"
      {150.0129, 150.013},         // ends in "9"
      {150.0001, 150.0},           // ends in "1"
      {450.0125, 450.0125},
      {150.0, 150.0},  // no point in the text
      {0.5, 0.5},      // no digit before the point
      {0.00005, 0.0},  // written with an exponent
      {-44.9499999, -44.95},
  };
  // Compared for equality, so the result has to be the very double that the decimal literal gives,
  // not merely one close to it.
  for (auto [in, out] : cases) EXPECT_EQ(round_frequency(in), out) << in;
}

class WordFrequencies : public ImageTest {};

TEST_F(WordFrequencies, InverseOfTheWorkedExamples) {
  struct Case {
    int16_t band;
    double step;
    // The 24-bit word as one number; the test hands it over as three bytes, highest first.
    uint32_t word;
    Conversion conversion;
    // The word's own divider R, which counts at a reference step of 2.5 kHz only. At the coarser
    // steps it stays 0 and the word still gives a frequency; at 2.5 kHz a 0 means the step is
    // unknown.
    int32_t divider;
    double mhz;
  };
  // Band U words are plain counts of steps: 0x11940 is 72000, times 6.25 kHz is 450 MHz. Band V
  // words are packed, with the count's lower six bits kept and the rest moved up one bit: 150 MHz
  // / 5 kHz = 30000 = 468 * 64 + 48, packed as 468 * 128 + 48 = 0xEA30. Receive words count a
  // frequency 44.95 MHz higher in band V and 44.95 MHz lower in band U, so 0xFD28 is 64808 * 6.25
  // kHz = 405.05 MHz, read as 450.
  const Case cases[] = {
      {band_u, 6.25, 0x11940, Conversion::transmit, 0, 450.0},
      {band_u, 6.25, 0xFD28, Conversion::receive, 0, 450.0},
      {band_v, 5.0, 0xEA30, Conversion::transmit, 0, 150.0},
      {band_v, 5.0, 0x1308E, Conversion::receive, 0, 150.0},
      {band_v, 2.5, 0xF39A, Conversion::receive, 2016, 150.0125},
      // 17286 * 12.6 MHz / 1452 = 150.0024793...: the nearest 2.5 kHz channel.
      {band_v, 2.5, 0x8706, Conversion::transmit, 1452, 150.0025},
      // (150.0025 + 44.95) MHz at R 1541: 23843 * 12.6 MHz / 1541 - 44.95 MHz = 150.0024984...
      {band_v, 2.5, 0xBA23, Conversion::receive, 1541, 150.0025},
      // R 10080 is a step of 1250 Hz: an odd word lies halfway between two
      // channels and goes to the upper one (unpacked words, band U).
      {band_u, 2.5, 120001, Conversion::transmit, 10080, 150.0025},
      {band_u, 2.5, 120003, Conversion::transmit, 10080, 150.005},
      {band_u, 2.5, 120002, Conversion::transmit, 10080, 150.0025},
      // Below 0 Hz the nearest channel is still the one meant.
      {band_v, 2.5, 1, Conversion::receive, 5040, -44.9475},
      // A band kept as not set reads as band V.
      {band_unset, 5.0, 0x1308E, Conversion::receive, 0, 150.0},
      // A step that cannot be known gives no frequency.
      {band_v, 2.5, 0x8706, Conversion::transmit, 0, 0.0},
      {band_v, 0.0, 0xEA30, Conversion::transmit, 0, 0.0},
      {band_u, 0.0, 0xFD28, Conversion::receive, 0, 0.0},
  };
  for (const Case& c : cases) {
    // Both globals are set for each case, since the step and band left by the case before would
    // otherwise decide how this word is read.
    programming_data.band = c.band;
    reference_step = c.step;
    EXPECT_EQ(frequency_from_word(static_cast<uint8_t>(c.word >> 16), static_cast<uint8_t>(c.word >> 8),
                                  static_cast<uint8_t>(c.word), c.conversion,
                                  {programming_data.band, reference_step}, c.divider),
              c.mhz)
        << std::hex << c.word;
  }
}

// A DCS word is 0x800 plus the code's digits read as octal: code 23 is 0x13, giving 0x813, and
// 0x39 is octal 71. The index is the code's place in the table, counted from 1, so 0 is free to
// mean that no code matches; 0x814 would be code 24, which the table lacks.
TEST(DcsIndex, InverseOfTheToneCode) {
  EXPECT_EQ(dcs_index(0x813), 1);
  EXPECT_EQ(dcs_index(0x9EC), 104);
  EXPECT_EQ(dcs_index(0x839), 13);  // code 71
  EXPECT_EQ(dcs_index(0x814), 0);
  EXPECT_EQ(dcs_index(0), 0);
  // Going through every index also shows that no two entries share a word, because a shared word
  // could lead back to only one of them.
  for (int i = 1; i <= dcs_code_count; ++i) EXPECT_EQ(dcs_index(dcs_word(i)), i);
}

TEST(DtmfChar, EveryCode) {
  const std::string characters = "0123456789ABCD*#";
  for (uint8_t code = 0; code < 16; ++code) EXPECT_EQ(dtmf_char(code), characters.substr(code, 1));
  EXPECT_EQ(dtmf_char(16), "");
  EXPECT_EQ(dtmf_char(255), "");
}

// ---- Common settings from hand-written blocks ----

class DecodeBlocks : public ImageTest {
 protected:
  // Kept between decode() calls of one test, so a loop that patches a few bytes per case still
  // carries the other bytes of the case before.
  Blocks blocks = blank_blocks();
  // Frames the current blocks and decodes them into the program's globals. It can be called again
  // after each patch, and what the globals held before may matter, as with the band when the image
  // names an unknown one.
  void decode() { decode_image(frame_blocks(blocks)); }
  const CommonData& common() const { return programming_data.common; }
  // Channel numbers run from 1 to 13, and 13 is channel A. The reference leads into
  // programming_data itself, so it shows the newest decode.
  ChannelRecord& channel(int n) { return programming_data.channels[n]; }
};

TEST_F(DecodeBlocks, ReferenceFieldGivesTheStep) {
  // The divider R is the field / 4 and the step is 12600 kHz / R: 0x1F80 is 8064, R 2016, giving
  // 6.25 kHz. A step slightly off is moved to the known one nearby, as 12600 / 2017 = 6.247 shows.
  // The fields 0 and 2 both divide down to R 0, where the division has to be skipped.
  const std::pair<uint16_t, double> cases[] = {
      {0x1F80, 6.25},    {0x2760, 5.0}, {0x0FC0, 12.5},
      {0x07E0, 25.0},    {0x2701, 2.5}, {0x1F84, 6.25},  // 12600 / 2017 lies between 6.0 and 6.5
      {0x0004, 12600.0},                                 // one divider: kept as computed
      {0x0000, 0.0},     {0x0002, 0.0},                  // no divider: no step
  };
  for (auto [field, step] : cases) {
    block_at(blocks, 0x0000)[1] = static_cast<uint8_t>(field >> 8);
    block_at(blocks, 0x0000)[2] = static_cast<uint8_t>(field);
    decode();
    EXPECT_EQ(reference_step, step) << std::hex << field;
  }
}

TEST_F(DecodeBlocks, CommonSettings) {
  // Byte 14 carries the band, 0x91 for band U and 0x90 for band V. Byte 11 is in tenths, so 100
  // reads as 10.0.
  block_at(blocks, 0x0000) = Bytes{0x72, 0x1F, 0x80, 24, 98, 3, 255, 3, 25, 6, 0, 100, 0, 0, 0x91, 0xAA};
  block_at(blocks, 0x0010)[0] = 3;
  // The first delay is in units of 10 ms, so the byte's highest value, 255, gives 2550. Speed code
  // 7 stands for 600 on and 300 off, and timing 3 for ANI at both ends of the transmission.
  block_at(blocks, 0x0330) = Bytes{1, 255, 7, 2, 3};
  decode();
  const CommonData& c = common();
  EXPECT_EQ(c.extra_switch_3, 2);
  EXPECT_EQ(c.extra_switch_2, 2);
  EXPECT_EQ(c.battery_save, on);
  EXPECT_EQ(c.battery_save_off_time, 200);  // 24 * 8.192 = 196.6
  EXPECT_EQ(c.battery_save_on_time, 800);   // 98 * 8.192 = 802.8
  EXPECT_EQ(c.battery_save_resume_time, 6);
  EXPECT_EQ(c.time_out_timer, on);
  EXPECT_EQ(c.tx_time_out_time, 8.5);
  EXPECT_EQ(c.tx_inhibit_time, 6);
  EXPECT_EQ(c.extra_time_1, 2.5);
  EXPECT_EQ(c.extra_time_2, 10.0);
  EXPECT_EQ(programming_data.band, band_u);
  EXPECT_EQ(c.ctcss_reverse_burst, on);
  EXPECT_EQ(c.dtmf_signalling, on);
  EXPECT_EQ(c.dtmf_flag, 2);
  EXPECT_EQ(c.first_delay, 2550);
  EXPECT_EQ(c.tone_on, 600);
  EXPECT_EQ(c.tone_off, 300);
  EXPECT_EQ(c.ani_transmit_timing, ani_timing_ptt_on_off);
}

TEST_F(DecodeBlocks, TimersOffGiveTheirDefaults) {
  block_at(blocks, 0x0000) = Bytes{0x71, 0x1F, 0x80, 0, 50, 50, 0, 50, 24, 6, 0, 77, 0, 0, 0x90, 0xAA};
  block_at(blocks, 0x0010)[0] = 2;
  // A leftover value that has to give way: with the timer off the decoder writes the default 0.5
  // instead of leaving the setting alone.
  programming_data.common.tx_time_out_time = 3.0;
  decode();
  const CommonData& c = common();
  EXPECT_EQ(c.extra_switch_3, 1);
  EXPECT_EQ(c.extra_switch_2, 1);
  EXPECT_EQ(c.battery_save, off);
  EXPECT_EQ(c.battery_save_on_time, 800);
  EXPECT_EQ(c.battery_save_off_time, 200);
  EXPECT_EQ(c.battery_save_resume_time, 6);
  EXPECT_EQ(c.time_out_timer, off);
  EXPECT_EQ(c.tx_time_out_time, 0.5);
  EXPECT_EQ(c.tx_inhibit_time, 6);
  EXPECT_EQ(c.extra_time_2, 7.7);  // read whatever the switch
  EXPECT_EQ(c.ctcss_reverse_burst, off);
  EXPECT_EQ(programming_data.band, band_v);
}

TEST_F(DecodeBlocks, BatterySaveTimesGoToFiftyMilliseconds) {
  // floor(b * 8.192 + 0.5) to the nearest 50 ms; a remainder of 25 goes down.
  const std::pair<uint8_t, int16_t> cases[] = {{58, 450}, {113, 950}, {119, 950}, {1, 0}, {255, 2100}};
  // 58 units are 475.1 ms, so 475, a remainder of exactly 25 that goes down to 450; 113 units are
  // 926 and go up to 950. One unit reads as 0 ms, not as the 200 ms default of a switched-off
  // saver, so the rounded time is not what tells ON from OFF.
  for (auto [units, ms] : cases) {
    block_at(blocks, 0x0000)[3] = units;
    decode();
    EXPECT_EQ(common().battery_save_off_time, ms) << int{units};
  }
}

TEST_F(DecodeBlocks, SpeedCodes) {
  struct Case {
    uint8_t code;
    int16_t on, off;
  };
  // Codes outside 1 to 10 read as the slowest speed, the same as code 10, rather than as the 160 /
  // 80 that signalling OFF gives.
  const Case cases[] = {{1, 80, 40},     {2, 80, 80},      {3, 160, 80},     {4, 160, 160},  {5, 300, 160},
                        {6, 300, 300},   {7, 600, 300},    {8, 600, 600},    {9, 1200, 600}, {10, 1200, 1200},
                        {0, 1200, 1200}, {11, 1200, 1200}, {255, 1200, 1200}};
  for (const Case& c : cases) {
    // The first delay of 50 keeps the case of code 0 apart from an all-zero block, which would
    // mean signalling OFF and give other tone times.
    block_at(blocks, 0x0330) = Bytes{0, 50, c.code};
    decode();
    EXPECT_EQ(common().tone_on, c.on) << int{c.code};
    EXPECT_EQ(common().tone_off, c.off) << int{c.code};
  }
}

TEST_F(DecodeBlocks, DtmfOffResetsTheDtmfSettings) {
  // Digits are left in the code block on purpose: with signalling OFF they must not turn up in
  // ani_code.
  block_at(blocks, 0x0280) = Bytes{1, 2, 3};
  block_at(blocks, 0x0330) = Bytes{};  // signalling OFF: Program writes zeros
  programming_data.common.tone_on = 600;
  decode();
  const CommonData& c = common();
  EXPECT_EQ(c.dtmf_signalling, off);
  EXPECT_EQ(c.dtmf_flag, 1);
  EXPECT_EQ(c.first_delay, 500);
  EXPECT_EQ(c.tone_on, 160);
  EXPECT_EQ(c.tone_off, 80);
  EXPECT_EQ(c.ani_transmit_timing, ani_timing_off);
  EXPECT_EQ(c.ani_code, "   ");
}

// Signalling is ON here although the first delay byte is 0. A decoder that took that byte for the
// ON mark would throw away the flag, the speed and the timing and put the OFF defaults in their
// place.
TEST_F(DecodeBlocks, DtmfBlockWithAFirstDelayOfZeroIsReadAsItStands) {
  block_at(blocks, 0x0330) = Bytes{1, 0, 7, 2, 3};
  decode();
  const CommonData& c = common();
  EXPECT_EQ(c.dtmf_signalling, on);
  EXPECT_EQ(c.dtmf_flag, 2);
  EXPECT_EQ(c.first_delay, 0);
  EXPECT_EQ(c.tone_on, 600);
  EXPECT_EQ(c.tone_off, 300);
  EXPECT_EQ(c.ani_transmit_timing, ani_timing_ptt_on_off);
}

// The codes are read by the lengths in block 0x0320: inside the length the
// code 0 is the digit 0, and a length of 0 is no code. Digits other than 0
// past the length are a code with blanks in front.
TEST_F(DecodeBlocks, CodesAreReadByTheirLengths) {
  struct Case {
    const char* what;
    // Each block holds 16 characters, one code per byte: ani_first goes to 0x0280 for characters 1
    // to 16, ani_second to 0x0290 for 17 to 32, and emergency_first to 0x02A0.
    Bytes ani_first, ani_second, emergency_first;
    uint8_t ani_length, emergency_length, emergency_channel;
    std::string ani_code;
    int16_t emergency_read;      // the emergency channel read back
    std::string emergency_code;  // of that channel, unpadded
  };
  // A blank and the digit 0 are both sent as 0, so the length has to tell them apart. With 0, 0,
  // 1, 0 and length 2 the last digit other than 0 is the third; two characters counted back from
  // it are "01", and the one in front is a blank. That reading needs zeros ahead of the code: 1,
  // 2, 3, 4 with length 2 does not fit it, so the first two digits are taken.
  const Case cases[] = {
      {"a 0 at the end of the ANI code stays", Bytes{1, 2, 3, 0}, {}, {}, 4, 0, 0, "1230", 0, ""},
      {"a 0 inside it is the digit", Bytes{1, 0, 0, 3}, {}, {}, 4, 0, 0, "1003", 0, ""},
      {"blanks in front", Bytes{0, 0, 1, 2}, {}, {}, 2, 0, 0, "  12", 0, ""},
      {"blanks in front of a code ending in 0", Bytes{0, 0, 1, 0}, {}, {}, 2, 0, 0, " 01", 0, ""},
      {"a blank in front of a code in the second block",
       Bytes{},
       Bytes{0, 7},
       {},
       2,
       0,
       0,
       std::string(16, ' ') + "07",
       0,
       ""},
      {"digits past the length that no code of it holds", Bytes{1, 2, 3, 4}, {}, {}, 2, 0, 0, "12", 0, ""},
      {"an ANI length of 0 without the code flag is no character", Bytes{1, 2}, {}, {}, 0, 0, 0, "", 0, ""},
      {"the second block holds characters 17 to 32",
       Bytes{},
       Bytes{15, 14},
       {},
       18,
       0,
       0,
       std::string(16, '0') + "#*",
       0,
       ""},
      {"a length beyond 32 reads 32", Bytes{9}, Bytes{}, {}, 200, 0, 0, "9" + std::string(31, '0'), 0, ""},
      {"codes above 15 give no character", Bytes{1, 16, 2, 255}, {}, {}, 4, 0, 0, "12", 0, ""},
      {"an empty emergency code is no emergency channel", {}, {}, Bytes{}, 1, 0, 0, "0", 0, ""},
      {"an emergency channel without a code keeps its number", {}, {}, Bytes{}, 1, 0, 5, "0", 5, ""},
      {"an emergency code ending in 0", {}, {}, Bytes{9, 1, 1, 0}, 1, 4, 5, "0", 5, "9110"},
      {"an emergency code without a channel goes to channel A", {}, {}, Bytes{0, 12}, 1, 2, 0, "0", 13, "0C"},
      {"an emergency code with blanks in front", {}, {}, Bytes{0, 0, 0, 9, 1, 1}, 1, 3, 4, "0", 4, "   911"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from blank blocks again, or the digits and lengths of the case before would still be
    // there.
    blocks = blank_blocks();
    block_at(blocks, 0x0330) = Bytes{0, 50, 3, 2, 1};  // DTMF on, ANI at PTT ON
    block_at(blocks, 0x0280) = c.ani_first;
    block_at(blocks, 0x0290) = c.ani_second;
    block_at(blocks, 0x02A0) = c.emergency_first;
    block_at(blocks, 0x0320)[10] = c.ani_length;
    block_at(blocks, 0x0320)[11] = c.emergency_length;
    block_at(blocks, 0x00A0)[7] = c.emergency_channel;
    decode();
    EXPECT_EQ(common().ani_code, c.ani_code);
    EXPECT_EQ(programming_data.emergency_channel, c.emergency_read);
    // Looks at all channels, so a code that landed on a second channel as well would show. A
    // channel without the code must hold blanks over the full width of 33, including an emergency
    // channel whose code is empty.
    for (int n = 1; n <= channel_total; ++n) {
      const bool holds_code = n == c.emergency_read && !c.emergency_code.empty();
      EXPECT_EQ(channel(n).emergency_code, fixed_text(holds_code ? c.emergency_code : "", 33)) << n;
      EXPECT_EQ(channel(n).ani_emergency, holds_code ? ani_emergency_emergency : ani_emergency_off) << n;
    }
  }
}

// ---- Emergency and priority channels ----

TEST_F(DecodeBlocks, EmergencyCodeGoesToTheEmergencyChannel) {
  block_at(blocks, 0x00A0)[7] = 5;
  // Byte 0 is the channel count, byte 2 names the channel with priority mark 2 and byte 4 the one
  // with mark 3. Channels not named there read back with mark 1.
  block_at(blocks, 0x00B0) = Bytes{13, 5, 9, 0, 4, 0, 5};
  block_at(blocks, 0x02A0) = Bytes{9, 11};
  block_at(blocks, 0x0320)[11] = 2;
  decode();
  EXPECT_EQ(programming_data.emergency_channel, 5);
  EXPECT_EQ(channel_count, 13);  // from block 0x00B0
  // The codes 9 and 11 are the characters 9 and B, followed by blanks up to 33 places.
  EXPECT_EQ(channel(5).emergency_code, "9B" + std::string(31, ' '));
  EXPECT_EQ(channel(5).ani_emergency, ani_emergency_emergency);
  EXPECT_EQ(channel(9).priority_mark, 2);
  EXPECT_EQ(channel(4).priority_mark, 3);
  EXPECT_EQ(channel(3).priority_mark, 1);
  EXPECT_EQ(current_channel, 1);
}

TEST_F(DecodeBlocks, ChannelNumbersThatNameNoChannelAreNotTaken) {
  block_at(blocks, 0x00A0)[7] = 14;
  // Each of these numbers lies beyond channel 13. Used as an index unchecked, 255 or 99 would
  // write a priority mark past the end of the channel table.
  block_at(blocks, 0x00B0) = Bytes{200, 14, 255, 0, 99};
  block_at(blocks, 0x02A0) = Bytes{1};
  block_at(blocks, 0x0320)[11] = 1;
  decode();
  // The emergency number is dropped, so the code lands on channel A as for none.
  EXPECT_EQ(programming_data.emergency_channel, 13);
  EXPECT_EQ(channel(13).emergency_code[0], '1');
  EXPECT_EQ(channel_count, 13);  // 200 is no count: the one of no emergency channel stays
  for (int n = 1; n <= channel_total; ++n) EXPECT_EQ(channel(n).priority_mark, 1) << n;
}

// The count has two sources. The emergency channel gives the first value, 13 without one and 12
// with channel 3, and the byte in block 0x00B0 replaces it only if it is a possible count. So 12
// is taken, while 0 leaves the value that came from the emergency channel.
TEST_F(DecodeBlocks, ChannelCountOfTwelveIsTaken) {
  block_at(blocks, 0x00A0)[7] = 3;
  block_at(blocks, 0x00B0)[0] = 12;
  decode();
  EXPECT_EQ(channel_count, 12);
  block_at(blocks, 0x00B0)[0] = 0;
  decode();
  EXPECT_EQ(channel_count, 12);  // from the emergency channel 3
}

TEST_F(DecodeBlocks, UnknownAniTimingReadsAsAniOff) {
  // Timings run from 0 to 3, so 4 is the first value with no meaning. The rest of the block is
  // valid, which keeps signalling ON and leaves the timing as the only thing to fall back.
  block_at(blocks, 0x0330) = Bytes{0, 50, 3, 2, 4};
  decode();
  EXPECT_EQ(common().ani_transmit_timing, ani_timing_off);
}

// ---- Channels ----

class DecodeChannels : public DecodeBlocks {
 protected:
  void SetUp() override {
    // The base class prepares the program state first. The block written here sets band V and 5
    // kHz (0x2760 is 10080, R 2520), which the words 0x1308E and 0xEA30 need in order to read as
    // 150 MHz; tests that need another band or step patch it before decoding.
    DecodeBlocks::SetUp();
    block_at(blocks, 0x0000) = Bytes{0x71, 0x27, 0x60, 0, 0, 0, 0, 0, 24, 6, 0, 0, 0, 0, 0x90, 0xAA};
  }
};

TEST_F(DecodeChannels, BandVChannelEveryField) {
  // Receive 150 MHz (0x1308E), CTCSS 50, tag "Q" "7"; transmit 150 MHz (0xEA30)
  // with DCS INVERT 23, every flag.
  block_at(blocks, receive_block(2)) = Bytes{0, 0x01, 0x30, 0x8E, 50, 0x7F, 1, 0, 0, 0, 'Q', 0, '7', 0, 0, 0};
  // Bytes 14 and 15 hold the DCS word with 0x80 on top as the invert mark: 0x8813 is invert plus
  // 0x813, index 1. Flag byte 0x5F sets the low power bit 0x40 and both lock-out bits, and 0x0D
  // sets both the ANI and the emergency bit, so the order of precedence gets decided here.
  block_at(blocks, transmit_block(2)) = Bytes{0, 0, 0xEA, 0x30, 0, 0, 2, 0, 0, 0x5F, 0x0D, 0, 0, 0, 0x88, 0x13};
  decode();
  const ChannelRecord& r = channel(2);
  EXPECT_EQ(r.rx_frequency, 150.0);
  EXPECT_EQ(r.tx_frequency, 150.0);
  EXPECT_EQ(r.rx_tone_type, tone_ctcss);
  EXPECT_EQ(r.rx_tone_index, 50);
  EXPECT_EQ(r.tx_tone_type, tone_dcs_invert);
  EXPECT_EQ(r.tx_tone_index, 1);
  EXPECT_EQ(r.tx_time_out_timer, on);
  EXPECT_EQ(r.tx_inhibit_timer, on);
  EXPECT_EQ(r.lock_out, tone_busy_lock_out);  // 0x10 wins over 0x08
  EXPECT_EQ(r.tx_low_power, on);
  EXPECT_EQ(r.ani_emergency, ani_emergency_emergency);  // 0x04 wins over 0x08
  // Zero bytes in the tag become blanks, so the text keeps its four places.
  EXPECT_EQ(r.tag_text, "Q 7 ");
}

TEST_F(DecodeChannels, FlagsOneAtATime) {
  struct Case {
    uint8_t flags, signalling;
    int16_t lock_out, ani_emergency;
  };
  const Case cases[] = {{0x08, 0x08, busy_lock_out, ani_emergency_ani},
                        {0x01, 0x01, lock_out_off, ani_emergency_off}};
  for (const Case& c : cases) {
    // Both blocks are written anew for each case, as the frequencies must be there for the channel
    // to count as one that receives and transmits.
    block_at(blocks, receive_block(1)) = Bytes{0, 0x01, 0x30, 0x8E};
    block_at(blocks, transmit_block(1)) = Bytes{0, 0, 0xEA, 0x30, 0, 0, 2, 0, 0, c.flags, c.signalling};
    decode();
    EXPECT_EQ(channel(1).lock_out, c.lock_out);
    EXPECT_EQ(channel(1).ani_emergency, c.ani_emergency);
    EXPECT_EQ(channel(1).tx_time_out_timer, off);
    EXPECT_EQ(channel(1).tx_tone_type, tone_none);  // 0x01 of +10 is not read
  }
}

TEST_F(DecodeChannels, EmptyReceiveBlockWithATransmitFrequencyOnlyTransmits) {
  block_at(blocks, transmit_block(7)) = Bytes{0, 0, 0xEA, 0x30, 13, 0, 2, 0, 0, 0x48, 0x08};
  decode();
  ChannelRecord expected;
  expected.tx_frequency = 150.0;
  expected.tx_tone_type = tone_ctcss;
  expected.tx_tone_index = 13;
  expected.lock_out = busy_lock_out;
  expected.tx_low_power = on;
  expected.ani_emergency = ani_emergency_ani;
  // Compares whole records, so the receive side and every setting not listed above must still be
  // at its default.
  EXPECT_EQ(channel(7), expected);
  block_at(blocks, transmit_block(7)) = Bytes{0, 2};  // both blocks empty: an empty channel
  decode();
  EXPECT_EQ(channel(7), ChannelRecord{});
}

TEST_F(DecodeChannels, EmptyTransmitBlockGivesReceiveOnly) {
  block_at(blocks, receive_block(1)) = Bytes{0, 0x01, 0x30, 0x8E, 0, 0x7F, 1, 0, 0, 0, 0, 0, 0, 0, 0x09, 0xEC};
  // CTCSS index 0 leaves the tone to the DCS word in the last two bytes. 0x09EC has no 0x80 on
  // top, so it is the plain code, index 104.
  decode();
  EXPECT_EQ(channel(1).rx_frequency, 150.0);
  EXPECT_EQ(channel(1).tx_frequency, 0.0);
  EXPECT_EQ(channel(1).rx_tone_type, tone_dcs_noninvert);
  EXPECT_EQ(channel(1).rx_tone_index, 104);
  EXPECT_EQ(channel(1).tx_tone_type, tone_none);
}

TEST_F(DecodeChannels, TonesOutsideTheTablesReadAsNoTone) {
  const Bytes tones[] = {
      Bytes{0, 0x01, 0x30, 0x8E, 51},                                        // CTCSS index 51
      Bytes{0, 0x01, 0x30, 0x8E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x88, 0x14},  // no DCS code 0x814
      Bytes{0, 0x01, 0x30, 0x8E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x00},  // DCS word 0
  };
  for (const Bytes& b : tones) {
    block_at(blocks, receive_block(1)) = b;
    decode();
    EXPECT_EQ(channel(1).rx_tone_type, tone_none);
    // No tone goes with index 1, the start of the table, so the index is a valid one even after a
    // tone that could not be read.
    EXPECT_EQ(channel(1).rx_tone_index, 1);
    EXPECT_EQ(channel(1).rx_frequency, 150.0);
  }
}

TEST_F(DecodeChannels, UnknownBandKeepsTheBandBeforeTheRead) {
  block_at(blocks, 0x0000)[14] = 0x55;
  block_at(blocks, 0x0000)[1] = 0x1F;  // 6.25 kHz
  block_at(blocks, 0x0000)[2] = 0x80;
  block_at(blocks, receive_block(1)) = Bytes{0, 0, 0xFD, 0x28};
  block_at(blocks, transmit_block(1)) = Bytes{0, 0x01, 0x19, 0x40};
  // Set before the decode, because 0x55 names no band and the old one then decides how the words
  // are read. As band U, 0xFD28 gives 405.05 + 44.95 = 450 MHz; taken as packed band V words,
  // these bytes would give other frequencies.
  programming_data.band = band_u;
  decode();
  EXPECT_EQ(programming_data.band, band_u);
  EXPECT_EQ(channel(1).rx_frequency, 450.0);
  EXPECT_EQ(channel(1).tx_frequency, 450.0);
}

TEST_F(DecodeChannels, FineStepEveryFrequencyHasItsOwnDivider) {
  // The field 0x2701 turns on 2.5 kHz mode. From then on the first two bytes of each channel block
  // are read as that frequency's own divider field, R being the field / 4, with its lowest bit
  // passed on to the frequency word.
  block_at(blocks, 0x0000)[1] = 0x27;
  block_at(blocks, 0x0000)[2] = 0x01;
  // Receive with R 2016 (0x1F80 / 4), transmit with R 1452 (0x16B0 / 4).
  block_at(blocks, receive_block(1)) = Bytes{0x1F, 0x80, 0xF3, 0x9A};
  block_at(blocks, transmit_block(1)) = Bytes{0x16, 0xB0, 0x87, 0x06};
  // Receive 150 MHz at R 2520: (150 + 44.95) MHz / 5 kHz = 38990, packed 0x1308E.
  block_at(blocks, receive_block(2)) = Bytes{0x27, 0x61, 0x30, 0x8E};
  // A divider field of 0 (the low bit is bit 16): no step, no frequency.
  block_at(blocks, transmit_block(2)) = Bytes{0x00, 0x01, 0x30, 0x8E};
  decode();
  EXPECT_EQ(reference_step, 2.5);
  EXPECT_EQ(channel(1).rx_frequency, 150.0125);
  EXPECT_EQ(channel(1).tx_frequency, 150.0025);
  EXPECT_EQ(channel(2).rx_frequency, 150.0);
  EXPECT_EQ(channel(2).tx_frequency, 0.0);
}

TEST_F(DecodeChannels, ReferenceFieldOfZeroGivesNoFrequencies) {
  block_at(blocks, 0x0000)[1] = 0;
  block_at(blocks, 0x0000)[2] = 0;
  block_at(blocks, receive_block(1)) = Bytes{0, 0x01, 0x30, 0x8E, 13};
  block_at(blocks, transmit_block(1)) = Bytes{0, 0, 0xEA, 0x30};
  decode();
  EXPECT_EQ(channel(1).rx_frequency, 0.0);
  EXPECT_EQ(channel(1).tx_frequency, 0.0);
  // The tone does not depend on the step, so it is still read when the frequency cannot be.
  EXPECT_EQ(channel(1).rx_tone_index, 13);
}

TEST_F(DecodeChannels, TagNibblesAndAddressesAreNotChecked) {
  block_at(blocks, receive_block(1)) = Bytes{0, 0x01, 0x30, 0x8E};
  RadioImage image = frame_blocks(blocks);
  // Clears the upper half of every image byte. The settings sit in the lower halves and are found
  // by their position, so the channel still reads the same.
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(image[i] & 0x0F);
  decode_image(image);
  EXPECT_EQ(channel(1).rx_frequency, 150.0);
}

// ---- From programmed data ----

// One small data set per rule, programmed, read back and programmed again:
// the read-back holds what the case expects, and gives the very image that
// was programmed. Channel 1 carries 450.0 MHz in band U unless a case says
// otherwise.
TEST_F(ImageTest, EachRuleReadsBackToTheSameImage) {
  using Data = ProgrammingData;
  struct Case {
    const char* what;
    // Changes the data before it is programmed, starting from defaults with band U and channel 1
    // at 450 MHz.
    std::function<void(Data&)> set;
    std::function<void(const Data&)> expect;
  };
  // One character per channel, channel 1 first, so a test can compare all the marks at a glance.
  auto marks = [](const Data& d) {
    std::string m;
    for (int n = 1; n <= channel_total; ++n) m += static_cast<char>('0' + d.channels[n].priority_mark);
    return m;
  };
  auto set_marks = [](Data& d, const std::string& m) {
    for (int n = 1; n <= channel_total; ++n) d.channels[n].priority_mark = static_cast<int16_t>(m[n - 1] - '0');
  };
  // In the first case channels 3, 5 and 9 have mark 2. The image names only the highest, 9, and
  // the other two come back on the lowest channels, 1 and 2. In the second case mark 3 is named on
  // 7 and mark 2 on 10; 7 is lower, so mark 3 fills channels 1 and 2 first and the spare mark 2
  // gets channel 3.
  const Case cases[] = {
      {"three channels share the first mark: the highest keeps it, the rest of the count goes below it",
       [&](Data& d) { set_marks(d, "1121211121111"); },
       [&](const Data& d) { EXPECT_EQ(marks(d), "2211111121111"); }},
      {"both marks shared: the mark named lower chooses first", [&](Data& d) { set_marks(d, "1311233112111"); },
       [&](const Data& d) { EXPECT_EQ(marks(d), "3321113112111"); }},
      {"the marked emergency channel and its copy on channel A",
       [&](Data& d) {
         d.emergency_channel = 5;
         d.channels[5].rx_frequency = d.channels[5].tx_frequency = 451.0;
         d.channels[5].priority_mark = 3;
         // Copied last, so channel A takes over the frequencies and the mark as well. Mark 3 is
         // then on two channels: 13 keeps it and the other one comes back on channel 1.
         d.channels[13] = d.channels[5];
       },
       [&](const Data& d) { EXPECT_EQ(marks(d), "3111111111113"); }},
      {"a mark on an empty channel", [&](Data& d) { d.channels[12].priority_mark = 2; },
       [&](const Data& d) { EXPECT_EQ(d.channels[12].priority_mark, 2); }},
      {"a channel that only transmits keeps its frequency and its transmit block's flags",
       [&](Data& d) {
         ChannelRecord& r = d.channels[4];
         r.tx_frequency = 460.0125;
         r.tx_tone_type = tone_dcs_noninvert;
         r.tx_tone_index = 7;
         r.tx_time_out_timer = r.tx_inhibit_timer = r.tx_low_power = on;
         r.lock_out = tone_busy_lock_out;
         r.ani_emergency = ani_emergency_ani;
       },
       [&](const Data& d) {
         const ChannelRecord& r = d.channels[4];
         EXPECT_EQ(r.rx_frequency, 0.0);
         EXPECT_EQ(r.tx_frequency, 460.0125);
         EXPECT_EQ(r.tx_tone_type, tone_dcs_noninvert);
         EXPECT_EQ(r.tx_tone_index, 7);
         EXPECT_EQ(r.tx_time_out_timer, on);
         EXPECT_EQ(r.tx_inhibit_timer, on);
         EXPECT_EQ(r.tx_low_power, on);
         EXPECT_EQ(r.lock_out, tone_busy_lock_out);
         EXPECT_EQ(r.ani_emergency, ani_emergency_ani);
       }},
      {"a channel that only transmits, in 2.5 kHz mode, on a frequency no 2.5 kHz divider reaches",
       [&](Data& d) {
         d.band = band_v;
         // 150.0025 MHz fits neither 5 nor 6.25 kHz, which forces the step search down to 2.5 kHz.
         // Channels 3 and 4 have no receive frequency and are left out of that search, so their
         // odd frequencies cannot make it fail.
         d.channels[1].rx_frequency = d.channels[1].tx_frequency = 150.0025;  // 2.5 kHz mode
         d.channels[3].tx_frequency = 150.0001;
         d.channels[4].tx_frequency = 138.6025;  // near 11 x 12.6 MHz: 2.4 kHz off at best
       },
       [&](const Data& d) {
         EXPECT_EQ(d.channels[3].tx_frequency, 150.0001);
         EXPECT_EQ(d.channels[4].tx_frequency, 138.6001);  // the nearest frequency with the same bytes
       }},
      {"a receive-only channel: its transmit block is the empty mark and carries no flag",
       [&](Data& d) {
         d.channels[1].tx_frequency = 0.0;
         // Set although the channel cannot transmit. These flags travel in the transmit block, so
         // they must come back at their defaults.
         d.channels[1].tx_low_power = on;
         d.channels[1].lock_out = busy_lock_out;
       },
       [&](const Data& d) {
         EXPECT_EQ(d.channels[1].tx_low_power, off);
         EXPECT_EQ(d.channels[1].lock_out, lock_out_off);
       }},
      {"DTMF signalling OFF: the block is zeros and the settings come back at their start",
       [&](Data& d) {
         d.common.dtmf_signalling = off;
         // These three settings are moved away from their defaults, so that their return shows the
         // reset.
         d.common.dtmf_flag = 2;
         d.common.first_delay = 2550;
         d.common.ani_transmit_timing = ani_timing_ptt_on;
       },
       [&](const Data& d) {
         EXPECT_EQ(d.common.dtmf_signalling, off);
         EXPECT_EQ(d.common.dtmf_flag, 1);
         EXPECT_EQ(d.common.first_delay, 500);
         EXPECT_EQ(d.common.ani_transmit_timing, ani_timing_off);
       }},
      {"a first delay below 10 ms with signalling ON",
       [&](Data& d) {
         d.common.dtmf_flag = 2;
         d.common.first_delay = 0;
       },
       [&](const Data& d) {
         EXPECT_EQ(d.common.dtmf_signalling, on);
         EXPECT_EQ(d.common.dtmf_flag, 2);
         EXPECT_EQ(d.common.first_delay, 0);
       }},
      {"ANI OFF with a code: only the length is sent, a mark stands for each character",
       [&](Data& d) { d.common.ani_code = "1203"; },
       [&](const Data& d) {
         // Four characters were typed, so four marks come back. The length survives but the digits
         // do not, and the marks encode to the same length again.
         EXPECT_EQ(d.common.ani_code, "____");
         EXPECT_NE(find_bad_code_character(d.common.ani_code), 0);  // the ANI dialog asks for the code
       }},
      {"signalling OFF with a code",
       [&](Data& d) {
         d.common.dtmf_signalling = off;
         d.common.ani_transmit_timing = ani_timing_ptt_off;
         // Blanks at either end are not counted but the one in the middle is, so the length sent
         // is 3 and three marks come back.
         d.common.ani_code = " 1 2 ";
       },
       [&](const Data& d) { EXPECT_EQ(d.common.ani_code, "___"); }},
      {"the ANI code 1203",
       [&](Data& d) {
         d.common.ani_transmit_timing = ani_timing_ptt_on;
         d.common.ani_code = "1203";
       },
       [&](const Data& d) { EXPECT_EQ(d.common.ani_code, "1203"); }},
      {"an ANI code with blanks in front and inside",
       [&](Data& d) {
         d.common.ani_transmit_timing = ani_timing_ptt_on;
         // The length is 3, for "1 0", and the digits sent are 0, 0, 1, 0, 0. Counting three back
         // from the last digit other than 0 gives "001": not the text that was typed, but one that
         // encodes to the same image.
         d.common.ani_code = "  1 0";
       },
       [&](const Data& d) { EXPECT_EQ(d.common.ani_code, "001"); }},
      {"an ANI code of one blank",
       [&](Data& d) {
         d.common.ani_transmit_timing = ani_timing_ptt_on;
         d.common.ani_code = " ";
       },
       [&](const Data& d) { EXPECT_EQ(d.common.ani_code, " "); }},
      {"an ANI code of no character (as a data file's blank line gives it)",
       [&](Data& d) {
         d.common.ani_transmit_timing = ani_timing_ptt_on;
         d.common.ani_code = "";
       },
       [&](const Data& d) { EXPECT_EQ(d.common.ani_code, ""); }},
      {"an emergency code with blanks in front, inside and behind",
       [&](Data& d) {
         d.emergency_channel = 2;
         d.channels[2].rx_frequency = d.channels[2].tx_frequency = 452.0;
         d.channels[2].ani_emergency = ani_emergency_emergency;
         // Without its outer blanks the code has 4 characters, and the last one other than 0
         // stands in place 7. Places 4 to 7 are therefore the code, its inner blank now a 0, and
         // the three blanks in front stay.
         d.channels[2].emergency_code = fixed_text("   9 1#  ", emergency_code_length);
       },
       [&](const Data& d) {
         EXPECT_EQ(d.channels[2].emergency_code, fixed_text("   901#", emergency_code_length));
         EXPECT_EQ(d.channels[2].ani_emergency, ani_emergency_emergency);
       }},
      {"an emergency code of 32 characters ending in 0",
       [&](Data& d) {
         d.emergency_channel = 13;
         // With all 32 places used, the length covers the closing 0, so it cannot be taken for a
         // blank.
         d.channels[13].emergency_code = fixed_text(std::string(31, '#') + "0", emergency_code_length);
       },
       [&](const Data& d) {
         EXPECT_EQ(d.channels[13].emergency_code, fixed_text(std::string(31, '#') + "0", emergency_code_length));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::reset_program_state();
    Data data;
    data.band = band_u;
    data.channels[1].rx_frequency = data.channels[1].tx_frequency = 450.0;
    c.set(data);
    programming_data = data;
    const DataCheck check = find_reference_step(data.channels, data.band);
    ASSERT_EQ(check.result, check_passed);
    // encode_image works with the global step, so it has to be set from this case's channels
    // before the call.
    reference_step = check.step;
    const RadioImage programmed = encode_image();
    // Wipes the data that was just programmed, so whatever is found after the decode must have
    // come from the image.
    testing::reset_program_state();
    decode_image(programmed);
    c.expect(programming_data);
    // The step is searched anew from the channels that were read back, as it was before the first
    // encoding, instead of using the one decoded from the image.
    reference_step = find_reference_step(programming_data.channels, programming_data.band).step;
    // Some cases read back as different data, with marks moved or blanks turned into 0. What has
    // to hold is that programming the read-back data sends the radio exactly the same bytes.
    EXPECT_EQ(encode_image(), programmed);
  }
}

}  // namespace
}  // namespace qm590
