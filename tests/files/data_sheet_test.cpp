/*
 * Checks the printed data sheet line by line, both the text and the marks for looking at the
 * keyboard. data_sheet_lines() turns a ProgrammingData into pages of 64 lines: the first holds the
 * common settings, and the channel blocks start at index 64. The table tests fill a fresh data set
 * through a setup function and compare exact texts, trailing blanks included. The last tests
 * follow the channel part across its page gaps, where 50 printed lines are followed by 14 blank
 * ones.
 */
#include "files/data_sheet.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qm590 {
namespace {

// Copies at most count texts beginning at index from. The default count is the largest size_t, so
// it sets no limit, and a range reaching past the end gives a shorter vector, which then fails the
// comparison instead of reading out of bounds.
std::vector<std::string> texts(const std::vector<SheetLine>& lines, std::size_t from = 0,
                               std::size_t count = std::string::npos) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < lines.size() && out.size() < count; ++i) {
    out.push_back(lines[i].text);
  }
  return out;
}

// Listing for failure messages. Lines are numbered from 1, a k marks a keyboard check, and the
// bars on both sides make trailing blanks visible.
std::string dump(const std::vector<SheetLine>& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    out += std::to_string(i + 1) + (lines[i].key_check ? " k |" : "   |") + lines[i].text + "|\n";
  }
  return out;
}

// A programmed channel with nothing but its receive frequency.
ChannelRecord channel_at(double rx) {
  ChannelRecord record;
  record.rx_frequency = rx;
  return record;
}

struct CommonPageCase {
  const char* name;
  std::function<void(ProgrammingData&)> setup;
  std::vector<std::string> lines;  // the rest of the 64 lines must be blank
};

TEST(DataSheetCommonPage, LinesThenBlanksToSixtyFour) {
  // A section that is OFF takes one line. Switched ON, the battery section adds three times and a
  // blank line, and the time-out section two times and a blank line, so everything below moves
  // down. With the band unset, as in the default data, the title shows V just as it does for
  // band_v.
  const CommonPageCase cases[] = {
      {"defaults: every section OFF, ANI OFF, no code line",
       [](ProgrammingData&) {},
       {
           "                  ************ QM590 V ************",
           "",
           "",
           "     Battery Save Timer  : OFF",
           "     Time-out Timer      : OFF",
           "     CTCSS Reverse Burst : OFF ",
           "     ANI/EMERGENCY       :              First Delay         : 500 msec.",
           "             DTMF Timing",
           "                 Tone On         : 160 msec.",
           "                 Tone Off        : 80 msec.",
           "             ANI Transmit Timing : ANI OFF",
           "",
       }},
      {"every section ON; the code line is printed for an empty ANI code",
       [](ProgrammingData& d) {
         d.band = band_u;
         CommonData& c = d.common;
         c.battery_save = on;
         c.battery_save_on_time = 50;
         c.battery_save_off_time = 2000;
         // The resume time is printed with the unit sec., unlike the two times before it, so 500
         // here must give "500 sec.".
         c.battery_save_resume_time = 500;
         c.time_out_timer = on;
         c.tx_time_out_time = 8.5;
         c.tx_inhibit_time = 2;
         c.ctcss_reverse_burst = on;
         c.first_delay = 2550;
         c.tone_on = 1200;
         c.tone_off = 40;
         c.ani_transmit_timing = ani_timing_ptt_off;
         // The code line depends on the transmit timing and not on the code: any timing but ANI
         // OFF prints it, here with nothing after the colon.
         c.ani_code = "";
       },
       {
           "                  ************ QM590 U ************",
           "",
           "",
           "     Battery Save Timer  : ON",
           "             ON     time : 50 msec.",
           "             OFF    time : 2000 msec.",
           "             RESUME time : 500 sec.",
           "",
           "     Time-out Timer      : ON",
           "             TX Time-out time : 8.5 min.",
           "             TX Inhibit time  : 2 sec.",
           "",
           "     CTCSS Reverse Burst : ON  ",
           "     ANI/EMERGENCY       :              First Delay         : 2550 msec.",
           "             DTMF Timing",
           "                 Tone On         : 1200 msec.",
           "                 Tone Off        : 40 msec.",
           "             ANI Transmit Timing : PTT OFF",
           "             ANI code            : ",
           "",
       }},
      {"a time below one minute has no leading zero; PTT ON prints the code",
       [](ProgrammingData& d) {
         d.band = band_v;
         // The time-out time is left at its default of one half, which is printed as ".5".
         d.common.time_out_timer = on;
         d.common.ani_transmit_timing = ani_timing_ptt_on;
         d.common.ani_code = "12A*#";
       },
       {
           "                  ************ QM590 V ************",
           "",
           "",
           "     Battery Save Timer  : OFF",
           "     Time-out Timer      : ON",
           "             TX Time-out time : .5 min.",
           "             TX Inhibit time  : 6 sec.",
           "",
           "     CTCSS Reverse Burst : OFF ",
           "     ANI/EMERGENCY       :              First Delay         : 500 msec.",
           "             DTMF Timing",
           "                 Tone On         : 160 msec.",
           "                 Tone Off        : 80 msec.",
           "             ANI Transmit Timing : PTT ON",
           "             ANI code            : 12A*#",
           "",
       }},
      {"an ANI timing beyond the table prints as PTT ON/OFF",
       [](ProgrammingData& d) {
         d.common.battery_save = on;
         // 7 is not one of the named timings. The sheet then uses the last text, PTT ON/OFF, and
         // prints the code line as well.
         d.common.ani_transmit_timing = 7;
         d.common.ani_code = "9";
       },
       {
           "                  ************ QM590 V ************",
           "",
           "",
           "     Battery Save Timer  : ON",
           "             ON     time : 800 msec.",
           "             OFF    time : 200 msec.",
           "             RESUME time : 6 sec.",
           "",
           "     Time-out Timer      : OFF",
           "     CTCSS Reverse Burst : OFF ",
           "     ANI/EMERGENCY       :              First Delay         : 500 msec.",
           "             DTMF Timing",
           "                 Tone On         : 160 msec.",
           "                 Tone Off        : 80 msec.",
           "             ANI Transmit Timing : PTT ON/OFF",
           "             ANI code            : 9",
           "",
       }},
  };
  for (const auto& c : cases) {
    ProgrammingData data;
    c.setup(data);
    const auto lines = data_sheet_lines(data);
    std::vector<std::string> expected = c.lines;
    // Fills the list up with empty strings to one full page. As the sizes must match too, this
    // also proves that a data set without programmed channels prints no channel page.
    expected.resize(64);
    EXPECT_EQ(texts(lines), expected) << c.name << "\n" << dump(lines);
  }
}

TEST(DataSheetCommonPage, KeyboardIsLookedAtAfterLineTwoTheBatterySectionAndLineSix) {
  ProgrammingData data;
  data.common.battery_save = on;  // four more lines before the time-out section
  const auto lines = data_sheet_lines(data);
  std::vector<std::size_t> checks;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].key_check) checks.push_back(i + 1);
  }
  EXPECT_EQ(checks, (std::vector<std::size_t>{3, 9, 11})) << dump(lines);
}

struct BlockCase {
  const char* name;
  int channel;
  std::function<void(ProgrammingData&)> setup;
  std::vector<std::string> lines;
};

TEST(DataSheetChannelBlock, LinesOfOneProgrammedChannel) {
  // A block has 11 lines, the last one blank, or 12 when the emergency code is printed. Each case
  // switches on a different set of optional parts, and the expected texts are compared together
  // with their padding.
  const BlockCase cases[] = {
      {"receive only: TX frequency 0, every option at its first value",
       1,
       [](ProgrammingData& d) { d.channels[1].rx_frequency = 450.025; },
       {
           "     Channel 1 :",
           "",
           "         RX Frequency       : 450.025",
           "         RX Tone Type       : NO TONE",
           "         TX Frequency       : 0",
           "         TX Tone Type       : NO TONE",
           "         TX Time-out Timer  : OFF         TX Inhibit Timer   : OFF ",
           "         Lock Out           : OFF",
           "         Emergency Channel  : NO               TX Low Power  : OFF ",
           "         ANI/Emergency      : OFF",
           "",
       }},
      {"CTCSS both ways, every switch ON, busy lock-out, ANI",
       12,
       [](ProgrammingData& d) {
         ChannelRecord& r = d.channels[12];
         r.rx_frequency = 146.52;
         r.tx_frequency = 146.5;
         r.rx_tone_type = tone_ctcss;
         // Tone indexes count from 1: index 1 is the first CTCSS tone, 67.0, and index 13 below is
         // 100.0.
         r.rx_tone_index = 1;
         r.tx_tone_type = tone_ctcss;
         r.tx_tone_index = 13;
         r.tx_time_out_timer = on;
         r.tx_inhibit_timer = on;
         r.lock_out = busy_lock_out;
         r.tx_low_power = on;
         r.ani_emergency = ani_emergency_ani;
       },
       {
           "     Channel 12 :",
           "",
           "         RX Frequency       : 146.52",
           "         RX Tone Type       : CTCSS            RX Tone       : 67.0 ",
           "         TX Frequency       : 146.5",
           "         TX Tone Type       : CTCSS            TX Tone       : 100.0 ",
           "         TX Time-out Timer  : ON          TX Inhibit Timer   : ON  ",
           "         Lock Out           : BUSY LOCK OUT",
           "         Emergency Channel  : NO               TX Low Power  : ON  ",
           "         ANI/Emergency      : ANI",
           "",
       }},
      {"DCS both kinds at the ends of the table; channel A prints as 13",
       13,
       [](ProgrammingData& d) {
         ChannelRecord& r = d.channels[13];
         r.rx_frequency = 512;
         r.tx_frequency = 402;
         r.rx_tone_type = tone_dcs_invert;
         // The DCS table also counts from 1. Index 1 prints as 23, without a leading zero, and
         // index 104 as 754.
         r.rx_tone_index = 1;
         r.tx_tone_type = tone_dcs_noninvert;
         r.tx_tone_index = 104;
         r.lock_out = tone_busy_lock_out;
       },
       {
           "     Channel 13 :",
           "",
           "         RX Frequency       : 512",
           "         RX Tone Type       : DCS INVERT       DCS Code      : 23 ",
           "         TX Frequency       : 402",
           "         TX Tone Type       : DCS NONINVERT    DCS Code      : 754 ",
           "         TX Time-out Timer  : OFF         TX Inhibit Timer   : OFF ",
           "         Lock Out           : TONE BUSY LOCK OUT",
           "         Emergency Channel  : NO               TX Low Power  : OFF ",
           "         ANI/Emergency      : OFF",
           "",
       }},
      {"the emergency channel with EMERGENCY prints its whole 33-character code",
       5,
       [](ProgrammingData& d) {
         // This setting alone turns the Emergency Channel line to YES. The code line is governed
         // separately, by the channel's own ani_emergency value.
         d.emergency_channel = 5;
         ChannelRecord& r = d.channels[5];
         r.rx_frequency = 155.5;
         r.tx_frequency = 155.5;
         r.ani_emergency = ani_emergency_emergency;
         // The five characters are padded to 33, and the sheet prints the padding too, so the
         // expected line ends in 28 blanks.
         r.emergency_code = fixed_text("12A*#", emergency_code_length);
       },
       {
           "     Channel 5 :",
           "",
           "         RX Frequency       : 155.5",
           "         RX Tone Type       : NO TONE",
           "         TX Frequency       : 155.5",
           "         TX Tone Type       : NO TONE",
           "         TX Time-out Timer  : OFF         TX Inhibit Timer   : OFF ",
           "         Lock Out           : OFF",
           "         Emergency Channel  : YES              TX Low Power  : OFF ",
           "         ANI/Emergency      : EMERGENCY ",
           "         Emergency Code     : 12A*#                            ",
           "",
       }},
      {"the emergency channel without EMERGENCY: YES, and no code line",
       5,
       [](ProgrammingData& d) {
         d.emergency_channel = 5;
         d.channels[5].rx_frequency = 155.5;
         // A stored code is not enough to get it printed: ani_emergency is still at its default,
         // so the block keeps 11 lines.
         d.channels[5].emergency_code = fixed_text("99", emergency_code_length);
       },
       {
           "     Channel 5 :",
           "",
           "         RX Frequency       : 155.5",
           "         RX Tone Type       : NO TONE",
           "         TX Frequency       : 0",
           "         TX Tone Type       : NO TONE",
           "         TX Time-out Timer  : OFF         TX Inhibit Timer   : OFF ",
           "         Lock Out           : OFF",
           "         Emergency Channel  : YES              TX Low Power  : OFF ",
           "         ANI/Emergency      : OFF",
           "",
       }},
      {"an EMERGENCY value on a channel that a file left blank prints all 33 blanks",
       2,
       [](ProgrammingData& d) {
         d.channels[2].rx_frequency = 150;
         // The emergency channel is not set here, so the sheet says NO and still prints the code
         // line. The code is the untouched default, 33 blanks.
         d.channels[2].ani_emergency = ani_emergency_emergency;
       },
       {
           "     Channel 2 :",
           "",
           "         RX Frequency       : 150",
           "         RX Tone Type       : NO TONE",
           "         TX Frequency       : 0",
           "         TX Tone Type       : NO TONE",
           "         TX Time-out Timer  : OFF         TX Inhibit Timer   : OFF ",
           "         Lock Out           : OFF",
           "         Emergency Channel  : NO               TX Low Power  : OFF ",
           "         ANI/Emergency      : EMERGENCY ",
           "         Emergency Code     :                                  ",
           "",
       }},
      {"tone indexes outside their tables (from a file) print as ?",
       3,
       [](ProgrammingData& d) {
         ChannelRecord& r = d.channels[3];
         r.rx_frequency = 450;
         r.rx_tone_type = tone_ctcss;
         // One above the last CTCSS index. The index 0 given to the DCS side below is one under
         // its first, so both ends of the valid range are covered.
         r.rx_tone_index = 51;
         r.tx_tone_type = tone_dcs_invert;
         r.tx_tone_index = 0;
       },
       {
           "     Channel 3 :",
           "",
           "         RX Frequency       : 450",
           "         RX Tone Type       : CTCSS            RX Tone       : ? ",
           "         TX Frequency       : 0",
           "         TX Tone Type       : DCS INVERT       DCS Code      : ? ",
           "         TX Time-out Timer  : OFF         TX Inhibit Timer   : OFF ",
           "         Lock Out           : OFF",
           "         Emergency Channel  : NO               TX Low Power  : OFF ",
           "         ANI/Emergency      : OFF",
           "",
       }},
  };
  for (const auto& c : cases) {
    ProgrammingData data;
    c.setup(data);
    const auto lines = data_sheet_lines(data);
    // Index 64 skips the common page. Taking as many lines as the case expects keeps the blank
    // padding after the block out of the comparison.
    EXPECT_EQ(texts(lines, 64, c.lines.size()), c.lines) << c.name << "\n" << dump(lines);
    // The last page is padded like the others.
    EXPECT_EQ(lines.size(), 128u) << c.name;
    // The keyboard is looked at before the block and after its lines 6, 9 and 10.
    std::vector<std::size_t> checks;
    for (std::size_t i = 64; i < lines.size(); ++i) {
      // Turns the index into a line number within the block: index 64 becomes 1.
      if (lines[i].key_check) checks.push_back(i - 63);
    }
    EXPECT_EQ(checks, (std::vector<std::size_t>{1, 7, 10, 11})) << c.name;
  }
}

TEST(DataSheetChannelBlock, FrequencyTexts) {
  // The first character is the place of the sign, a blank or a minus. A fraction below one has no
  // leading zero, and a whole number has no decimal point.
  const std::pair<double, const char*> cases[] = {
      {0.0, " 0"},
      {0.5, " .5"},
      {450.025, " 450.025"},
      {450.0, " 450"},
      {154.4625, " 154.4625"},
      {1.0 / 3.0, " .3333333333333333"},  // rounded to 16 significant digits
      {0.1 + 0.2, " .3"},                 // 0.30000000000000004 has 17 digits
      {-0.5, "-.5"},
      {-12.25, "-12.25"},
  };
  for (auto [value, text] : cases) {
    ProgrammingData data;
    // The block is printed only for a positive receive frequency; the values under test, among
    // them zero and negative ones, go into the transmit frequency instead.
    data.channels[1].rx_frequency = 1;
    data.channels[1].tx_frequency = value;
    const auto lines = data_sheet_lines(data);
    ASSERT_EQ(lines.size(), 128u);
    // The transmit frequency is the fifth line of the block, hence index 4 after the common page.
    EXPECT_EQ(lines[64 + 4].text, std::string("         TX Frequency       :") + text) << value;
  }
}

TEST(DataSheetChannelPart, OnlyChannelsWithAPositiveReceiveFrequencyInNumberOrder) {
  ProgrammingData data;
  // Channel 9 is filled before channel 2, and the sheet must still print 2 first.
  data.channels[9] = channel_at(450);
  data.channels[2] = channel_at(451);
  data.channels[4].rx_frequency = -450;  // never printed
  data.channels[4].tx_frequency = 450;   // and a TX frequency alone is no channel
  const auto lines = data_sheet_lines(data);
  // The two printed blocks make 22 lines, padded to one page of 64 after the common page. A block
  // for channel 4 would also fit on that page, so the size alone would not reveal it; the position
  // of channel 9 below does.
  ASSERT_EQ(lines.size(), 128u) << dump(lines);
  EXPECT_EQ(lines[64].text, "     Channel 2 :");
  // Channel 2 takes 11 lines, so the next block begins at offset 11. Anything printed for channel
  // 4 would push it further down.
  EXPECT_EQ(lines[64 + 11].text, "     Channel 9 :");
}

TEST(DataSheetChannelPart, FiftyLinesThenFourteenBlankOnesCutTheFifthBlock) {
  ProgrammingData data;
  for (int c = 1; c <= 5; ++c) data.channels[c] = channel_at(450 + c);
  const auto lines = data_sheet_lines(data);
  // Five blocks of 11 lines make 55, and the gap of 14 brings them to 69. That is more than one
  // page, so the channel part is padded to two pages and the sheet has three.
  ASSERT_EQ(lines.size(), 3u * 64u) << dump(lines);
  // Block 5 starts at channel line 45: its lines 1 to 6 end the page.
  EXPECT_EQ(lines[64 + 44].text, "     Channel 5 :");
  EXPECT_EQ(lines[64 + 49].text, "         TX Tone Type       : NO TONE");
  for (std::size_t i = 64 + 50; i < 64 + 64; ++i) {
    // Comparing with a default SheetLine covers the mark as well as the text: no keyboard check
    // may be recorded inside the gap.
    EXPECT_EQ(lines[i], SheetLine{}) << "line " << i + 1;
  }
  // The keyboard check after line 6 comes after the blank lines.
  EXPECT_EQ(texts(lines, 64 + 64, 5), (std::vector<std::string>{
                                          "         TX Time-out Timer  : OFF         TX Inhibit Timer   : OFF ",
                                          "         Lock Out           : OFF",
                                          "         Emergency Channel  : NO               TX Low Power  : OFF ",
                                          "         ANI/Emergency      : OFF",
                                          "",
                                      }));
  EXPECT_TRUE(lines[64 + 64].key_check);
}

TEST(DataSheetChannelPart, TheCounterStartsAgainAfterEachGap) {
  // Ten blocks of 11 and one of 12: 122 lines, gaps after the 50th and the 100th.
  ProgrammingData data;
  for (int c = 1; c <= 11; ++c) data.channels[c] = channel_at(450 + c);
  data.emergency_channel = 11;
  // EMERGENCY adds the code line, which makes the last block 12 lines long instead of 11.
  data.channels[11].ani_emergency = ani_emergency_emergency;
  const auto lines = data_sheet_lines(data);
  // The 122 lines and two gaps of 14 come to 150, padded to three pages of 64. With the common
  // page that makes four.
  ASSERT_EQ(lines.size(), 4u * 64u) << dump(lines);
  // True if the 14 lines beginning at from have neither text nor a mark. The caller must leave 14
  // lines after from, since the index is not checked.
  auto blank_run = [&](std::size_t from) {
    for (std::size_t i = from; i < from + 14; ++i) {
      if (lines[i] != SheetLine{}) return false;
    }
    return true;
  };
  EXPECT_TRUE(blank_run(64 + 50));
  // The second gap comes 50 printed lines after the end of the first one, at index 178. A counter
  // that also counted the blank lines would put it earlier.
  EXPECT_TRUE(blank_run(64 + 50 + 14 + 50));
  // This is index 213: 64 lines of the common page, 122 printed lines and 28 blank ones, less one
  // because indexes start at 0.
  const std::size_t last = 64 + 122 + 28 - 1;  // the last line of the channel part
  EXPECT_EQ(lines[last].text, "");
  // The first 29 characters reach up to and including the colon, so the code itself is left out of
  // the comparison.
  EXPECT_EQ(lines[last - 1].text.substr(0, 29), "         Emergency Code     :");
  // The last page holds the remaining 22 channel lines, 122 - 100, and the rest of it is padding,
  // so its final 14 lines must be blank as well.
  EXPECT_TRUE(blank_run(lines.size() - 14));
}

}  // namespace
}  // namespace qm590
