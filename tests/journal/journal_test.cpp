/*
 * Exercises the transfer journal in both directions: an entry is turned into one tab-separated log
 * line, recording stores that line with an optional image file beside it, and scanning turns the
 * log back into numbered listings. Tests start from a shared sample entry or a log written by
 * hand, then compare results, file contents, permission bits and the number of files in the
 * folder. Some tests change state of the whole process, such as environment variables or an
 * injected write fault, so the order of setting it, recording and checking matters.
 */
#include "journal/journal.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "image/radio_image.h"
#include "platform/dos_files.h"
#include "support/fifo_guard.h"
#include "support/state_home.h"

namespace qm590 {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// EXPECT rather than ASSERT, because ASSERT can only return from a function without a value. If
// stat fails, st stays zeroed and the result is 0, which matches none of the modes the tests look
// for. The mask drops the file type and the set-id and sticky bits.
unsigned mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

// Reads raw bytes, so line ends and zero bytes come through unchanged. A file that cannot be
// opened gives an empty string rather than an error.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The common sample that tests alter one field at a time. The outcome is left at its default,
// which the first case below shows to be written as "completed". Seven whole image sizes make up
// the "7 passes sent", and 5'492'500 ns is written to three decimals as 5.493 ms.
JournalEntry program_entry() {
  JournalEntry e;
  e.what = JournalWhat::program;
  e.device = "/dev/pts/7";
  e.data_file = "FLEET.DAT";
  e.bytes = 7 * radio_image_size;
  e.mean_byte_period = 5'492'500ns;
  e.largest_lateness = 120'400ns;
  return e;
}

TEST(JournalLine, EveryKindOfTransfer) {
  struct Case {
    const char* what;
    JournalEntry entry;
    std::string line;  // after the time
  };
  // Changes a fresh copy of the sample, so no case sees what another case altered.
  auto with = [](auto change) {
    JournalEntry e = program_entry();
    change(e);
    return e;
  };
  const Case cases[] = {
      {"seven passes", program_entry(),
       "program\tcompleted\t/dev/pts/7\tFLEET.DAT\t7 passes sent\tmean byte period 5.493 ms\t"
       "largest lateness 0.120 ms\tA.img"},
      {"stopped in pass 3", with([](JournalEntry& e) {
         e.outcome = JournalOutcome::stopped;
         // Bytes are split into passes first and blocks second: 2 * 17424 + 17 * 36 = 35460 bytes
         // is written as 2 passes and 17 blocks, with no byte part because nothing is left over.
         e.bytes = 2 * radio_image_size + 17 * frame_size;
       }),
       "program\tstopped by the operator\t/dev/pts/7\tFLEET.DAT\t2 passes and 17 blocks sent\t"
       "mean byte period 5.493 ms\tlargest lateness 0.120 ms\tA.img"},
      {"a line that failed inside a block", with([](JournalEntry& e) {
         e.outcome = JournalOutcome::failed;
         e.reason = "/dev/pts/7: input/output error";
         // 40 bytes is less than a pass and one 36-byte block plus 4, hence "0 passes and 1 block
         // and 4 bytes". The singular "block" is part of what is checked.
         e.bytes = 40;
       }),
       "program\tfailed: /dev/pts/7: input/output error\t/dev/pts/7\tFLEET.DAT\t0 passes and 1 block and "
       "4 bytes sent\tmean byte period 5.493 ms\tlargest lateness 0.120 ms\tA.img"},
      {"nothing sent has no timing", with([](JournalEntry& e) {
         e.outcome = JournalOutcome::failed;
         e.reason = "/dev/pts/7: permission denied";
         // The sample still carries a mean period and a lateness here; a byte count of zero is
         // what keeps both out of the line.
         e.bytes = 0;
       }),
       "program\tfailed: /dev/pts/7: permission denied\t/dev/pts/7\tFLEET.DAT\t0 passes sent\tA.img"},
      {"a fleet radio's own ANI code comes before the image",
       with([](JournalEntry& e) { e.ani_code = "12*0007"; }),
       "program\tcompleted\t/dev/pts/7\tFLEET.DAT\t7 passes sent\tmean byte period 5.493 ms\t"
       "largest lateness 0.120 ms\tANI code 12*0007\tA.img"},
      {"a read has no data file before it is saved", with([](JournalEntry& e) {
         e.what = JournalWhat::read;
         // An empty name becomes "-", so the fields after it keep their positions. The timing
         // fields are missing as well, although the sample sets them, because they belong to
         // program lines.
         e.data_file.clear();
         e.bytes = radio_image_size;
       }),
       "read\tcompleted\t/dev/pts/7\t-\t17424 bytes received\tA.img"},
      {"a verify keeps its verdict in place of completed", with([](JournalEntry& e) {
         e.what = JournalWhat::verify;
         // The verdict takes the place of the outcome word only when the transfer completed. The
         // next case is a verify that failed, and there the reason is written.
         e.verdict = "differs (3)";
         e.bytes = radio_image_size;
       }),
       "verify\tdiffers (3)\t/dev/pts/7\tFLEET.DAT\t17424 bytes received\tA.img"},
      {"tabs and line breaks stay out of the fields, as \\xHH", with([](JournalEntry& e) {
         e.what = JournalWhat::verify;
         e.outcome = JournalOutcome::failed;
         // The tab and the line break are the separators of the log, so a raw one inside a reason
         // or file name would split the field or the entry. They are expected as \x09 and \x0a.
         e.reason = "two\nlines";
         e.data_file = "A\tB.DAT";
         e.bytes = 1;
       }),
       "verify\tfailed: two\\x0alines\t/dev/pts/7\tA\\x09B.DAT\t1 byte received\tA.img"},
  };
  // The time and the image name are arguments, so the expected text needs no clock and no file.
  for (const Case& c : cases) EXPECT_EQ(journal_line(c.entry, "T", "A.img"), "T\t" + c.line + "\n") << c.what;
}

// GoogleTest builds a new fixture object for each test, so each one gets its own StateHome.
class Journal : public ::testing::Test {
 protected:
  testing::StateHome home;
};

TEST_F(Journal, KeepsTheImageAndOneLineInPrivateFiles) {
  const std::vector<uint8_t> image(radio_image_size, 0x5A);
  const JournalResult result = journal_record(program_entry(), image);
  ASSERT_TRUE(result.ok()) << result.path << ": " << result.error;

  EXPECT_EQ(mode_of(home.path() / "qm590"), 0700u);
  EXPECT_EQ(mode_of(home.journal()), 0700u);
  EXPECT_EQ(mode_of(home.journal() / "journal.log"), 0600u);
  const std::vector<std::string> lines = home.journal_lines();
  ASSERT_EQ(lines.size(), 1u);
  // Local time with its zone first.
  EXPECT_TRUE(testing::StateHome::without_time(lines[0]).starts_with("TIME\tprogram\t")) << lines[0];

  std::vector<JournalListing> entries;
  ASSERT_EQ(journal_entries(entries), 0);
  ASSERT_EQ(entries.size(), 1u);
  // The log line ends in a bare image name, while the listing gives a full path inside the journal
  // folder. An empty path stands for an entry without an image, so this has to hold before the
  // path is used.
  ASSERT_FALSE(entries[0].image.empty());
  EXPECT_EQ(fs::path(entries[0].image).parent_path(), home.journal());
  EXPECT_EQ(mode_of(entries[0].image), 0600u);
  EXPECT_EQ(contents(entries[0].image), std::string(image.begin(), image.end()));
  EXPECT_TRUE(
      journal_listing_text(entries[0])
          .ends_with(
              "  program  completed  /dev/pts/7  FLEET.DAT  7 passes sent  mean byte period 5.493 ms  largest lateness 0.120 ms"))
      << journal_listing_text(entries[0]);
}

// Numbers count from the oldest entry while the listing runs from the newest, so the first element
// carries number 2. The device is the fourth field, after time, kind and outcome.
TEST_F(Journal, NewestFirstAndNoImageWhenNoByteWent) {
  JournalEntry first = program_entry();
  first.device = "/dev/first";
  JournalEntry second = program_entry();
  second.device = "/dev/second";
  second.outcome = JournalOutcome::failed;
  second.reason = "no line";
  second.bytes = 0;
  ASSERT_TRUE(journal_record(first, std::vector<uint8_t>(36, 1)).ok());
  ASSERT_TRUE(journal_record(second, {}).ok());

  std::vector<JournalListing> entries;
  ASSERT_EQ(journal_entries(entries), 0);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].fields[3], "/dev/second");
  EXPECT_EQ(entries[0].number, 2u);
  EXPECT_TRUE(entries[0].image.empty());
  EXPECT_EQ(entries[1].fields[3], "/dev/first");
  EXPECT_EQ(entries[1].number, 1u);
  EXPECT_FALSE(entries[1].image.empty());
  EXPECT_EQ(std::distance(fs::directory_iterator(home.journal()), fs::directory_iterator()), 2)
      << "the log and one image";
}

TEST_F(Journal, NoLogYetListsNothing) {
  // Starts with one stale element, to show that the vector is emptied and not merely left alone
  // when there is no log.
  std::vector<JournalListing> entries{JournalListing{}};
  EXPECT_EQ(journal_entries(entries), 0);
  EXPECT_TRUE(entries.empty());
}

// Every line of a log, each way round: what is an entry, what is passed
// over, and the numbers, which count entries from the oldest.
TEST_F(Journal, ReadingPassesOverWhatIsNotAnEntry) {
  const std::string time = "2026-12-25 11:16:03 +0000";
  // Ends in a tab, so that whatever is appended becomes the last field, the image name.
  const std::string entry = time + "\tread\tcompleted\tD\t-\t1 byte received\t";
  fs::create_directories(home.journal());
  // Two lines are entries, those ending in first.img and in the final "-". Eight are skipped: two
  // image names, too few fields, a bad time, an unknown kind, the binary line, the overlong line
  // and the unfinished end. Empty lines count as neither. The temporary stream closes at the end
  // of this statement, so the file is complete before the scan.
  std::ofstream(home.journal() / "journal.log", std::ios::binary)
      << entry << "first.img\n"
      << entry << "../../secret\n"                            // an image name leading out of the folder
      << entry << ".hidden\n"                                 // nor to a temporary
      << time + "\tread\tcompleted\tD\t-\t-\n"                // too few fields
      << "2026-12-25\tread\tcompleted\tD\t-\t1 byte\t-\tx\n"  // no time stamp
      << time + "\terase\tcompleted\tD\t-\t1 byte\t-\n"       // no transfer of the program's
      << std::string(
             "\x7f"
             "ELF\x02\x01\x01\0\0",
             10)
      << "\n"
      << "\n\n"                                     // empty lines are nothing at all
      << entry + std::string(20000, 'x') + "\t-\n"  // longer than any entry
      << entry << "-\n"
      << "a line cut short";
  struct Order {
    JournalOrder order;
    std::vector<std::size_t> numbers;
  };
  // Both directions must report the same totals and give an entry the same number; only the order
  // of the calls differs.
  for (const Order& o : {Order{JournalOrder::oldest_first, {1, 2}}, Order{JournalOrder::newest_first, {2, 1}}}) {
    std::vector<JournalListing> seen;
    const JournalScan scan = journal_scan(o.order, [&seen](const JournalListing& e) {
      seen.push_back(e);
      return true;
    });
    ASSERT_TRUE(scan.ok()) << scan.message;
    EXPECT_EQ(scan.entries, 2u);
    EXPECT_EQ(scan.skipped, 8u);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ((std::vector<std::size_t>{seen[0].number, seen[1].number}), o.numbers);
    // Picks the oldest entry whichever way the scan ran: index 0 when the oldest comes first,
    // index 1 of the two otherwise.
    const JournalListing& first = seen[o.order == JournalOrder::oldest_first ? 0 : 1];
    EXPECT_EQ(first.image, (home.journal() / "first.img").string());
    // The line has seven tab-separated fields. The last one, the image name, is reported in the
    // image member and not among the fields.
    EXPECT_EQ(first.fields.size(), 6u);
  }
}

TEST_F(Journal, ListingTextEscapesControlBytes) {
  JournalListing e;
  // The last string is written in two pieces because a hex escape takes in all hex digits that
  // follow, so "\x9b2J" would read the 2 as part of the number. Fields that are just "-" are
  // dropped from the listing text, and printable characters after an escape byte stay as they are.
  e.fields = {"T", "read", "-", "/dev/\x1b]0;x\x07",
              "\xc2\x9b"
              "2J"};
  EXPECT_EQ(journal_listing_text(e), "T  read  /dev/\\x1b]0;x\\x07  \\xc2\\x9b2J");
}

// A control byte in a name is written as \x1b and listed so; one in a line
// of the log (written by hand) is listed the same, never passed over.
TEST_F(Journal, ControlBytesAreKeptAndListedAsEscapes) {
  JournalEntry e;
  e.what = JournalWhat::read;
  e.device = "/dev/pts/\x1b[2J";
  e.data_file = "A\tB\nC.DAT";
  e.bytes = 1;
  const std::string line = journal_line(e, "2026-12-25 11:16:03 +0000", "-");
  EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
  EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
  fs::create_directories(home.journal());
  std::ofstream(home.journal() / "journal.log", std::ios::binary)
      << line << "2026-12-25 11:17:00 +0000\tread\t\x1b[2Jcompleted\tD\t-\t1 byte received\t-\n";
  std::vector<std::string> listed;
  const JournalScan scan = journal_scan(JournalOrder::oldest_first, [&listed](const JournalListing& entry) {
    listed.push_back(journal_listing_text(entry));
    return true;
  });
  // The handwritten line has an escape byte in front of its outcome word and still counts as an
  // entry, so the wording of that field does not decide whether a line is passed over.
  EXPECT_EQ(scan.skipped, 0u);
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_NE(listed[0].find("  /dev/pts/\\x1b[2J  A\\x09B\\x0aC.DAT  "), std::string::npos) << listed[0];
  EXPECT_NE(listed[1].find("  \\x1b[2Jcompleted  D  "), std::string::npos) << listed[1];
}

TEST_F(Journal, AFolderThatCannotBeWrittenIsNamed) {
  // The state home is a file: no folder can be made in it.
  const fs::path file = home.path() / "file";
  std::ofstream(file) << "x";
  ::setenv("XDG_STATE_HOME", file.c_str(), 1);
  const JournalResult result = journal_record(program_entry(), std::vector<uint8_t>(10, 0));
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.error, ENOTDIR);
  // The path reported is the journal folder that was to be made, not the plain file that stands in
  // its way.
  EXPECT_EQ(result.path, file.string() + "/qm590/journal");
}

TEST_F(Journal, AnImageThatCannotBeWrittenStillLeavesTheLine) {
  // The image is 17424 bytes, so a fault at 100 strikes while it is being written. The line comes
  // after the image, which is how it can end in "-" when the image was lost.
  platform::inject_write_fault(platform::DiskError::disk_full, 100);
  const JournalResult result = journal_record(program_entry(), std::vector<uint8_t>(radio_image_size, 0));
  // Cleared before any check runs: a failed ASSERT leaves the test at once, and the fault would
  // then stay set for the tests that follow.
  platform::clear_write_fault();
  EXPECT_EQ(result.error, ENOSPC);
  EXPECT_TRUE(result.path.ends_with("-program.img")) << result.path;
  EXPECT_EQ(result.message,
            result.path + ": no space left on device (the journal holds this transfer without its image)");
  const std::vector<std::string> lines = home.journal_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with("\t-")) << lines[0];
  // Nothing half written is left beside the log.
  EXPECT_EQ(std::distance(fs::directory_iterator(home.journal()), fs::directory_iterator()), 1);
}

// A line that does not go whole is cut off again, and the image it would
// have named goes with it: the log reads as it did before.
TEST_F(Journal, ALineThatFailsLeavesNothingTornAndNoImage) {
  ASSERT_TRUE(journal_record(program_entry(), std::vector<uint8_t>(36, 1)).ok());
  const std::string log = (home.journal() / "journal.log").string();
  const std::string before = contents(log);
  // The fault strikes ten bytes into the line; the small image goes first, whole.
  platform::inject_write_fault(platform::DiskError::disk_full, before.size() + 10);
  const JournalResult result = journal_record(program_entry(), std::vector<uint8_t>(36, 2));
  platform::clear_write_fault();
  EXPECT_EQ(result.error, ENOSPC);
  EXPECT_EQ(result.message, log + ": no space left on device (the journal does not hold this transfer)");
  EXPECT_EQ(contents(log), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(home.journal()), fs::directory_iterator()), 2)
      << "the log and the first image only";
}

// Without the added line end the new entry would be glued to the handwritten text and neither
// could be read. The handwritten line is not an entry, so the new one gets number 1 although it is
// the second line.
TEST_F(Journal, ALogWithoutItsLastLineEndGetsOneBeforeTheNextEntry) {
  fs::create_directories(home.journal());
  std::ofstream(home.journal() / "journal.log", std::ios::binary) << "edited by hand";
  ASSERT_TRUE(journal_record(program_entry(), {}).ok());
  const std::vector<std::string> lines = home.journal_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "edited by hand");
  EXPECT_TRUE(testing::StateHome::without_time(lines[1]).starts_with("TIME\tprogram\t")) << lines[1];
  std::vector<JournalListing> entries;
  ASSERT_EQ(journal_entries(entries), 0);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].number, 1u);
}

TEST_F(Journal, NumbersStayWhenEntriesAreAdded) {
  for (const char* device : {"/dev/a", "/dev/b"}) {
    JournalEntry e = program_entry();
    e.device = device;
    ASSERT_TRUE(journal_record(e, {}).ok());
  }
  std::vector<JournalListing> before;
  ASSERT_EQ(journal_entries(before), 0);
  JournalEntry later = program_entry();
  later.device = "/dev/c";
  ASSERT_TRUE(journal_record(later, {}).ok());
  std::vector<JournalListing> after;
  ASSERT_EQ(journal_entries(after), 0);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0].number, 3u);
  EXPECT_EQ(after[0].fields[3], "/dev/c");
  for (const JournalListing& old : before) {
    // With three entries listed from the newest, number n stands at index 3 - n: number 2 at index
    // 1 and number 1 at index 2.
    const JournalListing& now = after[3 - old.number];
    EXPECT_EQ(now.number, old.number);
    EXPECT_EQ(now.fields, old.fields);
  }
}

// What others may have put in the journal's place. Each case must end in a
// line naming what was refused (or work), without waiting, and without a
// byte written outside the folder or a line of another file shown.
TEST_F(Journal, HostileFoldersAndFiles) {
  const fs::path outside = home.path() / "outside";
  const fs::path folder = home.journal();
  const std::string log = (folder / "journal.log").string();
  struct Case {
    const char* what;
    std::function<void()> make;
    // Only the end is compared, as the front of some messages varies. An empty string needs a
    // branch of its own in the loop, because every message ends with it.
    std::string refusal;  // the end of the message; "" when the journal works
    bool root_only = false;
    bool fifo = false;  // a FIFO at journal.log, with a guard against a wait on it
  };
  auto plant = [&](auto make_it) {
    // make_it is copied because it is a parameter of plant and is gone once plant returns. The
    // rest is held by reference, which works because those locals outlive the loop over the cases.
    return [&, make_it] {
      fs::create_directories(outside);
      // The planted line is itself a valid entry. If a link to this file were followed, the scan
      // would list it, and the check for an empty listing would fail.
      std::ofstream(outside / "other.log")
          << "2026-12-25 11:16:03 +0000\tread\tcompleted\tX\t-\t1 byte received\t-\n";
      make_it();
    };
  };
  const Case cases[] = {
      {"a FIFO named journal.log", plant([&] { fs::create_directories(folder); }),
       log + ": not a plain file (a pipe, device or socket), not opened", false, true},
      {"journal.log a link to another file", plant([&] {
         fs::create_directories(folder);
         fs::create_symlink(outside / "other.log", log);
       }),
       log + ": a symbolic link, not followed"},
      {"journal.log a dangling link", plant([&] {
         fs::create_directories(folder);
         fs::create_symlink(outside / "new.log", log);
       }),
       log + ": a symbolic link, not followed"},
      {"the journal folder a link", plant([&] {
         fs::create_directories(folder.parent_path());
         fs::create_symlink(outside, folder);
       }),
       folder.string() + ": a symbolic link, not followed"},
      {"a folder others may write", plant([&] {
         fs::create_directories(folder);
         // Set with chmod because the umask would take write bits away from a newly created
         // folder. A failed ASSERT in here returns from this lambda alone, and the loop goes on
         // with the case.
         ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
       }),
       folder.string() +
           ": other users may write to it (mode 0777); not used until it is the user's alone: chmod 700 " +
           folder.string()},
      {"a log others may write", plant([&] {
         fs::create_directories(folder);
         std::ofstream(log) << "";
         ASSERT_EQ(::chmod(log.c_str(), 0666), 0);
       }),
       log + ": other users may write to it (mode 0666); not used until it is the user's alone: chmod 600 " + log},
      {"a folder of another user", plant([&] {
         fs::create_directories(folder);
         // The message names the owner in the part before this ending, so only the tail is fixed.
         // It can say "root" because the case runs only when the effective user is root.
         ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
       }),
       ", not to root; not used", true},
      {"folders and log readable by all are tightened", plant([&] {
         fs::create_directories(folder);
         std::ofstream(log) << "";
         ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
         ASSERT_EQ(::chmod(folder.parent_path().c_str(), 0755), 0);
         ASSERT_EQ(::chmod(log.c_str(), 0644), 0);
       }),
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing comes before the skip, so each case starts clean. remove_all deletes a symbolic
    // link itself and does not go through it to the target.
    fs::remove_all(home.path() / "qm590");
    fs::remove_all(outside);
    if (c.root_only && ::geteuid() != 0) continue;  // only root can give a folder away
    c.make();
    // Taken after the case has planted its files, since the loop has just deleted the folder.
    const std::string other_before = contents((outside / "other.log").string());
    std::optional<testing::FifoGuard> guard;
    // Has to follow make(), which creates the folder that the FIFO is to stand in.
    if (c.fifo) guard.emplace(log);
    const JournalResult kept = journal_record(program_entry(), std::vector<uint8_t>(36, 7));
    std::vector<JournalListing> entries;
    const JournalScan scan = journal_scan(JournalOrder::newest_first, [&entries](const JournalListing& e) {
      entries.push_back(e);
      return true;
    });
    if (c.refusal.empty()) {
      EXPECT_TRUE(kept.ok()) << kept.message;
      EXPECT_TRUE(scan.ok()) << scan.message;
      EXPECT_EQ(entries.size(), 1u);
      EXPECT_EQ(mode_of(folder), 0700u);
      EXPECT_EQ(mode_of(folder.parent_path()), 0700u);
      EXPECT_EQ(mode_of(log), 0600u);
    } else {
      EXPECT_FALSE(kept.ok());
      // The writer adds the note about the lost transfer to the refusal, while the scan reports
      // the refusal bare. Both are checked, because reading has to turn the same places down as
      // writing.
      EXPECT_TRUE(kept.message.ends_with(c.refusal + " (the journal does not hold this transfer)"))
          << kept.message;
      EXPECT_FALSE(scan.ok());
      EXPECT_TRUE(scan.message.ends_with(c.refusal)) << scan.message;
      EXPECT_TRUE(entries.empty()) << "another file's lines were listed";
    }
    if (guard) {
      EXPECT_FALSE(guard->released_a_reader()) << "it waited on the FIFO";
    }
    // Nothing new outside, and the other file as it was.
    EXPECT_EQ(contents((outside / "other.log").string()), other_before);
    // Only other.log may be there. Writing through the dangling link would have created new.log,
    // and through the linked folder a journal.log, and either would make the count 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
  }
}

// A small file system that fills up: the line that does not fit is cut off
// by the program, not left torn. Needs the right to mount one (root, outside
// most containers).
TEST_F(Journal, AFullDiskLeavesTheLogAsItWas) {
  const fs::path disk = home.path() / "disk";
  fs::create_directories(disk);
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  // Sixteen pages leave room for the folders and the log but are few enough to fill quickly; with
  // 4096-byte pages that is 65536 bytes.
  const std::string options = "size=" + std::to_string(16 * page) + ",mode=0700";
  if (::mount("tmpfs", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
    GTEST_SKIP() << "no small tmpfs to fill (mount: " << std::strerror(errno)
                 << "); the injected write fault stands in for a full disk in the tests above";
  // A destructor, so that a failed ASSERT also unmounts. It runs before the fixture's home is
  // destroyed, and MNT_DETACH lets the unmount go ahead even if something in it is still open.
  struct Unmount {
    fs::path at;
    ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
  } unmount{disk};
  ::setenv("XDG_STATE_HOME", disk.c_str(), 1);
  ASSERT_TRUE(journal_record(program_entry(), {}).ok());
  // The log ends 20 bytes before a page's end, and every other page is taken.
  const std::string log = disk / "qm590/journal/journal.log";
  {
    std::ofstream out(log, std::ios::app | std::ios::binary);
    const std::size_t size = contents(log).size();
    // The extra 1 is the line end. With a 4096-byte page and a log of 100 bytes, 3975 marks and
    // the line end bring it to 4076, which is page - 20. The time stamp alone is 25 characters, so
    // the next line must cross into a page that cannot be had.
    out << std::string(page - 20 - size - 1, '#') << "\n";
  }
  {
    std::ofstream fill(disk / "fill", std::ios::binary);
    const std::string pages(page, 'f');
    // Tries 32 pages, twice what the disk holds, and stops at the first that fails. The flush
    // after each page makes the stream notice the full disk right away instead of keeping the data
    // in its buffer.
    for (int i = 0; i < 32 && fill.write(pages.data(), static_cast<std::streamsize>(pages.size())) && fill.flush();
         ++i) {
    }
  }
  const std::string before = contents(log);
  ASSERT_EQ(before.size(), page - 20);
  // Neither the image nor the line fits. The result has to name the log, because losing the line
  // means the journal holds nothing of this transfer.
  const JournalResult full = journal_record(program_entry(), std::vector<uint8_t>(radio_image_size, 3));
  EXPECT_EQ(full.error, ENOSPC) << full.message;
  EXPECT_EQ(full.message, log + ": no space left on device (the journal does not hold this transfer)");
  EXPECT_EQ(contents(log), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(disk / "qm590/journal"), fs::directory_iterator()), 1)
      << "no image and no temporary left";
  // Room again: the next entry is a line of its own, right after the last.
  fs::remove(disk / "fill");
  ASSERT_TRUE(journal_record(program_entry(), {}).ok());
  std::vector<JournalListing> entries;
  ASSERT_EQ(journal_entries(entries), 0);
  ASSERT_EQ(entries.size(), 2u);
  // The line of marks is no entry and the failed attempt left none, so this is entry 2.
  EXPECT_EQ(entries[0].number, 2u);
}

// A log of 64 MiB, half of it short lines that are no entries: every entry
// is found, the oldest whole and numbered 1, and the reading holds no more
// than a few pieces of it in memory (measured in a child process, whose peak
// starts where the parent stands).
TEST_F(Journal, ALargeLogIsReadInPiecesWithItsNumbers) {
  fs::create_directories(home.journal());
  const std::string entry = "2026-12-25 11:16:03 +0000\tread\tcompleted\tD\t-\t1 byte received\t-\n";
  const std::size_t half = std::size_t{32} << 20;
  std::size_t entries_written = 0;
  {
    std::ofstream out(home.journal() / "journal.log", std::ios::binary);
    // Put at the very start, ahead of the 32 MiB of short lines, so a scan from the newest end has
    // to cross all of them before it reaches this entry.
    out << "2026-12-25 11:16:03 +0000\tprogram\tcompleted\tOLDEST\t-\t0 passes sent\t-\n";
    ++entries_written;
    const std::string junk(64 * 1024, 'x');
    std::string junk_lines;
    for (std::size_t i = 0; i < junk.size() / 2; ++i) junk_lines += "x\n";
    for (std::size_t n = 0; n < half; n += junk_lines.size()) out << junk_lines;
    // Whole entries only, so the block may run a little over 64 KiB. The entry is 63 bytes, which
    // gives 1041 per block; 512 blocks are needed to reach 32 MiB, and with the oldest that makes
    // 532993 entries.
    std::string block;
    while (block.size() < 64 * 1024) block += entry;
    const std::size_t per_block = block.size() / entry.size();
    for (std::size_t n = 0; n < half; n += block.size()) {
      out << block;
      entries_written += per_block;
    }
  }
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // A failed check in the child would not reach the parent's test result, so the child only
  // gathers numbers, sends them through the pipe and leaves with _exit, without running the test
  // framework's own ending.
  if (child == 0) {
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    std::size_t count = 0, last = 0;
    std::string oldest;
    const JournalScan scan = journal_scan(JournalOrder::newest_first, [&](const JournalListing& e) {
      ++count;
      last = e.number;
      if (e.number == 1) oldest = e.fields[3];
      return true;
    });
    ::getrusage(RUSAGE_SELF, &after);
    const long report[] = {scan.ok() ? 1L : 0L,          static_cast<long>(scan.entries),
                           static_cast<long>(count),     static_cast<long>(last),
                           oldest == "OLDEST" ? 1L : 0L, after.ru_maxrss - before.ru_maxrss};
    const ssize_t unused = ::write(pipe_fds[1], report, sizeof report);
    (void)unused;
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  long report[6] = {};
  // The parent has closed its own writing end, so if the child dies early this read returns 0 and
  // the check fails instead of waiting forever. Six longs fit in a pipe in one piece, so one read
  // is enough.
  ASSERT_EQ(::read(pipe_fds[0], report, sizeof report), static_cast<ssize_t>(sizeof report));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(report[0], 1);
  EXPECT_EQ(report[1], static_cast<long>(entries_written));
  EXPECT_EQ(report[2], static_cast<long>(entries_written));
  EXPECT_EQ(report[3], 1) << "the last one listed is the oldest";
  EXPECT_EQ(report[4], 1) << "the oldest entry came whole";
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer keeps freed memory in quarantine: the peak says nothing of the reading.
  (void)report[5];
#else
  // Linux gives ru_maxrss in kilobytes, so the limit is 8 MiB against a log of 64 MiB. Holding the
  // whole log in memory would go far beyond it.
  EXPECT_LT(report[5], 8 * 1024) << "kilobytes of memory the reading took";
#endif
}

TEST_F(Journal, StateHomeFallsBackToHome) {
  const char* home_before = std::getenv("HOME");
  // Copied into a string because the pointer from getenv may no longer hold once setenv changes
  // the variable.
  const std::string saved = home_before ? home_before : "";
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("XDG_STATE_HOME", "relative/state", 1);  // not absolute: not taken
  EXPECT_EQ(journal_folder(), (home.path() / ".local/state/qm590/journal").string());
  ::unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(journal_folder(), (home.path() / ".local/state/qm590/journal").string());
  ::setenv("HOME", saved.c_str(), 1);
}

TEST_F(Journal, PortsAtTheSameTimeKeepWholeLinesAndImagesOfTheirOwn) {
  // Fewer than ten ports keeps the number in the device name to one digit, which the check below
  // relies on.
  constexpr int ports = 6, transfers = 15;
  std::vector<std::thread> threads;
  for (int p = 0; p < ports; ++p) {
    threads.emplace_back([p] {
      JournalEntry e = program_entry();
      e.device = "/dev/port" + std::to_string(p);
      for (int t = 0; t < transfers; ++t)
        EXPECT_TRUE(journal_record(e, std::vector<uint8_t>(radio_image_size, static_cast<uint8_t>(p))).ok());
    });
  }
  for (std::thread& t : threads) t.join();
  std::vector<JournalListing> entries;
  ASSERT_EQ(journal_entries(entries), 0);
  ASSERT_EQ(entries.size(), static_cast<std::size_t>(ports * transfers));
  std::set<std::string> images;
  for (const JournalListing& e : entries) {
    // Time, kind, outcome, device, file, passes and two timings make eight fields. Lines mixed
    // together by two threads would give another count, and it has to be right before fields[3] is
    // read.
    ASSERT_EQ(e.fields.size(), 8u) << journal_listing_text(e);
    const char port = e.fields[3].back();
    // Ties the line to its image: the last digit of the device is also the byte its image was
    // filled with, so "/dev/port3" must lead to 17424 bytes of value 3.
    EXPECT_EQ(contents(e.image), std::string(radio_image_size, static_cast<char>(port - '0')));
    images.insert(e.image);
  }
  // Entries written within the same second must still have image names of their own; a shared name
  // would make the set smaller than the 90 entries.
  EXPECT_EQ(images.size(), entries.size());
}

}  // namespace
}  // namespace qm590
