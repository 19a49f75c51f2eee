// qm590 diff: pairs of data files and what it says of them.

#include "cli/diff_command.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cli/data_diff.h"
#include "files/data_file.h"
#include "image/data_check.h"
#include "image/image_decode.h"
#include "image/radio_image.h"
#include "model/defaults.h"
#include "support/command_run.h"
#include "support/fixture_files.h"
#include "support/temp_dir.h"

namespace qm590 {
namespace {

using testing::in_dir;
using testing::run_command;
using testing::TempDir;

// Builds pairs of settings, or pairs of radio images, that differ by a known edit, and checks the
// exact lines, exit status and error text of the comparison. File cases are written with
// format_data_file and run through the diff command; image cases hand two images straight to
// compare_images. fixture_data and read_back work through the program-wide programming_data and
// return copies, so a test edits its own copy while the program-wide values stay changed behind
// it. Most expected texts are compared whole, so order, spacing and an extra line all count.
ProgrammingData fixture_data(const std::string& name) {
  set_defaults();
  ProgrammingData data = programming_data;
  EXPECT_TRUE(read_data_file(testing::fixture_bytes(name), data)) << name;
  return data;
}

// The data a radio programmed with `data` gives back to Read.
ProgrammingData read_back(const ProgrammingData& data) {
  // encode_image takes no argument: the data and their reference step have to stand in the
  // program-wide variables before it is called.
  programming_data = data;
  reference_step = find_reference_step(data.channels, data.band).step;
  const RadioImage image = encode_image();
  // Defaults go in before decoding, so a value found afterwards comes from the image or is a
  // default, and is not left over from the assignment above.
  set_defaults();
  decode_image(image);
  return programming_data;
}

using Change = std::function<void(ProgrammingData&)>;

// Edits a copy, so that each case starts from the same base and shows its own change alone.
ProgrammingData changed(const ProgrammingData& data, const Change& change) {
  ProgrammingData out = data;
  change(out);
  return out;
}

TEST(DiffCommand, PairsOfFiles) {
  TempDir dir;
  const ProgrammingData base = fixture_data("emergency-ch5.dat");
  // The emergency code case below edits channel 5. Another fixture stops the test here instead of
  // failing later with a puzzling line.
  ASSERT_EQ(base.emergency_channel, 5);
  // The base must pass the check, because data that fail it are compared in another way (see the
  // test after this one).
  ASSERT_EQ(find_reference_step(base.channels, base.band).result, check_passed);
  struct Case {
    const char* what;
    ProgrammingData other;
    int status;
    std::vector<std::string> lines;
  };
  // Each line reads from BASE.DAT to OTHER.DAT. Channel indexes equal the printed numbers, except
  // that index 13 is printed as A.
  const Case cases[] = {
      {"the same data", base, 0, {}},
      {"the file and what a radio programmed with it gives back", read_back(base), 0, {}},
      {"one channel field",
       changed(base, [](ProgrammingData& d) { d.channels[3].rx_frequency = 450.05; }),
       1,
       {"CHANNEL 3  RX Frequency  000.0000 -> 450.0500"}},
      {"channel A",
       changed(base, [](ProgrammingData& d) { d.channels[13].tx_low_power = off; }),
       1,
       {"CHANNEL A  TX Low Power  ON -> OFF"}},
      {"a common setting",
       changed(base, [](ProgrammingData& d) { d.common.first_delay = 550; }),
       1,
       {"DTMF  First Delay  500 -> 550"}},
      {"a battery save time",
       changed(base,
               [](ProgrammingData& d) {
                 d.common.battery_save = on;
                 d.common.battery_save_on_time = 850;
               }),
       1,
       {"COMMON DATA  Battery Save Timer  OFF -> ON", "BATTERY SAVE  ON Time  800 -> 850"}},
      // A receive-only channel sends no transmit tone.
      {"a value the radio does not take",
       changed(base,
               [](ProgrammingData& d) {
                 // The data differ, yet status 0 and no line are expected: diff compares what the
                 // radios would hold, and this tone does not get that far.
                 d.channels[2].tx_tone_type = tone_ctcss;
                 d.channels[2].tx_tone_index = 5;
               }),
       0,
       {}},
      {"the digit 0 at the end of the emergency code",
       changed(base, [](ProgrammingData& d) { d.channels[5].emergency_code = fixed_text("123A*#0", 33); }),
       1,
       {"CHANNEL 5  Emergency Code  123A*# -> 123A*#0"}},
      {"a tone of another table goes with its type",
       changed(base,
               [](ProgrammingData& d) {
                 // An index has a meaning only within the table of its type: 1 is code 23 among
                 // the DCS codes. The type's line therefore carries both tones, and no separate
                 // line for the index follows.
                 d.channels[1].rx_tone_type = tone_dcs_invert;
                 d.channels[1].rx_tone_index = 1;
               }),
       1,
       {"CHANNEL 1  RX Tone Type  CTCSS 100.0 -> DCS INVERT 23"}},
      {"tones of the same table",
       changed(base,
               [](ProgrammingData& d) {
                 // Both DCS types share one table, so here type and code are told on separate
                 // lines: index 1 to 2 reads 23 -> 25.
                 d.channels[2].rx_tone_type = tone_dcs_noninvert;
                 d.channels[2].rx_tone_index = 2;
                 d.channels[5].tx_tone_index = 49;
               }),
       1,
       {"CHANNEL 2  RX Tone Type  DCS INVERT -> DCS NONINVERT", "CHANNEL 2  RX DCS Code  23 -> 25",
        "CHANNEL 5  TX Tone  254.1 -> 250.3"}},
      // A transmit frequency on a channel without a receive frequency is
      // refused by no check and reaches the radio's image: a channel that
      // only transmits.
      {"a channel that only transmits",
       changed(base,
               [](ProgrammingData& d) {
                 // The whole record is emptied first. One expected line means that the fixture's
                 // channel 9 must already match an empty record.
                 d.channels[9] = ChannelRecord{};
                 d.channels[9].tx_frequency = 460.0;
               }),
       1,
       {"CHANNEL 9  TX Frequency  000.0000 -> 460.0000"}},
  };
  dir.write("BASE.DAT", format_data_file(base));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("OTHER.DAT", format_data_file(c.other));
    const testing::CommandRun r = run_command("diff", in_dir(dir, {"@/BASE.DAT", "@/OTHER.DAT"}));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, "");
    std::string expected;
    // The lines are joined in the order given, so the comparison below also fixes the order in
    // which diff prints them.
    for (const std::string& line : c.lines) expected += line + "\n";
    EXPECT_EQ(r.out, expected);
  }
}

TEST(DiffCommand, DataThatFailsTheCheckIsComparedAsTheFilesHoldIt) {
  ProgrammingData a = fixture_data("emergency-ch5.dat");
  a.channels[2].rx_frequency = 450.0001;  // on no step: the check refuses it
  // Copied after the bad frequency is set, so both sides fail the check with the same value and
  // only the tag text can differ.
  ProgrammingData b = a;
  b.channels[2].tag_text = "ABCD";  // the fourth character counts here
  EXPECT_EQ(difference_lines(radio_differences(a, b)),
            std::vector<std::string>{"CHANNEL 2  Tag Text  (none) -> ABCD"});
  EXPECT_TRUE(radio_differences(a, a).empty());
}

// A data byte of an image's frame, written with its tags.
void put_byte(RadioImage& image, uint16_t address, std::size_t offset, uint8_t value) {
  // Blocks count from 1 and each takes one frame: 4 leading bytes, then two bytes for each data
  // byte. Offset 3 thus lies at 4 + 2 * 3 = 10 from the start of its frame.
  const std::size_t at = static_cast<std::size_t>(block_number(address) - 1) * frame_size + 4 + 2 * offset;
  // The high half goes first under tag 4, the low half second under tag 5: 0x5A is stored as 0x45
  // 0x5A.
  image[at] = static_cast<uint8_t>(0x40 | value >> 4);
  image[at + 1] = static_cast<uint8_t>(0x50 | (value & 0x0F));
}

TEST(CompareImages, ValuesTheRadioHoldsThenBytesNoValueAccountsFor) {
  ProgrammingData base = fixture_data("emergency-ch5.dat");
  // Mark 3 prints as SECOND and 1 as OFF. The other image moves SECOND from channel 4 to channel
  // 2, which gives two lines in channel order, not in the order of the edits.
  base.channels[4].priority_mark = 3;
  RadioImage file{};
  ASSERT_TRUE(programmed_image(base, file));
  ProgrammingData other = base;
  other.channels[4].priority_mark = 1;
  other.channels[2].priority_mark = 3;
  RadioImage marked{};
  ASSERT_TRUE(programmed_image(other, marked));
  struct Case {
    const char* what;
    std::function<void(RadioImage&)> radio;  // from the file's image
    std::vector<std::string> lines;
  };
  // Edits that write r[...] directly count from 0, while the printed frame byte counts from 1:
  // r[36 + 4] is byte 5 of the second frame, block 0x0010.
  const Case cases[] = {
      {"the same image", [](RadioImage&) {}, {}},
      {"a value, FILE -> RADIO",
       [&](RadioImage& r) { r = marked; },
       {"CHANNEL 2  Priority Mark  OFF -> SECOND", "CHANNEL 4  Priority Mark  SECOND -> OFF"}},
      {"a byte in a block that Program leaves zero",
       [](RadioImage& r) { put_byte(r, 0x0400, 3, 0x5A); },
       {"BLOCK 0x0400  +3  0x00 -> 0x5A"}},
      {"a tag nibble", [](RadioImage& r) { r[36 + 4] = 0x00; }, {"BLOCK 0x0010  frame byte 5  0x40 -> 0x00"}},
      {"an address nibble",
       [](RadioImage& r) { r[36 * 3 + 2] = 0x8F; },
       {"BLOCK 0x0030  frame byte 3  0x83 -> 0x8F"}},
      // CTCSS index 60 is no tone of the table: read as NO TONE, and its byte named too.
      {"a value the read cannot hold",
       [](RadioImage& r) { put_byte(r, receive_block(1), 4, 60); },
       {"CHANNEL 1  RX Tone Type  CTCSS 100.0 -> NO TONE", "BLOCK 0x0540  +4  0x0D -> 0x3C"}},
  };
  // A marker value: were compare_images to leave a decoded image in the program-wide data, the
  // check at the end of the loop would no longer find 1200.
  programming_data.common.tone_on = 1200;  // the program-wide data stay as they are
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so that edits do not pile up.
    RadioImage radio = file;
    c.radio(radio);
    const ImageComparison comparison = compare_images(file, radio);
    EXPECT_EQ(comparison.holds, c.lines.empty());
    EXPECT_EQ(difference_lines(comparison.differences), c.lines);
    EXPECT_EQ(programming_data.common.tone_on, 1200);
  }
}

TEST(CompareImages, SummaryAndVerdict) {
  struct Case {
    ImageComparison comparison;
    std::string summary, verdict;
  };
  // Only the flag and the number of differences show in these texts, so the entries are fillers.
  // One difference takes the singular; the verdict gives the bare number.
  const Case cases[] = {
      {{true, {}}, "the radio holds A.DAT", "holds"},
      {{false, {{"x", "", "", ""}}}, "the radio does not hold A.DAT (1 difference)", "differs (1)"},
      {{false, {{"x", "", "", ""}, {"y", "", "", ""}, {"z", "", "", ""}}},
       "the radio does not hold A.DAT (3 differences)",
       "differs (3)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(verify_summary("A.DAT", c.comparison), c.summary);
    EXPECT_EQ(verify_verdict(c.comparison), c.verdict);
  }
}

TEST(DiffCommand, FilesThatCannotBeReadAndUsageErrors) {
  TempDir dir;
  dir.write("GOOD.DAT", testing::fixture_bytes("emergency-ch5.dat"));
  dir.write("JUNK.DAT", "not a data file\r\n");
  // The messages name full paths, so the expected texts are built from the directory that in_dir
  // puts in place of @.
  const std::string d = dir.path().string();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      // Trouble is status 2, as for diff(1).
      {{"@/GOOD.DAT", "@/MISSING.DAT"}, 2, "qm590: " + d + "/MISSING.DAT: no such file or directory\n"},
      {{"@/JUNK.DAT", "@/GOOD.DAT"},
       2,
       "qm590: " + d + "/JUNK.DAT: not a data file of the QM590 radio (its first line is not QM590)\n"},
      {{"@/GOOD.DAT"}, 2, "qm590: diff: the second data file is missing\nusage: qm590 diff A.DAT B.DAT [--json]\n"},
      {{}, 2, "qm590: diff: the two data files are missing\nusage: qm590 diff A.DAT B.DAT [--json]\n"},
      {{"@/GOOD.DAT", "@/GOOD.DAT", "@/GOOD.DAT"},
       2,
       "qm590: diff: two data files only, " + d +
           "/GOOD.DAT is one too many\n"
           "usage: qm590 diff A.DAT B.DAT [--json]\n"},
      {{"-q", "@/GOOD.DAT", "@/GOOD.DAT"},
       2,
       "qm590: diff: unknown option -q\nusage: qm590 diff A.DAT B.DAT [--json]\n"},
  };
  // Standard output must stay empty, so trouble cannot be taken for a list of differences; status
  // 1 is kept for files that do differ.
  for (const Case& c : cases) {
    const testing::CommandRun r = run_command("diff", in_dir(dir, c.args));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
  }
}

}  // namespace
}  // namespace qm590
