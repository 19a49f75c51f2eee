#include "cli/channel_commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cli/commands.h"
#include "support/fixture_files.h"
#include "support/command_run.h"
#include "support/temp_dir.h"

namespace qm590 {
namespace {

using testing::fixture_bytes;
using testing::fixture_path;
using testing::CommandRun;
using testing::run_command;
using testing::TempDir;


// Export, then import with the same file as the base: the file comes back
// byte for byte.
TEST(ChannelCommands, ExportThenImportOverTheSameFileGivesItBack) {
  TempDir dir;
  const std::string csv = (dir.path() / "list.csv").string();
  const std::string dat = (dir.path() / "back.dat").string();
  for (const char* name : {"band-u-5k.dat", "band-v-2k5.dat", "band-v-emergency-ch13.dat"}) {
    const std::string file = fixture_path(name);
    const CommandRun out = run_command("export", {file, "-o", csv});
    ASSERT_EQ(out.status, 0) << name << out.err;
    EXPECT_EQ(run_command("export", {file, "-o", "-"}).out, dir.read("list.csv")) << name;
    const CommandRun in = run_command("import", {csv, "--base", file, "-o", dat});
    ASSERT_EQ(in.status, 0) << name << in.err;
    EXPECT_EQ(dir.read("back.dat"), fixture_bytes(name)) << name;
  }
  // The step of the data check goes into TStep, and import says it.
  const CommandRun in = run_command("import", {csv, "-o", dat, "--base", fixture_path("band-v-2k5.dat")});
  EXPECT_EQ(in.out, dat + ": the data check passes with the reference step 2.5 kHz\n");
  EXPECT_NE(dir.read("list.csv").find(",FM,2.50,,"), std::string::npos);
}

TEST(ChannelCommands, ImportReportsEveryRefusedRecordAndWritesNothing) {
  TempDir dir;
  dir.write("radios.csv",
            "Location,Frequency,Tone,rToneFreq\r\n1,146.52,Tone,100.0\r\n2,146.52,Tone,101.1\r\n"
            "3,146.52\r\n3,146.52\r\n");
  dir.write("old.dat", fixture_bytes("band-v-2k5.dat"));
  const std::string list = (dir.path() / "radios.csv").string();
  const CommandRun in = run_command("import", {list, "-o", (dir.path() / "old.dat").string()});
  EXPECT_EQ(in.status, 1);
  EXPECT_EQ(in.err, "qm590: " + list + ": line 3: rToneFreq 101.1 is not a CTCSS tone of the radio\n" +
                        "qm590: " + list + ": line 5: Location 3 is given twice (also on line 4)\n");
  EXPECT_EQ(dir.read("old.dat"), fixture_bytes("band-v-2k5.dat"));
}

TEST(ChannelCommands, ImportWritesWhatTheDataCheckRefusesAndSaysWhy) {
  TempDir dir;
  // 146.5201 MHz lies on no step of the radio.
  dir.write("list.csv", "Location,Frequency\n1,146.52\n2,146.5201\n");
  const std::string out = (dir.path() / "new.dat").string();
  const CommandRun in = run_command("import", {(dir.path() / "list.csv").string(), "-o", out});
  EXPECT_EQ(in.status, 0);
  EXPECT_EQ(in.out, "");
  EXPECT_EQ(in.err,
            "qm590: " + out + ": INVALID frequency in channel 2: Common Reference Frequency could not be found\n");
  const std::string file = dir.read("new.dat");
  EXPECT_NE(file.find("\r\n 146.5201 \r\n 146.5201 \r\n"), std::string::npos);
  // With the data file on standard output, the check goes to standard error.
  dir.write("list.csv", "Location,Frequency\n1,146.52\n");
  const CommandRun to_stdout = run_command("import", {(dir.path() / "list.csv").string(), "-o", "-"});
  EXPECT_EQ(to_stdout.status, 0);
  EXPECT_TRUE(to_stdout.out.starts_with("QM590\r\n 2 \r\n"));
  EXPECT_EQ(to_stdout.err, "standard output: the data check passes with the reference step 5 kHz\n");
}

TEST(ChannelCommands, UsageErrors) {
  const struct {
    const char* command;
    std::vector<std::string> args;
    const char* first_line;
  } cases[] = {
      {"import", {"a.csv", "-o", "b.dat", "--base", "x.dat", "--base", "y.dat"}, "qm590: import: --base is given twice"},
      {"import", {"a.csv", "-o", "b.dat", "--base"}, "qm590: import: --base needs a data file"},
      {"import", {"a.csv"}, "qm590: import: -o FILE.DAT is missing (- for standard output)"},
      {"export", {"a.dat"}, "qm590: export: -o FILE.csv is missing (- for standard output)"},
      {"show", {"a.dat", "-o", "x"}, "qm590: show: unknown option -o"},
  };
  for (const auto& c : cases) {
    const CommandRun r = run_command(c.command, c.args);
    EXPECT_EQ(r.status, 2) << c.first_line;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
  }
  const CommandRun missing = run_command("import", {"/nonexistent/a.csv", "-o", "b.dat"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "qm590: /nonexistent/a.csv: no such file or directory\n");
}

// The expected tables are the fixtures' values as the editors show them.
TEST(ChannelCommands, ShowPrintsEveryChannelAndTheCommonData) {
  const CommandRun ch5 = run_command("show", {fixture_path("emergency-ch5.dat")});
  EXPECT_EQ(ch5.status, 0);
  EXPECT_EQ(ch5.out,
            "CHANNEL    RX FREQ.  RX TONE            TX FREQ.  TX TONE      LOW POWER  LOCKOUT             "
            "TIME-OUT/INHIBIT  EMERGENCY CH.  ANI/EMERGENCY     TAG\n"
            "CHANNEL 1  450.0250  CTCSS 100.0        455.0250  CTCSS 100.0  OFF        TONE BUSY LOCK OUT  "
            "ON/ON             NO             ANI\n"
            "CHANNEL 2  402.0000  DCS INVERT 23      000.0000  NO TONE      OFF        OFF                 "
            "OFF/OFF           NO             OFF\n"
            "CHANNEL 5  451.5000  DCS NONINVERT 754  456.5000  CTCSS 254.1  ON         BUSY LOCK OUT       "
            "ON/OFF            YES            EMERGENCY 123A*#\n"
            "CHANNEL A  451.5000  DCS NONINVERT 754  456.5000  CTCSS 254.1  ON         BUSY LOCK OUT       "
            "ON/OFF            NO             OFF\n"
            "\n"
            "Band                 U (402-512 MHz)\n"
            "Battery Save Timer   OFF\n"
            "Time-out Timer       ON: TX Time-out Time 2.5 min., TX Inhibit Time 120 sec.\n"
            "CTCSS Reverse Burst  OFF\n"
            "ANI/EMERGENCY        First Delay 500 msec., Tone On 160 msec., Tone Off 80 msec., "
            "ANI Transmit Timing PTT ON, ANI code 12345\n");
  const CommandRun v = run_command("show", {fixture_path("band-v-emergency-ch13.dat")});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out,
            "CHANNEL     RX FREQ.  RX TONE         TX FREQ.  TX TONE           LOW POWER  LOCKOUT        "
            "TIME-OUT/INHIBIT  EMERGENCY CH.  ANI/EMERGENCY                               TAG\n"
            "CHANNEL 1   146.5200  DCS INVERT 114  146.5200  DCS NONINVERT 23  ON         BUSY LOCK OUT  "
            "OFF/OFF           NO             OFF                                         AB\n"
            "CHANNEL 3   138.0000  NO TONE         175.0000  CTCSS 254.1       OFF        OFF            "
            "OFF/OFF           NO             OFF                                         XYZ\n"
            "CHANNEL 12  174.9975  CTCSS 67.0      000.0000  NO TONE           OFF        OFF            "
            "OFF/OFF           NO             OFF\n"
            "CHANNEL A   155.0125  NO TONE         150.0025  NO TONE           OFF        OFF            "
            "OFF/OFF           YES            EMERGENCY 0123456789ABCD*#0123456789ABCD*#\n"
            "\n"
            "Band                 V (138-175 MHz)\n"
            "Battery Save Timer   ON: ON Time 2000 msec., OFF Time 2000 msec., RESUME Time 500 sec.\n"
            "Time-out Timer       ON: TX Time-out Time 8.5 min., TX Inhibit Time 2 sec.\n"
            "CTCSS Reverse Burst  ON\n"
            "ANI/EMERGENCY        First Delay 2550 msec., Tone On 1200 msec., Tone Off 600 msec., "
            "ANI Transmit Timing PTT ON/OFF, ANI code 0123456789ABCD*#0123456789ABCD*#\n");
}

}  // namespace
}  // namespace qm590
