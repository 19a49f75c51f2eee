/*
 * Runs the sheet command through the command table, as the program itself would, and checks its
 * text, its paging and its failures. One helper finds and calls the command; the other cuts CR LF
 * text into lines for exact comparison. The first test compares one channel's block line by line,
 * then expects the same bytes on standard output as in the file. The second applies the page rules
 * to each .dat fixture, and the last walks a table of failing argument lists. Status 0 means
 * success, 2 a usage error and 1 a file that cannot be read or made.
 */
#include "cli/sheet_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "support/temp_dir.h"

namespace qm590 {
namespace {

using testing::TempDir;

const std::string fixture = std::string(QM590_TEST_DATA) + "/emergency-ch5.dat";

// Cuts the text at each CR LF and drops the pair, so "a\r\n\r\n" gives "a" and "". Text after the
// last CR LF is left out of the result and reported as a failure; a lone LF stays inside its line.
// Empty input gives no lines and no failure.
std::vector<std::string> split_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(bytes.substr(start, end - start));
  }
  EXPECT_EQ(start, bytes.size()) << "the last line has no CR LF";
  return lines;
}

// A missing table entry gives -1, a status that no test here expects. ADD_FAILURE is used because
// the fatal ASSERT macros cannot stand in a function that returns a value.
int run_sheet(const std::vector<std::string>& args) {
  const Command* command = find_command("sheet");
  if (command == nullptr) {
    ADD_FAILURE() << "no sheet command in the table";
    return -1;
  }
  return command->run(args);
}

TEST(SheetCommand, WritesTheSheetOfTheDataFileToAFileOrStandardOutput) {
  TempDir dir;
  const std::string out = (dir.path() / "sheet.txt").string();
  ASSERT_EQ(run_sheet({fixture, "-o", out}), 0);
  const std::string bytes = dir.read("sheet.txt");
  const auto lines = split_lines(bytes);
  // A page is 64 lines, so more than 66 shows that the sheet goes on past its first page.
  ASSERT_GT(lines.size(), 66u);
  EXPECT_EQ(lines[0], "                  ************ QM590 U ************");
  // Channel 5 of the file: the emergency channel, EMERGENCY with its code.
  const std::vector<std::string> channel_5 = {
      "     Channel 5 :",
      "",
      "         RX Frequency       : 451.5",
      "         RX Tone Type       : DCS NONINVERT    DCS Code      : 754 ",
      "         TX Frequency       : 456.5",
      "         TX Tone Type       : CTCSS            TX Tone       : 254.1 ",
      "         TX Time-out Timer  : ON          TX Inhibit Timer   : OFF ",
      "         Lock Out           : BUSY LOCK OUT",
      "         Emergency Channel  : YES              TX Low Power  : ON  ",
      "         ANI/Emergency      : EMERGENCY ",
      "         Emergency Code     : 123A*#                           ",
      "",
  };
  // When the heading is not found, at is the end and the distance below is 0. The 12 expected
  // lines then fail the ASSERT before the copy could run past the end.
  auto at = std::find(lines.begin(), lines.end(), channel_5[0]);
  ASSERT_LE(channel_5.size(), static_cast<std::size_t>(lines.end() - at)) << bytes;
  EXPECT_EQ(std::vector<std::string>(at, at + static_cast<long>(channel_5.size())), channel_5);

  ::testing::internal::CaptureStdout();
  // The status is kept and checked only after the capture has ended, since a failure printed
  // during the capture would land in the captured text.
  const int status = run_sheet({"-o", "-", fixture});  // -o may come first
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), bytes);
  EXPECT_EQ(status, 0);
}

// Every page of every fixture's sheet is 64 lines, the last one too, and each
// ends in at least the 14 blank lines that end a page of channels.
TEST(SheetCommand, EveryPageOfEveryFixtureIsSixtyFourLines) {
  TempDir dir;
  int fixtures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(QM590_TEST_DATA)) {
    if (entry.path().extension() != ".dat") continue;
    ++fixtures;
    const std::string name = entry.path().filename().string();
    ASSERT_EQ(run_sheet({entry.path().string(), "-o", (dir.path() / "sheet.txt").string()}), 0) << name;
    const auto lines = split_lines(dir.read("sheet.txt"));
    // Without this, an empty sheet would pass the next check, as 0 % 64 is 0, and lines[0] would
    // not exist.
    ASSERT_FALSE(lines.empty()) << name;
    EXPECT_EQ(lines.size() % 64, 0u) << name << ": " << lines.size() << " lines";
    EXPECT_EQ(lines[0].substr(0, 30), "                  ************") << name;
    for (std::size_t end = 64; end <= lines.size(); end += 64)
      for (std::size_t i = end - 14; i < end; ++i) EXPECT_EQ(lines[i], "") << name << " line " << i + 1;
  }
  // Keeps the test from passing on a folder that holds no fixtures.
  EXPECT_GT(fixtures, 0);
}

struct FailureCase {
  const char* name;
  std::vector<std::string> args;  // "@" stands for the temporary directory
  int status;
  const char* message;  // a part of what standard error says
};

TEST(SheetCommand, UsageErrorsAndUnreadableFilesFailWithAMessage) {
  TempDir dir;
  dir.write("OTHER.DAT", "QM591\r\n 1 \r\n");
  const FailureCase cases[] = {
      {"no arguments", {}, 2, "the data file is missing"},
      {"no output", {fixture}, 2, "-o FILE is missing"},
      {"-o without a name", {fixture, "-o"}, 2, "-o needs a file name"},
      {"two data files", {fixture, fixture, "-o", "-"}, 2, "one too many"},
      {"an unknown option", {fixture, "-x", "-o", "-"}, 2, "unknown option -x"},
      {"a missing data file", {"@/NONE.DAT", "-o", "@/out.txt"}, 1, "NONE.DAT: no such file"},
      {"a directory", {"@", "-o", "@/out.txt"}, 1, "is a directory"},
      {"not a data file", {"@/OTHER.DAT", "-o", "@/out.txt"}, 1, "not a data file of the QM590 radio"},
      {"an output that cannot be made", {fixture, "-o", "@/no/such/dir/out.txt"}, 1, "out.txt: no such file"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args;
    for (std::string arg : c.args) {
      // "@" alone becomes the directory and "@/out.txt" a file in it. The loop variable is a copy,
      // so the table stays as written.
      if (arg.starts_with("@")) arg = dir.path().string() + arg.substr(1);
      args.push_back(arg);
    }
    ::testing::internal::CaptureStderr();
    const int status = run_sheet(args);
    const std::string error = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    if (c.status == 2) {
      EXPECT_NE(error.find("usage: qm590 sheet FILE.DAT -o FILE"), std::string::npos) << c.name;
    }
    // The directory is shared by all the cases, so an output left by one failure would also show
    // in the cases after it.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.txt")) << c.name;
  }
}

}  // namespace
}  // namespace qm590
