/*
 * Runs the import, export and show commands and compares what a user gets back: exit status,
 * standard output, standard error and the files written. The tests take data files from the
 * fixtures or write small lists into a TempDir, then chain commands through the paths, so the
 * output of one run is often the input of the next. The status tells the outcomes apart: 0 for
 * success, 1 for input that is refused or fails the data check, 2 for wrong arguments. The memory
 * test does not use run_command: peak_run starts the program as a child process, whose peak memory
 * the system reports by itself.
 */
#include "cli/channel_commands.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "cli/commands.h"
#include "support/command_run.h"
#include "support/fixture_files.h"
#include "support/temp_dir.h"

namespace qm590 {
namespace {

using testing::CommandRun;
using testing::fixture_bytes;
using testing::fixture_path;
using testing::run_command;
using testing::TempDir;


// Export, then import with the same file as the base: the file comes back
// byte for byte, from CHIRP's columns alone and from every column.
TEST(ChannelCommands, ExportThenImportOverTheSameFileGivesItBack) {
  TempDir dir;
  const std::string csv = (dir.path() / "list.csv").string();
  const std::string dat = (dir.path() / "back.dat").string();
  // defaults.dat has to stay first. All rounds share list.csv, and the check that a refused export
  // leaves no file behind holds only while no earlier round has written one.
  for (const char* name :
       {"defaults.dat", "band-u-5k.dat", "band-v-2k5.dat", "band-v-emergency-ch13.dat", "emergency-ch5.dat"}) {
    const std::string file = fixture_path(name);
    for (const char* columns : {"", "--all"}) {
      std::vector<std::string> args = {file, "-o", csv};
      // The empty entry stands for a run without the flag; pushing it would hand the command an
      // empty argument instead.
      if (*columns != '\0') args.push_back(columns);
      const CommandRun out = run_command("export", args);
      // One side is made a std::string so that the text is compared; two char pointers would
      // compare addresses.
      if (name == std::string("defaults.dat")) {
        // Nothing to write: CHIRP would refuse a list without a record.
        EXPECT_EQ(out.status, 1);
        EXPECT_EQ(out.err, "qm590: " + file + ": holds no channel; CHIRP opens no list without one\n");
        EXPECT_FALSE(std::filesystem::exists(csv));
        continue;
      }
      ASSERT_EQ(out.status, 0) << name << out.err;
      const std::string list = dir.read("list.csv");
      // The two headers share their first 21 columns, and --all adds seven more. The line end
      // belongs to the expected text: without it the short header would also match a list that
      // wrongly carried the extra columns.
      EXPECT_TRUE(list.starts_with(*columns != '\0'
                                       ? "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,"
                                         "cToneFreq,DtcsCode,DtcsPolarity,RxDtcsCode,CrossMode,Mode,"
                                         "TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE,"
                                         "TimeOutTimer,TxInhibit,LockOut,AniEmergency,"
                                         "EmergencyChannel,EmergencyCode,Priority\r\n"
                                       : "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,"
                                         "cToneFreq,DtcsCode,DtcsPolarity,RxDtcsCode,CrossMode,Mode,"
                                         "TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n"))
          << name << columns;
      // Index 2 is the value of -o. The same export to standard output has to give the same bytes
      // as the file, with no message mixed in.
      args[2] = "-";
      EXPECT_EQ(run_command("export", args).out, list) << name;
      // Without --all the list lacks columns such as TimeOutTimer and EmergencyCode, so the bytes
      // can match only if import takes those values from the base file. Data common to all
      // channels, such as the band, has no column in either form and comes from the base too.
      const CommandRun in = run_command("import", {csv, "--base", file, "-o", dat});
      EXPECT_EQ(in.status, 0) << name << in.err;
      EXPECT_EQ(dir.read("back.dat"), fixture_bytes(name)) << name << columns;
    }
  }
  // The step of the data check goes into TStep, and import says it.
  ASSERT_EQ(run_command("export", {fixture_path("band-v-2k5.dat"), "-o", csv}).status, 0);
  // Here --base follows -o, the reverse of the order in the loop; import accepts both.
  const CommandRun in = run_command("import", {csv, "-o", dat, "--base", fixture_path("band-v-2k5.dat")});
  EXPECT_EQ(in.out, dat + ": the data check passes with the reference step 2.5 kHz\n");
  EXPECT_NE(dir.read("list.csv").find(",FM,2.50,,"), std::string::npos);
}

// Where the data check fails, each channel's TStep is a step its own
// frequencies lie on, else 5.00: every record has one.
TEST(ChannelCommands, ExportGivesEveryRecordAStep) {
  TempDir dir;
  // 146.5225 MHz is 146522.5 kHz: 58609 steps of 2.5 kHz, but 29304.5 steps of 5 kHz, so its TStep
  // is 2.50. 146.52 MHz is 29304 whole steps of 5 kHz and gets 5.00. 146.5201 MHz lies on neither
  // grid and gets 5.00 as the fallback; it is also the record that makes the data check fail.
  dir.write("mixed.csv", "Location,Frequency\n1,146.5225\n2,146.52\n3,146.5201\n");
  const std::string dat = (dir.path() / "mixed.dat").string();
  // Status 1 is expected here and does not end the test: import still writes mixed.dat, and the
  // export below reads it.
  EXPECT_EQ(run_command("import", {(dir.path() / "mixed.csv").string(), "-o", dat}).status, 1);
  const CommandRun out = run_command("export", {dat, "-o", "-"});
  ASSERT_EQ(out.status, 0);
  // The leading line break ties the match to the start of a record, so the number after it is the
  // Location. The columns the list did not give come back as defaults, such as 88.5 for both tones
  // and 023 for both codes.
  EXPECT_NE(out.out.find("\r\n1,,146.522500,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,2.50,"),
            std::string::npos);
  EXPECT_NE(out.out.find("\r\n2,,146.520000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,"),
            std::string::npos);
  EXPECT_NE(out.out.find("\r\n3,,146.520100,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,"),
            std::string::npos);
}

TEST(ChannelCommands, ImportReportsEveryRefusedRecordAndWritesNothing) {
  TempDir dir;
  dir.write("radios.csv",
            "Location,Frequency,Tone,rToneFreq\r\n1,146.52,Tone,100.0\r\n2,146.52,Tone,101.1\r\n"
            "3,146.52,,\r\n3,146.52,,\r\n4,146.52,\x1b[31m,\r\n");
  // The output path already holds a data file, which shows whether a refused import touches it.
  dir.write("old.dat", fixture_bytes("band-v-2k5.dat"));
  const std::string list = (dir.path() / "radios.csv").string();
  const CommandRun in = run_command("import", {list, "-o", (dir.path() / "old.dat").string()});
  EXPECT_EQ(in.status, 1);
  // The bytes of the list that are no text reach the terminal escaped.
  EXPECT_EQ(in.err, "qm590: " + list + ": line 3: rToneFreq 101.1 is not a CTCSS tone of the radio (the nearest " +
                        "tone of the radio is 100.0)\n" + "qm590: " + list +
                        ": line 5: Location 3 is given twice (also on line 4)\n" + "qm590: " + list +
                        ": line 6: Tone \\x1b[31m is not a tone mode (blank, Tone, TSQL, DTCS or Cross)\n");
  // The old file must survive byte for byte, so the list has to be judged before the output file
  // is replaced or cut short.
  EXPECT_EQ(dir.read("old.dat"), fixture_bytes("band-v-2k5.dat"));
}

// A list CHIRP saved from its own new list: Location 0 needs --renumber, and
// a pair the editor would not make is taken with a warning.
TEST(ChannelCommands, ImportTakesWhatChirpWrites) {
  TempDir dir;
  const std::string dat = (dir.path() / "new.dat").string();
  const std::string list = fixture_path("chirp-new-list.csv");
  // The first run goes without --renumber to pin the refusal; its message names the option that
  // the second run then uses.
  const CommandRun refused = run_command("import", {list, "-o", dat});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err, "qm590: " + list + ": line 3: Location 0 is not a channel (1 to 13, 13 for channel A): " +
                             "use --renumber to take the records in order as channels 1 to 13\n");
  const CommandRun in = run_command("import", {list, "--renumber", "-o", dat});
  EXPECT_EQ(in.status, 0);
  EXPECT_EQ(in.err,
            "qm590: " + list + ": line 3: warning: Name Simplex is cut to the 4 characters of the channel " +
                "tag: Simp\nqm590: " + list +
                ": line 8: warning: CrossMode Tone->DTCS: the channel editor pairs a DCS receive code with a " +
                "DCS transmit code or none; the data file keeps this pair as it is\nqm590: " + list +
                ": line 8: warning: Name Cross is cut to the 4 characters of the channel tag: Cros\nqm590: " +
                list + ": line 9: warning: Name Rx only is cut to the 4 characters of the channel tag: Rx o\n");
  EXPECT_EQ(in.out, dat + ": the data check passes with the reference step 5 kHz\n");
}

// The file is written as the list gives it, but the command fails, so that
// `import && program` stops at import.
TEST(ChannelCommands, ImportWritesWhatTheDataCheckRefusesAndFails) {
  TempDir dir;
  // 146.5201 MHz lies on no step of the radio.
  dir.write("list.csv", "Location,Frequency\n1,146.52\n2,146.5201\n");
  const std::string out = (dir.path() / "new.dat").string();
  // Status 1 has two meanings for a caller: a refused list writes nothing, while a failed data
  // check leaves a written file. The last line on standard error tells which one happened.
  const CommandRun in = run_command("import", {(dir.path() / "list.csv").string(), "-o", out});
  EXPECT_EQ(in.status, 1);
  EXPECT_EQ(in.out, "");
  EXPECT_EQ(in.err,
            "qm590: " + out + ": INVALID frequency in channel 2: Common Reference Frequency could not be found\n" +
                "qm590: " + out + ": the file is written, but Program refuses it until the data check passes\n");
  const std::string file = dir.read("new.dat");
  // The list gives one frequency and no offset, and the data file holds it on two lines in a row,
  // each value with a space on both sides. The value is kept as given, not rounded to a step.
  EXPECT_NE(file.find("\r\n 146.5201 \r\n 146.5201 \r\n"), std::string::npos);
  // With the data file on standard output, the check goes to standard error.
  dir.write("list.csv", "Location,Frequency\n1,146.52\n");
  // Nothing but the data file may go to standard output here, or a program reading the pipe would
  // get the message as data. The message names the stream where it would otherwise name the path.
  const CommandRun to_stdout = run_command("import", {(dir.path() / "list.csv").string(), "-o", "-"});
  EXPECT_EQ(to_stdout.status, 0);
  EXPECT_TRUE(to_stdout.out.starts_with("QM590\r\n 2 \r\n"));
  EXPECT_EQ(to_stdout.err, "standard output: the data check passes with the reference step 5 kHz\n");
}

// Arguments are judged before files are opened: the test makes none of the files in the table, yet
// the status is 2 and the message is about the option.
TEST(ChannelCommands, UsageErrors) {
  const struct {
    const char* command;
    std::vector<std::string> args;
    const char* first_line;
  } cases[] = {
      {"import",
       {"a.csv", "-o", "b.dat", "--base", "x.dat", "--base", "y.dat"},
       "qm590: import: --base is given twice"},
      {"import", {"a.csv", "-o", "b.dat", "--base"}, "qm590: import: --base needs a data file"},
      {"import", {"a.csv"}, "qm590: import: -o FILE.DAT is missing (- for standard output)"},
      {"export", {"a.dat"}, "qm590: export: -o FILE.csv is missing (- for standard output)"},
      {"show", {"a.dat", "-o", "x"}, "qm590: show: unknown option -o"},
  };
  for (const auto& c : cases) {
    const CommandRun r = run_command(c.command, c.args);
    EXPECT_EQ(r.status, 2) << c.first_line;
    // More text may follow the message, so the comparison stops at the first line end. If there is
    // none, find gives npos and substr takes the whole text.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.first_line);
  }
  // A well-formed command line whose file is missing is a failure of the run, not of usage: status
  // 1 instead of 2.
  const CommandRun missing = run_command("import", {"/nonexistent/a.csv", "-o", "b.dat"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "qm590: /nonexistent/a.csv: no such file or directory\n");
}

// The expected tables are the fixtures' values; every line fits an 80-column
// terminal.
TEST(ChannelCommands, ShowPrintsEveryChannelAndTheCommonData) {
  // The narrow table gives rows to channels 1, 2, 5 and A, and none to the numbers between them.
  // The star on channel 5 refers to the note under the table, where the emergency code is printed
  // because no column has room for it.
  const CommandRun ch5 = run_command("show", {fixture_path("emergency-ch5.dat")});
  EXPECT_EQ(ch5.status, 0);
  EXPECT_EQ(ch5.out,
            "CH  RX FREQ.  TONE   TX FREQ.  TONE   LOW  LOCK  TOT/INH  ANI/EM  PRIOR.  TAG\n"
            "1   450.0250  100.0  455.0250  100.0  OFF  TONE  ON/ON    ANI     OFF\n"
            "2   402.0000  D023I  000.0000  -      OFF  OFF   OFF/OFF  OFF     OFF\n"
            "5*  451.5000  D754N  456.5000  254.1  ON   BUSY  ON/OFF   EMERG   OFF\n"
            "A   451.5000  D754N  456.5000  254.1  ON   BUSY  ON/OFF   OFF     OFF\n"
            "* the emergency channel\n"
            "CHANNEL 5 emergency code: 123A*#\n"
            "TONE: CTCSS tone in Hz, or DCS code with N non-inverted, I inverted; - none\n"
            "LOCK: BUSY LOCK OUT or TONE BUSY LOCK OUT; TOT/INH: TX Time-out/Inhibit Timer\n"
            "\n"
            "Band                 U (402-512 MHz)\n"
            "Battery Save Timer   OFF\n"
            "Time-out Timer       ON: TX Time-out Time 2.5 min., TX Inhibit Time 120 sec.\n"
            "CTCSS Reverse Burst  OFF\n"
            "ANI/EMERGENCY        First Delay 500 msec., Tone On 160 msec.,\n"
            "                     Tone Off 80 msec., ANI Transmit Timing PTT ON,\n"
            "                     ANI code 12345\n");
  // The wide form spells the values out and puts the emergency code in the row itself. It is free
  // to pass 80 columns; the width check below covers the narrow form.
  const CommandRun v = run_command("show", {fixture_path("band-v-emergency-ch13.dat"), "--wide"});
  EXPECT_EQ(v.status, 0);
  EXPECT_EQ(v.out,
            "CHANNEL     RX FREQ.  RX TONE         TX FREQ.  TX TONE           LOW POWER  LOCKOUT        "
            "TIME-OUT/INHIBIT  EMERGENCY CH.  ANI/EMERGENCY                               PRIORITY  TAG\n"
            "CHANNEL 1   146.5200  DCS INVERT 114  146.5200  DCS NONINVERT 23  ON         BUSY LOCK OUT  "
            "OFF/OFF           NO             OFF                                         FIRST     AB\n"
            "CHANNEL 3   138.0000  NO TONE         175.0000  CTCSS 254.1       OFF        OFF            "
            "OFF/OFF           NO             OFF                                         SECOND    XYZ\n"
            "CHANNEL 12  174.9975  CTCSS 67.0      000.0000  NO TONE           OFF        OFF            "
            "OFF/OFF           NO             OFF                                         OFF\n"
            "CHANNEL A   155.0125  NO TONE         150.0025  NO TONE           OFF        OFF            "
            "OFF/OFF           YES            EMERGENCY 0123456789ABCD*#0123456789ABCD*#  OFF\n"
            "\n"
            "Band                 V (138-175 MHz)\n"
            "Battery Save Timer   ON: ON Time 2000 msec., OFF Time 2000 msec., RESUME Time 500 sec.\n"
            "Time-out Timer       ON: TX Time-out Time 8.5 min., TX Inhibit Time 2 sec.\n"
            "CTCSS Reverse Burst  ON\n"
            "ANI/EMERGENCY        First Delay 2550 msec., Tone On 1200 msec., Tone Off 600 msec., "
            "ANI Transmit Timing PTT ON/OFF, ANI code 0123456789ABCD*#0123456789ABCD*#\n");
  for (const char* name :
       {"defaults.dat", "band-u-5k.dat", "band-v-2k5.dat", "band-v-emergency-ch13.dat", "emergency-ch5.dat"}) {
    const std::string out = run_command("show", {fixture_path(name)}).out;
    // This also keeps the loop below from passing on empty output, where it would find no line to
    // measure.
    EXPECT_NE(out.find("Band "), std::string::npos) << name;
    // Here at is the start of a line and end its line break, so end - at is the length without the
    // break. For "ab\ncd\n" the pairs are 0 and 2, then 3 and 5, and the search from 6 finds
    // nothing. The limit of 79 leaves the last column free.
    for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
      EXPECT_LE(end - at, 79u) << name << ": " << out.substr(at, end - at);
  }
}

// Both fields stay at -1 when the child could not be started or did not exit by itself, so such a
// run matches no expected status.
struct PeakRun {
  int status = -1;
  long kib = -1;  // the peak memory
};

// One run of the program with standard output and standard error thrown
// away: its status and its peak memory in KiB.
PeakRun peak_run(const std::vector<std::string>& args) {
  // posix_spawn takes pointers to non-const characters, so the arguments are copied into strings
  // that can be written. The pointers in argv stay valid as long as program and copies live and
  // are not changed, which must hold until the spawn returns.
  std::vector<char*> argv;
  std::string program = QM590_BINARY;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (std::string& a : copies) argv.push_back(a.data());
  // The null pointer marks the end of the list, since no count is passed.
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  // The result is an error number, not -1 with errno set. The path is used as it stands, with no
  // search through PATH.
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  // Released before the result is tested, so the early return does not leak it.
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return {};
  int status = 0;
  rusage usage{};
  // wait4 gives the usage of this one child. The total for all children would keep the largest
  // peak of any earlier run and hide a smaller one. A child ended by a signal has no exit status
  // and counts as a failed run.
  if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status)) return {};
  return {WEXITSTATUS(status), usage.ru_maxrss};
}

// 1 MiB of blank lines, of one record of commas, of one large cell: the
// import stays far below 16 MiB, whatever the list holds.
TEST(ChannelCommands, ALargeListKeepsMemoryBounded) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's own memory hides the program's";
#endif
  const std::size_t mib = 1u << 20;
  const std::string header =
      "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,RxDtcsCode,CrossMode,"
      "Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE\r\n";
  const std::string record = "1,,150.000000,,0.000000,,88.5,88.5,023,NN,023,Tone->Tone,FM,5.00,,5.0W,,,,,\r\n";
  TempDir dir;
  // The fill is what remains after the header and the record, so the file is exactly 1 MiB and its
  // only record comes last.
  dir.write("blank.csv", header + std::string(mib - header.size() - record.size(), '\n') + record);
  dir.write("commas.csv", header + std::string(mib - header.size() - 2, ',') + "\r\n");
  // The digits take the place of the frequency: substr(13) skips "1,,150.000000" and goes on at
  // the comma after it. The 100 bytes held back leave room for the 3 bytes before the digits and
  // the 64 after them, so the file ends 33 bytes short of 1 MiB.
  dir.write("cell.csv", header + "1,," + std::string(mib - header.size() - 100, '7') + record.substr(13));
  // The record after the blank lines is read; the others are refused.
  const std::pair<const char*, int> lists[] = {{"blank.csv", 0}, {"commas.csv", 1}, {"cell.csv", 1}};
  for (const auto& [name, status] : lists) {
    const PeakRun run = peak_run(
        {"import", (dir.path() / name).string(), "-o", (dir.path() / "out.dat").string()});
    EXPECT_EQ(run.status, status) << name;
    // A failed run reports -1, which would pass the upper limit below; this check rules that out.
    EXPECT_GT(run.kib, 0) << name;
    EXPECT_LT(run.kib, 16 * 1024) << name;
  }
}

}  // namespace
}  // namespace qm590
