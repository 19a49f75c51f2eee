/*
 * Checks the data file writer and reader against lines built by hand and against fixture files.
 * default_lines() supplies the text expected for an untouched data set; tests change single lines
 * of it by number, join them and pass the bytes to read_data_file(). The reader updates an
 * existing ProgrammingData, so its tests mainly start from programmed_before() and compare the
 * whole result with default_file_result() plus a few expected changes. The round-trip tests then
 * run reader and writer against each other.
 */
#include "files/data_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "support/fixture_files.h"
#include "support/programming_data_print.h"

namespace qm590 {
namespace {

// The lines of a file saved straight after start-up, as anyone can write them
// down from the format: 22 settings lines, then 13 empty channel blocks.
std::vector<std::string> default_lines() {
  std::vector<std::string> lines = {"QM590", " 0 ",  " 0 ",   " 1 ", " 800 ", " 200 ", " 6 ", " 1 ",
                                    " .5 ",  " 6 ",  " 2.4 ", " 1 ", " 1 ",   " 2 ",   " 1 ", " 500 ",
                                    " 160 ", " 80 ", " 1 ",   " ",   " 1 ",   " 10 "};
  // Each pass adds the 14 lines of one channel: two frequencies, nine option lines, the
  // 33-character emergency code, the priority mark and the four-character tag. The file is thus 22
  // + 13 * 14 = 204 lines long.
  for (int c = 0; c < 13; ++c) {
    lines.insert(lines.end(), {" 0 ", " 0 "});
    lines.insert(lines.end(), 9, " 1 ");
    lines.insert(lines.end(), {std::string(33, ' '), " 1 ", "    "});
  }
  return lines;
}

// The last line gets its line end too, which the byte-for-byte comparisons with the writer depend
// on.
std::string join(const std::vector<std::string>& lines, const char* end = "\r\n") {
  std::string file;
  for (const auto& line : lines) file += line + end;
  return file;
}

std::string fixture(const std::string& name) { return testing::fixture_bytes(name); }

// The line of a channel field in the file: block line 1..14 of channel 1..13.
int channel_line(int channel, int block_line) { return 22 + 14 * (channel - 1) + block_line; }

TEST(DataFileWriter, DefaultsGiveTheStartUpFileByteForByte) {
  std::string file = format_data_file(ProgrammingData{});
  EXPECT_EQ(file, join(default_lines()));
  // Comparing with the fixture as well ties the hand-built lines to the stored bytes, so
  // default_lines() cannot drift together with the writer unnoticed.
  EXPECT_EQ(file, fixture("defaults.dat"));
}

TEST(DataFileWriter, ProgrammedChannelAndSettingsLines) {
  ProgrammingData data;
  data.band = band_u;
  data.emergency_channel = 5;
  data.common.tx_time_out_time = 2.5;
  data.common.ani_code = "12A*#";
  // The minus takes the place of the leading blank, so the expected line is "-1 " and not " -1 ".
  data.common.extra_time_2 = -1;  // a sign position of its own
  ChannelRecord& r = data.channels[5];
  r.rx_frequency = 450.025;
  r.tx_frequency = 455.5;
  r.rx_tone_type = tone_ctcss;
  r.rx_tone_index = 13;
  r.ani_emergency = ani_emergency_emergency;
  // The code is padded with blanks to its full length, so three characters must come out as "123"
  // followed by 30 blanks.
  r.emergency_code = fixed_text("123", emergency_code_length);
  r.priority_mark = 3;
  r.tag_text = "AB  ";

  std::vector<std::string> lines = data_file_lines(data);
  ASSERT_EQ(lines.size(), 204u);
  std::vector<std::string> expected = default_lines();
  expected[1] = " 1 ";
  expected[2] = " 5 ";
  expected[8] = " 2.5 ";
  expected[19] = "12A*#";
  expected[21] = "-1 ";
  const char* block[] = {" 450.025 ", " 455.5 ", " 2 ", " 1 ", " 13 ",  " 1 ", " 1 ",
                         " 1 ",       " 1 ",     " 1 ", " 3 ", nullptr, " 3 ", "AB  "};
  for (int i = 0; i < 14; ++i)
    if (block[i]) expected[channel_line(5, i + 1) - 1] = block[i];
  expected[channel_line(5, 12) - 1] = "123" + std::string(30, ' ');
  EXPECT_EQ(lines, expected);
}

TEST(DataFileWriter, TextsKeepOneValuePerLine) {
  // A radio read can bring any character into a tag; a comma or a line end
  // would split the value and shift every later line when the file is read.
  ProgrammingData data;
  // Four characters, of which the comma, CR and LF must each be written as a blank. The tag keeps
  // its width and becomes "A   ".
  data.channels[2].tag_text = "A,\r\n";
  data.common.ani_code = "";
  std::vector<std::string> lines = data_file_lines(data);
  EXPECT_EQ(lines[channel_line(2, 14) - 1], "A   ");
  EXPECT_EQ(lines[19], " ");  // an empty ANI code is written as one blank
  ProgrammingData back;
  ASSERT_TRUE(read_data_file(format_data_file(data), back));
  EXPECT_EQ(back.channels[2].tag_text, "A   ");
  // Channel 3 follows the edited tag directly, so a line too many or too few would show up here as
  // shifted values.
  EXPECT_EQ(back.channels[3], ChannelRecord{});
}

// A reader case: the default file with some lines replaced (or removed when
// the text is null), read onto `before`, and what the data must then hold.
struct ReadCase {
  const char* name;
  std::vector<std::pair<int, std::optional<std::string>>> lines;  // 1-based line number, new text
  std::function<void(ProgrammingData&)> expect;                   // turns `before` into the expected data
};

ProgrammingData programmed_before() {
  // A data set with values that differ from every default, to tell "kept its
  // value" apart from "took the default".
  ProgrammingData d;
  d.band = band_v;
  d.emergency_channel = 3;
  d.common.battery_save = on;
  d.common.battery_save_on_time = 1000;
  d.common.battery_save_resume_time = 100;
  d.common.tx_time_out_time = 4.5;
  d.common.ani_code = "999";
  d.common.tone_on = 600;
  // Channel values set here must not survive a successful read: the reader empties the channels
  // first, so a field that does not convert ends up at its default and not at 150.0 or
  // busy_lock_out.
  d.channels[1].rx_frequency = 150.0;
  d.channels[1].lock_out = busy_lock_out;
  return d;
}

// What the default file gives when read onto programmed_before().
ProgrammingData default_file_result() {
  ProgrammingData d = programmed_before();
  d.common = CommonData{};
  // CommonData starts with an ANI code of one blank. The reader drops leading blanks from a text,
  // so that line comes back as an empty string.
  d.common.ani_code = "";
  d.band = band_unset;
  d.emergency_channel = 0;
  d.channels = ChannelTable{};
  return d;
}

TEST(DataFileReader, TolerantReadingRules) {
  // The lambda of a case changes the result expected for the unedited default file. An empty
  // lambda therefore means that the edit makes no difference, as with emergency channels 14 and
  // -1, which end up as 0 just like the default line.
  const ReadCase cases[] = {
      {"the default file itself", {}, [](ProgrammingData&) {}},
      {"a tag with leading blanks", {{1, " QM590"}}, [](ProgrammingData&) {}},
      {"leading blanks of a text are dropped, inner and trailing ones kept",
       {{20, "   12 3 "}, {channel_line(1, 14), "  AB"}},
       [](ProgrammingData& d) {
         // The three leading blanks go while the inner and the trailing one stay. The tag loses
         // its two leading blanks in the same way and is then padded to four characters again.
         d.common.ani_code = "12 3 ";
         d.channels[1].tag_text = "AB  ";
       }},
      {"codes are cut and padded to their lengths",
       {{channel_line(2, 12), std::string(40, '7')}, {channel_line(2, 14), "ABCDEF"}, {channel_line(3, 12), "1"}},
       [](ProgrammingData& d) {
         d.channels[2].emergency_code = std::string(33, '7');
         d.channels[2].tag_text = "ABCD";
         d.channels[3].emergency_code = "1" + std::string(32, ' ');
       }},
      {"emergency channel 5", {{3, " 5 "}}, [](ProgrammingData& d) { d.emergency_channel = 5; }},
      {"emergency channel 13", {{3, " 13 "}}, [](ProgrammingData& d) { d.emergency_channel = 13; }},
      {"an emergency channel above 13 names none", {{3, " 14 "}}, [](ProgrammingData&) {}},
      {"a negative emergency channel names none", {{3, "-1 "}}, [](ProgrammingData&) {}},
      {"an emergency channel that does not convert keeps the one before",
       {{3, " five "}},
       [](ProgrammingData& d) { d.emergency_channel = 3; }},
      {"numbers without blanks, with blanks around, with a plus, in exponent form",
       {{2, "2"}, {5, "   1500    "}, {9, "+7.5"}, {channel_line(1, 1), "4.5e2"}},
       [](ProgrammingData& d) {
         // Band 2 is written here without any blanks, and 4.5e2 below is accepted as 450 for a
         // frequency.
         d.band = band_v;
         d.common.battery_save_on_time = 1500;
         d.common.tx_time_out_time = 7.5;
         d.channels[1].rx_frequency = 450.0;
       }},
      {"settings that do not convert keep their values from before",
       {{5, " 12x "}, {9, " nan "}, {17, " 0x10 "}, {2, " "}},
       [](ProgrammingData& d) {
         // These are the values of programmed_before(), not the defaults of the file: a setting
         // whose text is refused is left untouched. Neither "nan" nor the hexadecimal form counts
         // as a number here.
         d.common.battery_save_on_time = 1000;
         d.common.tx_time_out_time = 4.5;
         d.common.tone_on = 600;
         d.band = band_v;
       }},
      {"integers must be whole numbers of 16 bits",
       {{4, " 2.5 "}, {5, " 40000 "}, {6, "-32768 "}, {7, " 1e3 "}},
       [](ProgrammingData& d) {
         d.common.battery_save = on;            // 2.5 is refused
         d.common.battery_save_on_time = 1000;  // 40000 is refused
         // -32768 is the lowest 16-bit value and just fits, whereas 40000 is above the highest,
         // 32767. The form 1e3 is taken for an integer because its value, 1000, is whole.
         d.common.battery_save_off_time = -32768;
         d.common.battery_save_resume_time = 1000;
       }},
      {"channel fields that do not convert are empty, not what the channel held",
       {{channel_line(1, 1), "abc"}, {channel_line(1, 9), " inf "}},
       [](ProgrammingData&) {}},
      {"a comma ends a value and the next one follows it on the same line",
       {{2, " 2, 7"}, {3, std::nullopt}},
       [](ProgrammingData& d) {
         d.band = band_v;
         d.emergency_channel = 7;
       }},
      {"a comma cuts a text; the rest of the last line is left over",
       {{channel_line(13, 14), "AB,CD"}},
       [](ProgrammingData& d) { d.channels[13].tag_text = "AB  "; }},
      {"a line of blanks is an empty text, not a skip to the next line",
       {{channel_line(4, 12), "      "}, {channel_line(4, 13), " 2 "}},
       [](ProgrammingData& d) { d.channels[4].priority_mark = 2; }},
      {"a text takes at most 255 characters and the rest of the line is passed over",
       {{20, std::string(300, '5')}},
       [](ProgrammingData& d) { d.common.ani_code = std::string(255, '5'); }},
      {"a number line of thousands of characters fails alone",
       {{channel_line(6, 1), std::string(5000, '9')}, {channel_line(6, 2), " 456 "}},
       [](ProgrammingData& d) { d.channels[6].tx_frequency = 456; }},
  };
  for (const ReadCase& c : cases) {
    std::vector<std::string> lines = default_lines();
    // Replace from the last line backwards so that removals keep the numbers.
    auto edits = c.lines;
    std::sort(edits.begin(), edits.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (const auto& [line, text] : edits) {
      if (text) {
        lines[line - 1] = *text;
      } else {
        // Removing a line moves the later ones up by one, so the reader meets each of them one
        // value earlier.
        lines.erase(lines.begin() + (line - 1));
      }
    }
    ProgrammingData data = programmed_before();
    ProgrammingData expected = default_file_result();
    c.expect(expected);
    // A refused value does not make the read fail: true is expected in every case, since the tag
    // line is still recognised. EXPECT lets the remaining cases run after a mismatch.
    EXPECT_TRUE(read_data_file(join(lines), data)) << c.name;
    EXPECT_EQ(data, expected) << c.name;
  }
}

TEST(DataFileReader, FilesThatAreNotDataFilesChangeNothing) {
  // The tag may have blanks before it but not after it, and it must be on the first line. The
  // binary case gives its length, 11, because the string begins with a NUL.
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"a trailing blank after the tag", join({"QM590 ", " 1 "})},
      {"another radio's tag", join({"QM591", " 1 "})},
      {"the tag on the second line", join({"", "QM590", " 1 "})},
      {"binary", std::string("\x00\xff\x7f\x80QM590\r\n", 11)},
  };
  for (const auto& [name, bytes] : cases) {
    ProgrammingData data = programmed_before();
    EXPECT_FALSE(read_data_file(bytes, data)) << name;
    // The tag has to be judged before anything is stored: even the channels, which a successful
    // read clears, must be as they were.
    EXPECT_EQ(data, programmed_before()) << name;
  }
}

TEST(DataFileReader, LineEndsOfOtherSystemsReadTheSame) {
  ProgrammingData expected = default_file_result();
  for (const char* end : {"\n", "\r"}) {
    ProgrammingData data = programmed_before();
    ASSERT_TRUE(read_data_file(join(default_lines(), end), data));
    // The message shows the character code of the line end, 10 for LF and 13 for CR, since the
    // character itself would not be visible.
    EXPECT_EQ(data, expected) << int(end[0]);
  }
}

TEST(DataFileReader, AFileThatEndsEarlyKeepsWhatItHasRead) {
  std::vector<std::string> lines = default_lines();
  lines[1] = " 1 ";
  lines[channel_line(1, 1) - 1] = " 450 ";
  // channel_line(1, 1) is 23, so the 22 settings lines and one channel line remain.
  lines.resize(channel_line(1, 1));  // cut after channel 1's RX frequency
  std::string bytes = join(lines);
  // This drops the final LF and leaves a lone CR, which must still end the value 450.
  bytes.pop_back();  // and in the middle of its line end
  ProgrammingData data = programmed_before();
  ASSERT_TRUE(read_data_file(bytes, data));
  ProgrammingData expected = default_file_result();
  expected.band = band_u;
  expected.emergency_channel = 0;
  expected.channels[1].rx_frequency = 450;
  EXPECT_EQ(data, expected);

  // The tag alone: only the channels are cleared.
  data = programmed_before();
  ASSERT_TRUE(read_data_file("QM590", data));
  // With no settings lines to read, band, emergency channel and common settings keep what
  // programmed_before() gave them.
  expected = programmed_before();
  expected.channels = ChannelTable{};
  EXPECT_EQ(data, expected);
}

TEST(DataFileReader, HugeFilesAndLongLines) {
  // 64 MB of junk after a valid file, and a single line of 32 MB in a value.
  std::string valid = join(default_lines());
  std::string tail(64 << 20, 'x');
  std::string long_line = join({"QM590", " 2 "}) + std::string(32 << 20, '7') + "\r\n" + " 9 \r\n";
  ProgrammingData data = programmed_before();
  ASSERT_TRUE(read_data_file(valid + tail, data));
  EXPECT_EQ(data, default_file_result());
  // Starting from a fresh set makes 0 the value from before, which the refused emergency channel
  // must keep.
  data = ProgrammingData{};
  ASSERT_TRUE(read_data_file(long_line, data));
  EXPECT_EQ(data.band, band_v);
  EXPECT_EQ(data.emergency_channel, 0);  // 777... does not fit and keeps 0
  // The reader stores 9 although it is not one of the named switch values; for this setting it is
  // enough that the text converts.
  EXPECT_EQ(data.common.battery_save, 9);
}

struct Fixture {
  const char* file;
  // Receives the data just loaded from the fixture, before the data is written out again.
  std::function<void(const ProgrammingData&)> check;
};

TEST(DataFileRoundTrip, FixturesLoadAsWrittenAndSaveToTheSameBytes) {
  const Fixture fixtures[] = {
      {"defaults.dat",
       [](const ProgrammingData& d) {
         ProgrammingData expected;
         // The blank ANI line reads back as an empty string; apart from that the defaults file
         // must give exactly a fresh data set.
         expected.common.ani_code = "";
         EXPECT_EQ(d, expected);
       }},
      {"emergency-ch5.dat",
       [](const ProgrammingData& d) {
         EXPECT_EQ(d.band, band_u);
         EXPECT_EQ(d.emergency_channel, 5);
         EXPECT_EQ(d.common.time_out_timer, on);
         EXPECT_EQ(d.common.tx_time_out_time, 2.5);
         EXPECT_EQ(d.common.tx_inhibit_time, 120);
         EXPECT_EQ(d.common.ani_transmit_timing, ani_timing_ptt_on);
         EXPECT_EQ(d.common.ani_code, "12345");
         EXPECT_EQ(d.channels[1].rx_frequency, 450.025);
         EXPECT_EQ(d.channels[1].tx_frequency, 455.025);
         EXPECT_EQ(d.channels[1].rx_tone_index, 13);
         EXPECT_EQ(d.channels[1].lock_out, tone_busy_lock_out);
         EXPECT_EQ(d.channels[1].ani_emergency, ani_emergency_ani);
         EXPECT_EQ(d.channels[2].tx_frequency, 0);
         EXPECT_EQ(d.channels[5].rx_tone_index, 104);
         EXPECT_EQ(d.channels[5].ani_emergency, ani_emergency_emergency);
         EXPECT_EQ(d.channels[5].emergency_code, fixed_text("123A*#", 33));
         EXPECT_EQ(d.channels[13].ani_emergency, ani_emergency_off);
         EXPECT_EQ(d.channels[13].rx_frequency, 451.5);
       }},
      {"band-v-emergency-ch13.dat",
       [](const ProgrammingData& d) {
         EXPECT_EQ(d.band, band_v);
         EXPECT_EQ(d.emergency_channel, 13);
         EXPECT_EQ(d.common.extra_time_1, 0.1);
         EXPECT_EQ(d.common.extra_time_2, 25.5);
         EXPECT_EQ(d.common.tone_on, 1200);
         EXPECT_EQ(d.common.ani_code, "0123456789ABCD*#0123456789ABCD*#");
         EXPECT_EQ(d.channels[1].tag_text, "AB  ");
         EXPECT_EQ(d.channels[1].priority_mark, 2);
         EXPECT_EQ(d.channels[3].tag_text, "XYZ ");
         EXPECT_EQ(d.channels[12].rx_frequency, 174.9975);
         // The text has 32 characters, so the fixed length of 33 adds one blank at the end.
         EXPECT_EQ(d.channels[13].emergency_code, fixed_text("0123456789ABCD*#0123456789ABCD*#", 33));
       }},
  };
  for (const Fixture& f : fixtures) {
    std::string bytes = fixture(f.file);
    ASSERT_FALSE(bytes.empty()) << f.file;
    ProgrammingData data;
    ASSERT_TRUE(read_data_file(bytes, data)) << f.file;
    f.check(data);
    // Equal bytes also cover the fields that the check above does not look at, and they prove that
    // an ANI code read as empty is written as one blank again.
    EXPECT_EQ(format_data_file(data), bytes) << f.file;
  }
}

TEST(DataFileRoundTrip, SaveThenLoadGivesBackTheData) {
  std::vector<ProgrammingData> sets(3);
  // A receive-only channel, DCS both ways, every option at its top value.
  sets[0].band = band_u;
  // The values follow the order of the channel lines in the file: both frequencies, both tone
  // types, both tone indexes, the two timers, lock-out, low power, ANI/emergency, code, priority
  // mark and tag. The tag is given at its full four characters because the comparison after
  // reading is exact.
  sets[0].channels[1] = {511.9875,           0,  tone_dcs_noninvert, tone_dcs_invert,      104, 1,     on, on,
                         tone_busy_lock_out, on, ani_emergency_ani,  std::string(33, ' '), 3,   "Q   "};
  sets[0].common.ani_transmit_timing = ani_timing_ptt_on_off;
  sets[0].common.ani_code = "1";
  // Emergency channel 12 with the longest code, channel A its copy.
  sets[1].band = band_v;
  sets[1].emergency_channel = 12;
  sets[1].channels[12].rx_frequency = 138.0025;
  sets[1].channels[12].ani_emergency = ani_emergency_emergency;
  sets[1].channels[12].emergency_code = fixed_text("#*DCBA98765432100123456789ABCD*#", 33);
  sets[1].channels[13] = sets[1].channels[12];
  sets[1].channels[13].ani_emergency = ani_emergency_off;
  sets[1].channels[13].emergency_code = std::string(33, ' ');
  sets[1].common.tx_time_out_time = 8.5;
  sets[1].common.extra_time_1 = 0.3;
  sets[1].common.ani_code = "";  // saved as one blank, read back empty
  // Every channel programmed, with frequencies as an operator types them.
  const double rx[] = {402.0125, 403.025,  404.0375, 405.05,   406.0625, 407.075, 408.0875,
                       409.1,    410.1125, 411.125,  412.1375, 413.15,   414.1625};
  const double tx[] = {511.99375, 511.9875,  511.98125, 511.975,   511.96875, 511.9625, 511.95625,
                       511.95,    511.94375, 511.9375,  511.93125, 511.925,   511.91875};
  // Each set replaces the default ANI code. The default single blank would come back empty, and
  // the comparison of whole data sets would fail.
  sets[2].common.ani_code = "*#";
  for (int c = 1; c <= 13; ++c) {
    sets[2].channels[c].rx_frequency = rx[c - 1];
    sets[2].channels[c].tx_frequency = tx[c - 1];
    sets[2].channels[c].rx_tone_type = tone_ctcss;
    sets[2].channels[c].rx_tone_index = static_cast<int16_t>(c * 3);
  }
  sets[2].emergency_channel = 13;
  for (const ProgrammingData& set : sets) {
    // Starting from foreign values exposes a field that the reader forgets to set, which an empty
    // data set could hide.
    ProgrammingData back = programmed_before();
    ASSERT_TRUE(read_data_file(format_data_file(set), back));
    // The pointer difference is the index of the set, printed so that a failure names the one
    // concerned.
    EXPECT_EQ(back, set) << &set - sets.data();
  }
  // The one change: an ANI code of one blank reads back empty, and is saved
  // as one blank again.
  ProgrammingData back;
  ASSERT_TRUE(read_data_file(format_data_file(ProgrammingData{}), back));
  EXPECT_EQ(back.common.ani_code, "");
  EXPECT_EQ(format_data_file(back), format_data_file(ProgrammingData{}));
}

}  // namespace
}  // namespace qm590
