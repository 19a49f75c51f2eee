// qm590 check, encode and decode, run through the command table as main
// runs them: their exit status, what they print, and the files they write.

#include "cli/image_commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "files/data_file.h"
#include "image/image_fixtures.h"
#include "image/radio_image.h"
#include "model/defaults.h"
#include "platform/dos_files.h"
#include "support/command_run.h"
#include "support/fifo_guard.h"
#include "support/temp_dir.h"

namespace qm590 {
namespace {

namespace fs = std::filesystem;
using testing::CommandRun;
using testing::ImageTest;
using testing::in_dir;
using testing::run_command;
using testing::TempDir;

// The folder of the data files, set by the build as a string macro. Arguments made from it have no
// leading @ and so name files outside the test's own directory.
const std::string data_dir = QM590_TEST_DATA;


// The data of a fresh start with the given receive and transmit frequencies.
ProgrammingData channels_on(int16_t band, const std::vector<testing::ChannelFrequencies>& list) {
  // Just the band and the channel table are set; the rest keeps the values of a new
  // ProgrammingData. The global programming_data is not touched, so a test that needs it there has
  // to assign it.
  ProgrammingData data;
  data.band = band;
  data.channels = testing::channel_table(list);
  return data;
}

// A data file read as the commands read it: onto the values of a fresh start.
ProgrammingData loaded(const std::string& bytes) {
  // Resets the global programming_data, so a test must not count on what it held before this call.
  // The file is then read onto a copy, and values the file leaves alone keep their defaults.
  set_defaults();
  ProgrammingData data = programming_data;
  // Not fatal: if the file is refused, the test is marked as failed and goes on with whatever was
  // read so far.
  EXPECT_TRUE(read_data_file(bytes, data));
  return data;
}

// Takes a name that begins with a dot for a temporary file left behind. The iterator itself skips
// "." and "..", and subfolders are not searched, so a test must not put dot files of its own in
// the folder it checks.
bool has_temporaries(const fs::path& dir) {
  return std::any_of(fs::directory_iterator(dir), fs::directory_iterator(),
                     [](const fs::directory_entry& e) { return e.path().filename().string().starts_with("."); });
}

// One run of a command: its arguments, the status it ends with, and a text:
// the standard output of a check that passes, else a part of the message.
struct CommandCase {
  const char* what;
  // in_dir turns a leading @ into the test's own directory: "@/STEP.DAT" is the file SetUp wrote,
  // and "@" alone is the directory itself.
  std::vector<std::string> args;
  // 0 for success, 1 when the data or a file is refused, 2 for a usage error. The value also
  // decides how the output is compared.
  int status;
  const char* text;
};

// What every failure says: one line on standard error, nothing on standard
// output; a usage error adds the usage of its command.
void expect_failure(const CommandRun& r, const char* command, int status, const std::string& message,
                    const std::string& what) {
  // The checks are not fatal, so one bad case prints all its differences and the loop of the
  // caller goes on to the next. The message may stand anywhere in the line, which lets the cases
  // leave out the temporary path in front of it.
  EXPECT_EQ(r.status, status) << what << ": " << r.err;
  EXPECT_EQ(r.out, "") << what;
  EXPECT_NE(r.err.find(message), std::string::npos) << what << ": " << r.err;
  EXPECT_TRUE(r.err.starts_with("qm590: ")) << what << ": " << r.err;
  // Counts line ends, so a last line without its newline would be one short and fail too.
  const long lines = std::count(r.err.begin(), r.err.end(), '\n');
  if (status == 2) {
    EXPECT_EQ(lines, 2) << what << ": " << r.err;
    // The usage text is taken from the command table rather than written out again. The command
    // must therefore be in the table, since the pointer is used without a check.
    EXPECT_NE(r.err.find(std::string("\nusage: qm590 ") + command + " " + find_command(command)->arguments + "\n"),
              std::string::npos)
        << what << ": " << r.err;
  } else {
    EXPECT_EQ(lines, 1) << what << ": " << r.err;
  }
}

class ImageCommands : public ImageTest {
 protected:
  // Runs before each test, after the set-up of the base class. The four files are thus new for
  // each test, and a test may write over them.
  void SetUp() override {
    ImageTest::SetUp();
    dir.write("NOTDATA.DAT", "QM591\r\n 1 \r\n");
    // With no frequency in any channel this is well-formed data that the commands still refuse.
    dir.write("EMPTY.DAT", format_data_file(ProgrammingData{}));
    // The worked example of the check: 5, 6.25 and 12.5 kHz each fit 24
    // slots; 5 kHz wins the tie and 450.0125 MHz on channel 2 misses it.
    dir.write("STEP.DAT",
              format_data_file(channels_on(band_u, {{1, 450.0050, 0.0}, {2, 450.0125, 0.0}, {3, 450.0001, 0.0}})));
    // Every candidate fits 25 slots; the receive frequency of channel 13 misses.
    dir.write("CHA.DAT", format_data_file(channels_on(band_v, {{1, 150.0, 150.0}, {13, 150.0001, 150.0}})));
  }
  // A new directory for each test; the @ arguments and the output files live in it.
  TempDir dir;
};

TEST_F(ImageCommands, CheckPrintsTheStepOrWhyTheDataIsRefused) {
  // For STEP.DAT, 450.0050 MHz is 90001 steps of 5 kHz, 450.0125 MHz is 90002.5 and 450.0001 MHz
  // is 90000.02. Channels 2 and 3 both miss, and the message names the first of them. CHA.DAT
  // names channel 13 as A.
  const CommandCase cases[] = {
      {"multiples of 12.5 kHz take 6.25", {data_dir + "/emergency-ch5.dat"}, 0, "6.25\n"},
      {"band U on 5 kHz", {data_dir + "/band-u-5k.dat"}, 0, "5\n"},
      {"band V on 2.5 kHz", {data_dir + "/band-v-2k5.dat"}, 0, "2.5\n"},
      {"no channel", {"@/EMPTY.DAT"}, 1, "EMPTY.DAT: At least one channel must be programmed"},
      {"no common step",
       {"@/STEP.DAT"},
       1,
       "STEP.DAT: INVALID frequency in channel 2: Common Reference Frequency could not be found"},
      {"channel 13 is named as the editor names it", {"@/CHA.DAT"}, 1, "INVALID frequency in channel A:"},
      {"a missing file", {"@/NONE.DAT"}, 1, "NONE.DAT: no such file or directory"},
      {"a directory", {"@"}, 1, ": is a directory"},
      {"not a data file", {"@/NOTDATA.DAT"}, 1, "NOTDATA.DAT: not a data file of the QM590 radio"},
      {"no arguments", {}, 2, "qm590: check: the data file is missing"},
      {"two files", {"@/STEP.DAT", "@/CHA.DAT"}, 2, "one data file only"},
      {"no output to give", {"@/STEP.DAT", "-o", "@/X"}, 2, "unknown option -o"},
  };
  for (const CommandCase& c : cases) {
    const CommandRun r = run_command("check", in_dir(dir, c.args));
    // A pass is compared exactly: the step and a newline on standard output and nothing on
    // standard error, so a script can take the output as it is.
    if (c.status == 0) {
      EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
      EXPECT_EQ(r.out, c.text) << c.what;
      EXPECT_EQ(r.err, "") << c.what;
    } else {
      expect_failure(r, "check", c.status, c.text, c.what);
    }
  }
}

// Data files no editor makes, each with one value the radio cannot hold:
// check refuses every one with the editor's message, naming the channel and
// the field, and encode writes nothing.
TEST_F(ImageCommands, CheckRefusesEveryValueTheRadioCannotHold) {
  // Opened in binary so that the CRLF pairs arrive unchanged on any platform; band_line finds its
  // place by them.
  std::ifstream u_in(data_dir + "/band-u-5k.dat", std::ios::binary),
      v_in(data_dir + "/band-v-2k5.dat", std::ios::binary);
  const std::string u_bytes{std::istreambuf_iterator<char>(u_in), {}};
  const std::string v_bytes{std::istreambuf_iterator<char>(v_in), {}};
  // Each call resets the global data, but returns a copy, so loading v does not disturb u.
  const ProgrammingData u = loaded(u_bytes), v = loaded(v_bytes);
  // The cases rest on these two bands: the ranges in the expected messages and the meaning of each
  // changed band line follow from them, so going on with another fixture would make no sense.
  ASSERT_EQ(u.band, band_u);
  ASSERT_EQ(v.band, band_v);
  // The band is the file's second line.
  auto band_line = [](const std::string& bytes, const std::string& line) {
    // The first byte after the first line end; a first line of five characters gives 7. The second
    // line is cut out up to its own CRLF, which stays, so the replacement is passed without one.
    // The bytes must hold at least two line ends.
    const std::size_t start = bytes.find("\r\n") + 2;
    return bytes.substr(0, start) + line + bytes.substr(bytes.find("\r\n", start));
  };
  struct Case {
    const char* what;
    // The whole content of the file, built together with the table and not when the case is run.
    std::string file;
    const char* message;
  };
  // The data comes in by value, so a change made for one case does not reach u, v or the next
  // case. Working on the structure and formatting it again leaves the file well formed, with
  // nothing but the value out of order.
  auto edited = [](ProgrammingData data, auto change) {
    change(data);
    return format_data_file(data);
  };
  using D = ProgrammingData;
  const std::vector<Case> cases = {
      {"RX above band U", edited(u, [](D& d) { d.channels[1].rx_frequency = 999; }),
       "channel 1 RX frequency 999.0000 MHz: RX frequency is out of range [402-512] MHz"},
      {"RX of 1.5 MHz", edited(u, [](D& d) { d.channels[1].rx_frequency = 1.5; }),
       "channel 1 RX frequency 1.5000 MHz: RX frequency is out of range [402-512] MHz"},
      {"negative RX", edited(u, [](D& d) { d.channels[2].rx_frequency = -450.005; }),
       "channel 2 RX frequency -450.0050 MHz: RX frequency is out of range [402-512] MHz"},
      {"TX of band V in band U", edited(u, [](D& d) { d.channels[1].tx_frequency = 150.0; }),
       "channel 1 TX frequency 150.0000 MHz: TX frequency is out of range [402-512] MHz"},
      {"RX of band U in band V", edited(v, [](D& d) { d.channels[13].rx_frequency = 450.005; }),
       "channel A RX frequency 450.0050 MHz: RX frequency is out of range [138-175] MHz"},
      {"TX above band V", edited(v, [](D& d) { d.channels[1].tx_frequency = 175.0025; }),
       "channel 1 TX frequency 175.0025 MHz: TX frequency is out of range [138-175] MHz"},
      {"band line 0 over band U", band_line(u_bytes, " 0 "), "band 0: The band must be U or V"},
      {"band line 2 over band U", band_line(u_bytes, " 2 "),
       "channel 1 RX frequency 450.0050 MHz: RX frequency is out of range [138-175] MHz"},
      {"band line 7 over band U", band_line(u_bytes, " 7 "), "band 7: The band must be U or V"},
      {"band line 1.5 over band U", band_line(u_bytes, " 1.5 "), "band 0: The band must be U or V"},
      {"band line 0 over band V", band_line(v_bytes, " 0 "), "band 0: The band must be U or V"},
      {"band line 1 over band V", band_line(v_bytes, " 1 "), "RX frequency is out of range [402-512] MHz"},
      {"band line 7 over band V", band_line(v_bytes, " 7 "), "band 7: The band must be U or V"},
      {"band line 1.5 over band V", band_line(v_bytes, " 1.5 "), "band 0: The band must be U or V"},
      {"RX tone type 5", edited(u, [](D& d) { d.channels[1].rx_tone_type = 5; }),
       "channel 1 RX Tone Type 5: RX Tone Type must be 1 to 4"},
      {"TX tone type 0", edited(u, [](D& d) { d.channels[3].tx_tone_type = 0; }),
       "channel 3 TX Tone Type 0: TX Tone Type must be 1 to 4"},
      {"CTCSS tone 51",
       edited(u, [](D& d) { d.channels[1].rx_tone_type = tone_ctcss, d.channels[1].rx_tone_index = 51; }),
       "channel 1 RX CTCSS tone 51: RX CTCSS tone must be 1 to 50"},
      {"DCS code 105",
       edited(u, [](D& d) { d.channels[1].tx_tone_type = tone_dcs_invert, d.channels[1].tx_tone_index = 105; }),
       "channel 1 TX DCS code 105: TX DCS code must be 1 to 104"},
      {"DCS code 0",
       edited(u, [](D& d) { d.channels[1].tx_tone_type = tone_dcs_noninvert, d.channels[1].tx_tone_index = 0; }),
       "channel 1 TX DCS code 0: TX DCS code must be 1 to 104"},
      {"time-out timer 3", edited(u, [](D& d) { d.channels[1].tx_time_out_timer = 3; }),
       "channel 1 TX Time-out Timer 3: TX Time-out Timer must be 1 to 2"},
      {"inhibit timer 0", edited(u, [](D& d) { d.channels[1].tx_inhibit_timer = 0; }),
       "channel 1 TX Inhibit Timer 0"},
      {"lock out 4", edited(u, [](D& d) { d.channels[1].lock_out = 4; }),
       "channel 1 LockOut 4: LockOut must be 1 to 3"},
      {"low power 7", edited(u, [](D& d) { d.channels[1].tx_low_power = 7; }), "channel 1 TX Low Power 7"},
      {"ANI/emergency 4", edited(u, [](D& d) { d.channels[1].ani_emergency = 4; }), "channel 1 ANI/Emergency 4"},
      {"emergency code with E",
       edited(u,
              [](D& d) {
                // The mode is set together with the code, so that the channel really uses the
                // code. E lies outside 0-9, A-D, * and #, and the message shows the code as the
                // three characters given.
                d.channels[1].ani_emergency = ani_emergency_emergency,
                d.channels[1].emergency_code = fixed_text("9E1", emergency_code_length);
              }),
       "channel 1 Emergency Code \"9E1\": Invalid Emergency Code Emergency code should only contain 0-9, A-D, *, #"},
      {"priority mark 4", edited(u, [](D& d) { d.channels[1].priority_mark = 4; }), "channel 1 priority mark 4"},
      {"battery save 3", edited(u, [](D& d) { d.common.battery_save = 3; }), "Common Data Battery Save Timer 3"},
      {"ON time off its step", edited(u, [](D& d) { d.common.battery_save_on_time = 75; }),
       "Common Data Battery Save ON Time 75 msec.: Battery Save ON Time must be 50-2000 msec. in steps of 50"},
      {"OFF time below its range", edited(u, [](D& d) { d.common.battery_save_off_time = 150; }),
       "Battery Save OFF Time 150 msec."},
      {"RESUME time odd", edited(u, [](D& d) { d.common.battery_save_resume_time = 7; }),
       "Battery Save RESUME Time 7 sec."},
      {"time-out time 9 minutes", edited(u, [](D& d) { d.common.tx_time_out_time = 9; }),
       "Common Data TX Time-out Time 9 min.: TX Time-out Time must be .5-8.5 min. in steps of .5"},
      {"time-out time .75 minutes", edited(u, [](D& d) { d.common.tx_time_out_time = 0.75; }),
       "TX Time-out Time .75 min."},
      {"inhibit time 502", edited(u, [](D& d) { d.common.tx_inhibit_time = 502; }), "TX Inhibit Time 502 sec."},
      {"extra time 25.6", edited(u, [](D& d) { d.common.extra_time_1 = 25.6; }), "extra time 25.6 sec."},
      {"extra time 2.45", edited(u, [](D& d) { d.common.extra_time_2 = 2.45; }), "extra time 2.45 sec."},
      {"extra switch 0", edited(u, [](D& d) { d.common.extra_switch_2 = 0; }), "extra switch 2 0"},
      {"reverse burst 3", edited(u, [](D& d) { d.common.ctcss_reverse_burst = 3; }), "CTCSS Reverse Burst 3"},
      {"DTMF flag 3", edited(u, [](D& d) { d.common.dtmf_flag = 3; }), "DTMF flag 3"},
      {"first delay 60", edited(u, [](D& d) { d.common.first_delay = 60; }),
       "First Delay 60 msec.: First Delay must be 50-2550 msec. in steps of 50"},
      {"tone on 100", edited(u, [](D& d) { d.common.tone_on = 100; }), "Tone On 100 msec., Tone Off 40 msec."},
      {"tone off longer than tone on", edited(u, [](D& d) { d.common.tone_on = 80, d.common.tone_off = 160; }),
       "Tone On and Tone Off must be a DTMF speed of the radio"},
      {"ANI timing 5", edited(u, [](D& d) { d.common.ani_transmit_timing = 5; }), "ANI Transmit Timing 5"},
      {"ANI code with a mark",
       edited(u, [](D& d) { d.common.ani_transmit_timing = ani_timing_ptt_on, d.common.ani_code = "12_4"; }),
       "Common Data ANI code \"12_4\": Invalid ANI Code ANI code should only contain 0-9, A-D, *, #"},
  };
  for (const Case& c : cases) {
    // The same two files are written again for each case, so that no case sees what the one before
    // it left.
    dir.write("HOSTILE.DAT", c.file);
    expect_failure(run_command("check", in_dir(dir, {"@/HOSTILE.DAT"})), "check", 1, c.message, c.what);
    dir.write("OUT.BIN", "kept");
    const CommandRun encode = run_command("encode", in_dir(dir, {"@/HOSTILE.DAT", "-o", "@/OUT.BIN"}));
    // Just the status is compared, as the wording is already covered by check. The important part
    // is the next line: an output that exists keeps its content.
    EXPECT_EQ(encode.status, 1) << c.what;
    EXPECT_EQ(dir.read("OUT.BIN"), "kept") << c.what;
  }
}

TEST_F(ImageCommands, EncodeWritesOnePassAsProgramSendsIt) {
  // Band U on 5 kHz, everything else as at start-up.
  dir.write("FIVE.DAT", format_data_file(channels_on(band_u, {{1, 450.005, 455.005}})));
  // A folder that holds nothing but the output, so that any leftover found there comes from the
  // encode.
  fs::create_directory(dir.path() / "out");
  const CommandRun r = run_command("encode", in_dir(dir, {"@/FIVE.DAT", "-o", "@/out/pass.img"}));
  ASSERT_EQ(r.status, 0) << r.err;
  // Joined, the two are empty only if both are: a successful encode says nothing.
  EXPECT_EQ(r.out + r.err, "");
  const std::string image = dir.read("out/pass.img");
  // 484 frames of 36 bytes. Fatal, because the frames are cut out by position below and a short
  // image would make substr throw.
  ASSERT_EQ(image.size(), 17424u);
  EXPECT_FALSE(has_temporaries(dir.path() / "out"));

  // Frames are counted from 1: frame 1 starts at byte 0 and frame 484 at 483 * 36 = 17388. A frame
  // has four address bytes, then 16 data bytes as two characters each, the high half tagged 0x4_
  // and the low half 0x5_. So 0x47 0x51 is the byte 0x71.
  auto frame = [&](int k) { return image.substr(36 * static_cast<std::size_t>(k - 1), 36); };
  // Block 0x0000: 0x71 (extra switch 2 on), reference field 4 x 2520 =
  // 0x2760, battery save and time-out timer off, 2.4 s as 24, the fixed 6,
  // band U 0x91, the closing 0xAA.
  EXPECT_EQ(frame(1), std::string("\x60\x70\x80\x90"
                                  "\x47\x51\x42\x57\x46\x50\x40\x50\x40\x50\x40\x50\x40\x50\x40\x50"
                                  "\x41\x58\x40\x56\x40\x50\x40\x50\x40\x50\x40\x50\x49\x51\x4a\x5a",
                                  36));
  // Channel 1's receive block at 0x0540: the synthesizer 44.95 MHz below
  // 450.005 MHz on 5 kHz is N = 405055 / 5 = 81011 = 0x13C73.
  EXPECT_EQ(frame(85).substr(0, 12), std::string("\x60\x75\x84\x90\x40\x50\x40\x51\x43\x5c\x47\x53", 12));
  // The low halves of the address bytes are the address: 1, E, 3, 0. Frame 484 holds block 483,
  // and 483 * 16 = 7728 = 0x1E30.
  EXPECT_EQ(frame(484).substr(0, 4), "\x61\x7e\x83\x90");
}

TEST_F(ImageCommands, EncodeFailuresLeaveTheOutputAsItWas) {
  const CommandCase cases[] = {
      {"the check refuses the data",
       {"@/STEP.DAT", "-o", "@/OUT.IMG"},
       1,
       "STEP.DAT: INVALID frequency in channel 2"},
      {"no channel", {"@/EMPTY.DAT", "-o", "@/OUT.IMG"}, 1, "At least one channel must be programmed"},
      {"a missing file", {"@/NONE.DAT", "-o", "@/OUT.IMG"}, 1, "NONE.DAT: no such file or directory"},
      {"not a data file", {"@/NOTDATA.DAT", "-o", "@/OUT.IMG"}, 1, "NOTDATA.DAT: not a data file"},
      {"an output in a missing folder",
       {data_dir + "/emergency-ch5.dat", "-o", "@/none/OUT.IMG"},
       1,
       "none/OUT.IMG: no such file or directory"},
      {"an output that is a folder", {data_dir + "/emergency-ch5.dat", "-o", "@"}, 1, ": is a directory"},
      {"no output", {data_dir + "/emergency-ch5.dat"}, 2, "-o IMAGE is missing"},
      {"-o twice", {data_dir + "/emergency-ch5.dat", "-o", "@/OUT.IMG", "-o", "@/OUT.IMG"}, 2, "-o is given twice"},
  };
  for (const CommandCase& c : cases) {
    // Put back before each case, so that the comparison after it speaks for that case alone. The
    // content left by the last round also serves the full disk below.
    dir.write("OUT.IMG", "old image");
    expect_failure(run_command("encode", in_dir(dir, c.args)), "encode", c.status, c.text, c.what);
    EXPECT_EQ(dir.read("OUT.IMG"), "old image") << c.what;
    // The whole test directory is looked at, since the outputs here are written straight into it.
    EXPECT_FALSE(has_temporaries(dir.path())) << c.what;
  }

  // A disk that fills up half way through the image.
  platform::inject_write_fault(platform::DiskError::disk_full, 9000);
  const CommandRun r = run_command("encode", in_dir(dir, {data_dir + "/emergency-ch5.dat", "-o", "@/OUT.IMG"}));
  // The fault is set for the whole program and not for one file, so it is cleared right after the
  // run and before any check, whatever the result was.
  platform::clear_write_fault();
  expect_failure(r, "encode", 1, "OUT.IMG: no space left on device", "a full disk");
  EXPECT_EQ(dir.read("OUT.IMG"), "old image");
  EXPECT_FALSE(has_temporaries(dir.path()));
}

TEST_F(ImageCommands, EncodeThenDecodeGivesTheDataBackAsAReadDoes) {
  for (const char* name : {"emergency-ch5.dat", "band-u-5k.dat"}) {
    SCOPED_TRACE(name);
    const std::string fixture = data_dir + "/" + name;
    // Fatal, as the decode below would otherwise work on no image or, in the second round, on the
    // image of the first fixture.
    ASSERT_EQ(run_command("encode", {fixture, "-o", (dir.path() / "PASS.IMG").string()}).status, 0);
    // The output is replaced through a link, which stays.
    dir.write("old.dat", "old");
    // Removes the link and not the file it points to; in the first round there is nothing to
    // remove, which is no error. Without this, create_symlink would throw in the second round
    // because the name is taken.
    fs::remove(dir.path() / "LINK.DAT");
    fs::create_symlink(dir.path() / "old.dat", dir.path() / "LINK.DAT");
    const CommandRun r = run_command(
        "decode", {(dir.path() / "PASS.IMG").string(), "-o", (dir.path() / "LINK.DAT").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    // Replacing the path itself would leave a regular file here and the old content in old.dat.
    // Together with the last comparison this shows that the link was followed and its target
    // replaced.
    EXPECT_TRUE(fs::is_symlink(dir.path() / "LINK.DAT"));

    std::ifstream in(fixture, std::ios::binary);
    const ProgrammingData data = loaded(std::string(std::istreambuf_iterator<char>(in), {}));
    // Compared with what a read would give back, not with the bytes of the fixture, because the
    // image need not carry everything the data file does.
    EXPECT_EQ(dir.read("old.dat"), format_data_file(testing::read_back(data)));
  }
}

TEST_F(ImageCommands, DecodeKeepsTheDefaultBandWhenTheImageNamesNone) {
  // A read decodes over the data in memory; the command starts afresh.
  programming_data = channels_on(band_v, {{1, 150.0, 150.0}});
  reference_step = 5.0;
  testing::Blocks blocks = testing::blank_blocks();
  // Bytes 1 and 2 of the common block are the reference field, high byte first. 0x1F80 is 8064 = 4
  // x 2016, and 2016 x 6.25 kHz is the same 12600 kHz as 2520 x 5 kHz in the encode test.
  testing::block_at(blocks, common_block)[1] = 0x1F;  // 6.25 kHz
  testing::block_at(blocks, common_block)[2] = 0x80;
  const RadioImage image = testing::frame_blocks(blocks);  // +14 is 0: neither band
  dir.write("NOBAND.IMG", std::string(image.begin(), image.end()));
  const CommandRun r = run_command("decode", in_dir(dir, {"@/NOBAND.IMG", "-o", "@/OUT.DAT"}));
  ASSERT_EQ(r.status, 0) << r.err;
  // The file is read back onto fresh defaults, so what is compared is the band the decode wrote.
  EXPECT_EQ(loaded(dir.read("OUT.DAT")).band, band_unset);
  // Decoded as the journal restores it, and said: no radio holds it as it is.
  EXPECT_NE(r.err.find("NOBAND.IMG: warning: the image holds what the radio's ranges do not"), std::string::npos)
      << r.err;
}

TEST_F(ImageCommands, DecodeRefusesWhatIsNotAWholeImage) {
  fs::create_directory(dir.path() / "images");
  ProgrammingData data = channels_on(band_u, {{1, 450.0, 450.0}});
  // encode_image takes no arguments and works from programming_data and reference_step, so both
  // have to be set before the call. The step must suit the channel: 450 MHz is 72000 steps of 6.25
  // kHz.
  programming_data = data;
  reference_step = 6.25;
  const RadioImage image = encode_image();
  const std::string whole(image.begin(), image.end());
  // Each file differs from the good image in one respect, so that the message can be traced to a
  // single check. This one lacks the last byte, and the next has one too many.
  dir.write("images/SHORT.IMG", whole.substr(0, 17423));
  dir.write("images/LONG.IMG", whole + '\x60');
  // Given the right length, so that it gets past the size check and is refused for its first
  // bytes.
  dir.write("images/NOSYNC.IMG", std::string(17424, '\0'));
  dir.write("images/LATE.IMG", "\x60\x70\x81" + whole.substr(3));  // the third sync byte is wrong
  std::string frame_139 = whole;                                   // frame 139 carries frame 1's address
  // Frame 139 starts at byte 138 * 36 = 4968. Its address should be 138 * 16 = 2208 = 0x08A0, but
  // it now repeats 0x0000 while its data stays as it was.
  std::copy(whole.begin(), whole.begin() + 4, frame_139.begin() + 138 * 36);
  dir.write("images/ORDER.IMG", frame_139);
  std::string nibble = whole;  // a data byte without its 0x4_ tag
  // Index 4 is the first byte after the address, which the message counts from 1 as byte 5. The
  // mask clears the upper half, so 0x47 would become 0x07.
  nibble[4] = static_cast<char>(nibble[4] & 0x0F);
  dir.write("images/TAG.IMG", nibble);

  // The decode messages name the frame, and the byte or the addresses, so they are compared in
  // detail. Usage errors come before the image is looked at: SHORT.IMG without -o gives status 2
  // and not the complaint about its size.
  const CommandCase cases[] = {
      {"one byte short",
       {"@/images/SHORT.IMG", "-o", "@/OUT.DAT"},
       1,
       "SHORT.IMG: not a radio image: it holds 17423 bytes, not 17424"},
      {"one byte over", {"@/images/LONG.IMG", "-o", "@/OUT.DAT"}, 1, "it holds more than 17424 bytes"},
      {"no sync bytes",
       {"@/images/NOSYNC.IMG", "-o", "@/OUT.DAT"},
       1,
       "NOSYNC.IMG: not a radio image: it does not begin with the sync bytes 0x60 0x70 0x80"},
      {"a wrong third sync byte",
       {"@/images/LATE.IMG", "-o", "@/OUT.DAT"},
       1,
       "does not begin with the sync bytes"},
      {"frames out of order",
       {"@/images/ORDER.IMG", "-o", "@/OUT.DAT"},
       1,
       "ORDER.IMG: not a radio image: frame 139: address 0x08A0 expected, 0x0000 received"},
      {"a data byte's tag broken",
       {"@/images/TAG.IMG", "-o", "@/OUT.DAT"},
       1,
       "TAG.IMG: not a radio image: frame 1, byte 5: tag 0x40 expected"},
      {"a data file", {data_dir + "/defaults.dat", "-o", "@/OUT.DAT"}, 1, "defaults.dat: not a radio image"},
      {"a missing file", {"@/images/NONE.IMG", "-o", "@/OUT.DAT"}, 1, "NONE.IMG: no such file or directory"},
      {"no output", {"@/images/SHORT.IMG"}, 2, "qm590: decode: -o FILE.DAT is missing"},
      {"two images", {"@/images/SHORT.IMG", "@/images/LONG.IMG", "-o", "@/OUT.DAT"}, 2, "one image only"},
  };
  for (const CommandCase& c : cases) {
    // Here the output exists before the run, so a decode that opened it before checking the image
    // would be found out.
    dir.write("OUT.DAT", "old data");
    expect_failure(run_command("decode", in_dir(dir, c.args)), "decode", c.status, c.text, c.what);
    EXPECT_EQ(dir.read("OUT.DAT"), "old data") << c.what;
  }
}

// An input that is a pipe is refused at once rather than waited on, and a
// link to nothing is said as such and stays. An output pipe given by name is
// written as it stands.
TEST_F(ImageCommands, PipesAndLinksToNothing) {
  // A plain open of a pipe for reading waits until somebody opens it for writing, so a command
  // that tried it would hang the test. The guard is there for that case and is asked at the end
  // whether it had to act.
  testing::FifoGuard fifo(dir.path() / "PIPE.DAT");
  ASSERT_TRUE(fifo.made());
  // The target is relative and so is resolved from the folder of the link. It is stored as
  // written, which is why read_symlink below gives back plain "gone.dat".
  fs::create_symlink("gone.dat", dir.path() / "BROKEN.DAT");
  const std::string fixture = data_dir + "/emergency-ch5.dat";
  struct Case {
    const char* what;
    const char* command;
    std::vector<std::string> args;
    const char* text;
  };
  const Case cases[] = {
      {"a pipe to check", "check", {"@/PIPE.DAT"}, "PIPE.DAT: not a regular file"},
      {"a pipe to decode", "decode", {"@/PIPE.DAT", "-o", "@/OUT.DAT"}, "PIPE.DAT: not a regular file"},
      {"an input link to nothing",
       "check",
       {"@/BROKEN.DAT"},
       "BROKEN.DAT: a symbolic link to a file that does not exist"},
      {"an output link to nothing",
       "encode",
       {fixture, "-o", "@/BROKEN.DAT"},
       "BROKEN.DAT: a symbolic link to a file that does not exist"},
  };
  for (const Case& c : cases)
    expect_failure(run_command(c.command, in_dir(dir, c.args)), c.command, 1, c.text, c.what);
  // The encode through the link may neither replace the link nor create the file it points to.
  EXPECT_EQ(fs::read_symlink(dir.path() / "BROKEN.DAT"), "gone.dat");
  EXPECT_FALSE(fs::exists(dir.path() / "gone.dat"));
  EXPECT_FALSE(fs::exists(dir.path() / "OUT.DAT"));
  EXPECT_FALSE(has_temporaries(dir.path()));
  // False means that no command sat waiting on the pipe: the refusal came before an open that
  // could block.
  EXPECT_FALSE(fifo.released_a_reader());

  // An output is a file: a pipe (even with a reader waiting on it) or a
  // device is refused before any byte, and "-" stays standard output.
  const int reader = ::open((dir.path() / "PIPE.DAT").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  // With O_NONBLOCK the open succeeds at once although there is no writer. From here on the pipe
  // has a reader, so an open for writing would go through as well, and the refusal has to come
  // from the type of the file.
  ASSERT_GE(reader, 0);
  for (const std::string& output : {(dir.path() / "PIPE.DAT").string(), std::string("/dev/null")}) {
    const CommandRun r = run_command("encode", {fixture, "-o", output});
    EXPECT_EQ(r.status, 1) << output;
    // Compared in full, so there is one line and no usage text: a bad output file is status 1, not
    // a usage error.
    EXPECT_EQ(r.err, "qm590: " + output + ": not a regular file (a pipe, device or socket)\n");
  }
  char byte = 0;
  // The read gives 0 when no writer has the pipe open, and -1 when one has but sent nothing. Both
  // are fine; a 1 would mean that a byte got through.
  EXPECT_LE(::read(reader, &byte, 1), 0) << "a byte went into the pipe";
  ::close(reader);
  // Still a pipe, so the encode did not put a regular file in its place under the same name.
  EXPECT_EQ(fs::status(dir.path() / "PIPE.DAT").type(), fs::file_type::fifo);
  const CommandRun out = run_command("encode", {fixture, "-o", "-"});
  EXPECT_EQ(out.status, 0) << out.err;
  // The image goes out as raw bytes with nothing added, not even a newline, so the size has to
  // match exactly.
  EXPECT_EQ(out.out.size(), radio_image_size);
}

}  // namespace
}  // namespace qm590
