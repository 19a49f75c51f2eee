// What every command that writes a file shares: an existing file that its
// owner may not write is kept unless --force is given, and a data file cut
// short is read with one line that says where it ends.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cli/command_support.h"
#include "support/command_run.h"
#include "support/temp_dir.h"

namespace qm590 {
namespace {

namespace fs = std::filesystem;
using testing::CommandRun;
using testing::run_command;
using testing::TempDir;

const std::string fixture = std::string(QM590_TEST_DATA) + "/emergency-ch5.dat";

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CommandOutput, AReadOnlyFileIsReplacedOnlyWithForce) {
  TempDir dir;
  const std::string image = (dir.path() / "RADIO.IMG").string();
  const std::string list = (dir.path() / "list.csv").string();
  ASSERT_EQ(run_command("encode", {fixture, "-o", image}).status, 0);
  dir.write("list.csv", "Location,Frequency\r\n1,451.500000\r\n");
  struct Case {
    const char* command;
    std::vector<std::string> args;  // the output comes last
  };
  const Case cases[] = {
      {"decode", {image, "-o"}},  {"import", {list, "-o"}},    {"encode", {fixture, "-o"}},
      {"sheet", {fixture, "-o"}}, {"export", {fixture, "-o"}},
  };
  for (const Case& c : cases) {
    const fs::path master = dir.path() / "MASTER.DAT";
    fs::remove(master);
    dir.write("MASTER.DAT", "the master\r\n");
    fs::permissions(master, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::vector<std::string> args = c.args;
    args.push_back(master.string());

    const CommandRun refused = run_command(c.command, args);
    EXPECT_EQ(refused.status, 1) << c.command;
    EXPECT_EQ(refused.err,
              "qm590: " + master.string() + ": read-only (its owner may not write it); --force replaces it\n")
        << c.command;
    EXPECT_EQ(file_bytes(master), "the master\r\n") << c.command;

    set_force_replace(true);
    const CommandRun forced = run_command(c.command, args);
    set_force_replace(false);
    EXPECT_EQ(forced.status, 0) << c.command << ": " << forced.err;
    EXPECT_NE(file_bytes(master), "the master\r\n") << c.command;
    // The new file keeps the old one's protection.
    EXPECT_EQ(fs::status(master).permissions() & fs::perms::owner_write, fs::perms::none) << c.command;
  }
  // Read finds it out before it opens the port or asks the radio for anything.
  const fs::path master = dir.path() / "MASTER.DAT";
  const CommandRun read = run_command("read", {master.string(), "--port", "/dev/null", "--yes"});
  EXPECT_EQ(read.status, 1);
  EXPECT_EQ(read.err,
            "qm590: " + master.string() + ": read-only (its owner may not write it); --force replaces it\n");
  dir.write("OTHER.DAT", "x");
  fs::permissions(dir.path() / "OTHER.DAT", fs::perms::owner_read);
  std::ostringstream err;
  EXPECT_FALSE(can_write_command_output((dir.path() / "OTHER.DAT").string(), err));
  EXPECT_NE(err.str().find(": read-only (its owner may not write it)"), std::string::npos) << err.str();
  set_force_replace(true);
  EXPECT_TRUE(can_write_command_output((dir.path() / "OTHER.DAT").string(), err));
  set_force_replace(false);
  EXPECT_TRUE(can_write_command_output((dir.path() / "NEW.DAT").string(), err));
  EXPECT_FALSE(fs::exists(dir.path() / "NEW.DAT"));
}

TEST(CommandInput, ADataFileCutShortIsReadWithOneLineSayingWhereItEnds) {
  TempDir dir;
  const std::string whole = file_bytes(fixture);
  // The byte offset just after line n of the fixture.
  auto after_line = [&](int n) {
    std::size_t at = 0;
    for (int i = 0; i < n; ++i) at = whole.find("\r\n", at) + 2;
    return at;
  };
  struct Case {
    std::size_t bytes;
    const char* warning;  // "" for none
  };
  const Case cases[] = {
      {after_line(120), "the file ends after line 120; channels 8 to 13 are empty"},
      {after_line(110), "the file ends after line 110, in channel 7; channels 8 to 13 are empty"},
      {after_line(110) - 3,
       "the file ends after line 110, in channel 7; channels 8 to 13 are empty"},  // cut in a line
      {after_line(10), "the file ends after line 10, in the common data; channels 1 to 13 are empty"},
      {after_line(190), "the file ends after line 190; channel 13 is empty"},
      {after_line(200), "the file ends after line 200, in channel 13"},
      {whole.size(), ""},
  };
  for (const Case& c : cases) {
    dir.write("CUT.DAT", whole.substr(0, c.bytes));
    const CommandRun r = run_command("show", {(dir.path() / "CUT.DAT").string()});
    EXPECT_EQ(r.status, 0) << c.warning;
    const std::string expected = *c.warning
                                     ? "qm590: " + (dir.path() / "CUT.DAT").string() + ": " + c.warning + "\n"
                                     : "";
    EXPECT_EQ(r.err, expected);
  }
  // Channel 5 lies before the cut and is read; the show lists it.
  dir.write("CUT.DAT", whole.substr(0, after_line(120)));
  EXPECT_NE(run_command("show", {(dir.path() / "CUT.DAT").string()}).out.find("451.5"), std::string::npos);
}

}  // namespace
}  // namespace qm590
