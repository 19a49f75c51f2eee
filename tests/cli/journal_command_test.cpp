// qm590 journal: the listing of the kept transfers and --restore.

#include "cli/journal_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/data_file.h"
#include "image/data_check.h"
#include "image/image_decode.h"
#include "image/radio_image.h"
#include "journal/journal.h"
#include "model/defaults.h"
#include "support/command_run.h"
#include "support/fixture_files.h"
#include "support/state_home.h"
#include "support/temp_dir.h"

namespace qm590 {
namespace {

using testing::run_command;

// GoogleTest builds a new fixture object for each test, so each one starts with a journal that
// holds no transfer, a full image to record and the text that restoring that image has to give.
class JournalCommand : public ::testing::Test {
 protected:
  // The expected text goes through the image and back: the data file is read into the globals,
  // encoded, the globals are reset, and the image is decoded into them again. Restored files are
  // compared with this result and not with the bytes of emergency-ch5.dat.
  JournalCommand() {
    set_defaults();
    EXPECT_TRUE(read_data_file(testing::fixture_bytes("emergency-ch5.dat"), programming_data));
    // The step is derived from the channels and the band, so it has to be computed after the read
    // has filled them and before encode_image runs.
    reference_step = find_reference_step(programming_data.channels, programming_data.band).step;
    const RadioImage pass = encode_image();
    image.assign(pass.begin(), pass.end());
    // Without this reset, values left over from the data file could hide something that
    // decode_image does not set.
    set_defaults();
    decode_image(pass);
    decoded = format_data_file(programming_data);
  }

  // The byte count is only a number in the entry and is independent of the image handed to
  // journal_record. The reason for a failure is a fixed text that names 40 bytes, even where a
  // test passes 0.
  static JournalEntry entry(JournalWhat what, JournalOutcome outcome, std::size_t bytes) {
    JournalEntry e;
    e.what = what;
    e.outcome = outcome;
    e.reason = outcome == JournalOutcome::failed ? "/dev/pts/9: the radio stopped sending after 40 of 17424 bytes"
                                                 : "";
    e.device = "/dev/pts/9";
    e.data_file = what == JournalWhat::read ? "" : "FIELD.DAT";
    e.bytes = bytes;
    return e;
  }

  testing::StateHome home;
  testing::TempDir dir;
  std::vector<uint8_t> image;  // one pass of the fixture
  std::string decoded;         // the data file a read of it gives
};

TEST_F(JournalCommand, ListsTheEntriesNewestFirstNumberedFromTheOldest) {
  const testing::CommandRun empty = run_command("journal", {});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "the journal holds no transfer\n");
  // The listing turns the byte count into passes: 7 * 17424 = 121968 bytes are shown as "7 passes
  // sent".
  ASSERT_TRUE(
      journal_record(entry(JournalWhat::program, JournalOutcome::completed, 7 * radio_image_size), image).ok());
  ASSERT_TRUE(journal_record(entry(JournalWhat::read, JournalOutcome::failed, 40),
                             std::span<const uint8_t>(image.data(), 40))
                  .ok());
  const testing::CommandRun r = run_command("journal", {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  std::string listing;
  // Each line is cut out without its newline, its time is replaced, and the newline is put back.
  // Text after the last newline is dropped, so a listing whose last line is unterminated fails the
  // comparison.
  for (std::size_t start = 0, end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1)
    listing += testing::StateHome::without_time(r.out.substr(start, end - start), 3) + "\n";
  EXPECT_EQ(listing,
            "2  TIME  read  failed: /dev/pts/9: the radio stopped sending after 40 of 17424 bytes  /dev/pts/9  "
            "40 bytes received\n"
            "1  TIME  program  completed  /dev/pts/9  FIELD.DAT  7 passes sent  mean byte period 0.000 ms  "
            "largest lateness 0.000 ms\n");
}

TEST_F(JournalCommand, LinesThatAreNotEntriesAreCountedAndNothingRawReachesTheTerminal) {
  std::filesystem::create_directories(home.journal());
  // Of the three lines only the middle one is an entry, and it is number 1, so the lines passed
  // over take no number. The literal is split after \x9b because a hex escape takes all the hex
  // digits that follow and would swallow the 2 of "2J".
  std::ofstream(home.journal() / "journal.log", std::ios::binary)
      << "\x1b]0;owned\x07\n"
      << "2026-12-25 11:16:03 +0000\tread\tcompleted\t/dev/\xc2\x9b"
         "2J\t-\t1 byte received\t-\n"
      << "garbage\n";
  const testing::CommandRun r = run_command("journal", {});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "1  2026-12-25 11:16:03 +0000  read  completed  /dev/\\xc2\\x9b2J  1 byte received\n");
  EXPECT_EQ(r.err,
            "qm590: " + home.journal().string() + "/journal.log: 2 lines that are not entries, passed over\n");
}

TEST_F(JournalCommand, RestoreDecodesTheImageOfAnEntry) {
  ASSERT_TRUE(
      journal_record(entry(JournalWhat::program, JournalOutcome::completed, 7 * radio_image_size), image).ok());
  // The three entries differ in what can be restored: 1 has a whole image, 2 has none, and 3 has
  // only the first 40 bytes.
  ASSERT_TRUE(journal_record(entry(JournalWhat::read, JournalOutcome::failed, 0), {}).ok());
  ASSERT_TRUE(journal_record(entry(JournalWhat::read, JournalOutcome::failed, 40),
                             std::span<const uint8_t>(image.data(), 40))
                  .ok());
  const std::string out = (dir.path() / "BACK.DAT").string();
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // Status 1 means the arguments are fine but the entry cannot be restored; status 2 means the
  // arguments themselves are refused. Both spellings of --restore count as the same option, so
  // giving it once each way is a repetition, even with the same number.
  const Case cases[] = {
      {{"--restore", "1", "-o", out}, 0, ""},
      {{"--restore=1", "-o", out}, 0, ""},
      {{"--restore", "4", "-o", out}, 1, "qm590: journal: entry 4 does not exist (the journal holds 3)\n"},
      {{"--restore", "2", "-o", out}, 1, "qm590: journal: entry 2 has no image (no byte went over the line)\n"},
      {{"--restore", "3", "-o", out}, 1, "not a radio image: it holds 40 bytes, not 17424\n"},
      {{"--restore=", "-o", out}, 2, "qm590: journal: --restore needs an entry number from 1, not \n"},
      {{"--restore=3", "--restore", "3", "-o", out}, 2, "qm590: journal: --restore is given twice\n"},
      {{"--restore=\x1b[2J", "-o", out},
       2,
       "qm590: journal: --restore needs an entry number from 1, not \\x1b[2J\n"},
      {{"--restore", "0", "-o", out}, 2, "qm590: journal: --restore needs an entry number from 1, not 0\n"},
      {{"--restore", "x1", "-o", out}, 2, "qm590: journal: --restore needs an entry number from 1, not x1\n"},
      {{"--restore", "1"}, 2, "qm590: journal: -o FILE.DAT is missing (- for standard output)\n"},
      {{"-o", out}, 2, "qm590: journal: -o goes with --restore N\n"},
      {{"--restore", "1", "--restore", "2", "-o", out}, 2, "qm590: journal: --restore is given twice\n"},
      {{"extra"}, 2, "qm590: journal: unexpected argument extra\n"},
  };
  for (const Case& c : cases) {
    // A file left by the case before would spoil the check on whether this one wrote any.
    std::filesystem::remove(out);
    const testing::CommandRun r = run_command("journal", c.args);
    EXPECT_EQ(r.status, c.status) << c.err;
    // This looks for a part of the output, since a refused argument is followed by the usage text.
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    if (c.status == 2) {
      EXPECT_NE(r.err.find("usage: qm590 journal [--json | --restore N -o FILE.DAT"), std::string::npos);
    }
    EXPECT_EQ(std::filesystem::exists(out), c.status == 0) << c.err;
  }
  // The last cases of the loop are refusals and leave no file, so entry 1 is restored once more
  // before its content is compared.
  EXPECT_TRUE(run_command("journal", {"--restore", "1", "-o", out}).status == 0);
  EXPECT_EQ(dir.read("BACK.DAT"), decoded);
}

TEST_F(JournalCommand, ALogThatCannotBeReadIsNamed) {
  // Opening a folder as a log fails whatever rights the user running the test has.
  std::filesystem::create_directories(home.journal() / "journal.log");  // a folder in its place
  const testing::CommandRun r = run_command("journal", {});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "qm590: journal: " + (home.journal() / "journal.log").string() + ": a folder, not a file\n");
}

// An image file of the journal replaced by a link is not read through it.
TEST_F(JournalCommand, RestoreNeverReadsThroughALink) {
  ASSERT_TRUE(journal_record(entry(JournalWhat::read, JournalOutcome::completed, radio_image_size), image).ok());
  std::vector<JournalListing> entries;
  ASSERT_EQ(journal_entries(entries), 0);
  ASSERT_EQ(entries.size(), 1u);
  // The link leads to the very bytes that were recorded, so a restore that followed it would
  // succeed. The failure can therefore come only from the link itself.
  dir.write("other.img", std::string(image.begin(), image.end()));
  std::filesystem::remove(entries[0].image);
  std::filesystem::create_symlink(dir.path() / "other.img", entries[0].image);
  const std::string out = (dir.path() / "BACK.DAT").string();
  const testing::CommandRun r = run_command("journal", {"--restore", "1", "-o", out});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "qm590: journal: " + entries[0].image + ": a symbolic link, not followed\n");
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace qm590
