/*
 * Checks the transfer journal, from the text of a single line to the folder with its log and
 * images on disk. The line cases call journal_line alone, with a fixed time and image name; the
 * others use a StateHome fixture, where journal_record writes and journal_entries reads back. The
 * layout they rely on is one log line per transfer and, when bytes went over the line, one image
 * file beside the log. Failing writes, a damaged log and several threads recording at once are
 * covered too.
 */
#include "wriread/journal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_files.h"
#include "support/state_home.h"
#include "wriread/radio_image.h"

namespace qm590 {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A failed stat is reported but not fatal, because ASSERT macros cannot be used in a function that
// returns a value. The zeroed struct then gives mode 0, which matches none of the expected modes.
unsigned mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 0777;
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The entry the tests start from: seven whole passes, 7 * 17424 = 121968 bytes. The outcome keeps
// its default, which the cases expect to print as completed. The times print with three decimals,
// so 5.4925 ms gives 5.493.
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
  auto with = [](auto change) {
    JournalEntry e = program_entry();
    change(e);
    return e;
  };
  // For a program transfer the byte count is split by 17424 and then by 36: 40 bytes are 0 passes,
  // 1 block and 4 bytes, and zero parts after the passes are left out. Read and verify print the
  // plain byte count, and no timing although the entry still holds times.
  const Case cases[] = {
      {"seven passes", program_entry(),
       "program\tcompleted\t/dev/pts/7\tFLEET.DAT\t7 passes sent\tmean byte period 5.493 ms\t"
       "largest lateness 0.120 ms\tA.img"},
      {"stopped in pass 3", with([](JournalEntry& e) {
         e.outcome = JournalOutcome::stopped;
         e.bytes = 2 * radio_image_size + 17 * frame_size;
       }),
       "program\tstopped by the operator\t/dev/pts/7\tFLEET.DAT\t2 passes and 17 blocks sent\t"
       "mean byte period 5.493 ms\tlargest lateness 0.120 ms\tA.img"},
      {"a line that failed inside a block", with([](JournalEntry& e) {
         e.outcome = JournalOutcome::failed;
         e.reason = "/dev/pts/7: input/output error";
         e.bytes = 40;
       }),
       "program\tfailed: /dev/pts/7: input/output error\t/dev/pts/7\tFLEET.DAT\t0 passes and 1 block and "
       "4 bytes sent\tmean byte period 5.493 ms\tlargest lateness 0.120 ms\tA.img"},
      {"nothing sent has no timing", with([](JournalEntry& e) {
         e.outcome = JournalOutcome::failed;
         e.reason = "/dev/pts/7: permission denied";
         e.bytes = 0;
       }),
       "program\tfailed: /dev/pts/7: permission denied\t/dev/pts/7\tFLEET.DAT\t0 passes sent\tA.img"},
      {"a fleet radio's own ANI code comes before the image", with([](JournalEntry& e) { e.ani_code = "12*0007"; }),
       "program\tcompleted\t/dev/pts/7\tFLEET.DAT\t7 passes sent\tmean byte period 5.493 ms\t"
       "largest lateness 0.120 ms\tANI code 12*0007\tA.img"},
      {"a read has no data file before it is saved", with([](JournalEntry& e) {
         e.what = JournalWhat::read;
         e.data_file.clear();
         e.bytes = radio_image_size;
       }),
       "read\tcompleted\t/dev/pts/7\t-\t17424 bytes received\tA.img"},
      {"tabs and line breaks stay out of the fields", with([](JournalEntry& e) {
         e.what = JournalWhat::verify;
         e.outcome = JournalOutcome::failed;
         e.reason = "two\nlines";
         e.data_file = "A\tB.DAT";
         e.bytes = 1;
       }),
       "verify\tfailed: two?lines\t/dev/pts/7\tA?B.DAT\t1 byte received\tA.img"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(journal_line(c.entry, "T", "A.img"), "T\t" + c.line + "\n") << c.what;
}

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
  ASSERT_FALSE(entries[0].image.empty());
  EXPECT_EQ(fs::path(entries[0].image).parent_path(), home.journal());
  EXPECT_EQ(mode_of(entries[0].image), 0600u);
  EXPECT_EQ(contents(entries[0].image), std::string(image.begin(), image.end()));
  // The listing joins the fields with two spaces in place of the tabs and leaves out the image
  // name, which is why the text ends with the lateness.
  EXPECT_TRUE(journal_listing_text(entries[0]).ends_with(
      "  program  completed  /dev/pts/7  FLEET.DAT  7 passes sent  mean byte period 5.493 ms  largest lateness 0.120 ms"))
      << journal_listing_text(entries[0]);
}

// The log grows at its end, so the second record has to come back as entries[0]. The first image
// has only 36 bytes although its entry counts seven passes: the record is taken without comparing
// the two.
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
  EXPECT_TRUE(entries[0].image.empty());
  EXPECT_EQ(entries[1].fields[3], "/dev/first");
  EXPECT_FALSE(entries[1].image.empty());
  EXPECT_EQ(std::distance(fs::directory_iterator(home.journal()), fs::directory_iterator()), 2)
      << "the log and one image";
}

TEST_F(Journal, NoLogYetListsNothing) {
  // Starts with one entry, so the check below also shows that the list is cleared and not just
  // left alone.
  std::vector<JournalListing> entries{JournalListing{}};
  EXPECT_EQ(journal_entries(entries), 0);
  EXPECT_TRUE(entries.empty());
}

TEST_F(Journal, AnImageNameFromTheLogNeverLeadsOutOfTheFolder) {
  fs::create_directories(home.journal());
  // The listing runs in reverse order: the unfinished last line comes first, as a single field,
  // and the line with the path comes last, with no image. The good name gets its full path even
  // though no such file was made, so the path comes from the name alone.
  std::ofstream(home.journal() / "journal.log")
      << "T\tread\tcompleted\tD\t-\t1 byte received\t../../secret\n"
      << "T\tread\tcompleted\tD\t-\t1 byte received\tgood.img\n"
      << "a line cut short";
  std::vector<JournalListing> entries;
  ASSERT_EQ(journal_entries(entries), 0);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_TRUE(entries[0].image.empty());
  EXPECT_EQ(entries[0].fields, std::vector<std::string>{"a line cut short"});
  EXPECT_EQ(entries[1].image, (home.journal() / "good.img").string());
  EXPECT_TRUE(entries[2].image.empty());
}

TEST_F(Journal, AFolderThatCannotBeWrittenIsNamed) {
  // The state home is a file: no folder can be made in it.
  const fs::path file = home.path() / "file";
  std::ofstream(file) << "x";
  ::setenv("XDG_STATE_HOME", file.c_str(), 1);
  const JournalResult result = journal_record(program_entry(), std::vector<uint8_t>(10, 0));
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.error, ENOTDIR);
  // The path named is the whole journal folder, although it is already its parent that cannot be
  // made under the plain file.
  EXPECT_EQ(result.path, file.string() + "/qm590/journal");
}

TEST_F(Journal, AnImageThatCannotBeWrittenStillLeavesTheLine) {
  platform::inject_write_fault(platform::DiskError::disk_full, 100);
  const JournalResult result = journal_record(program_entry(), std::vector<uint8_t>(radio_image_size, 0));
  // Cleared before the checks: a failing ASSERT returns from the test and would leave the fault
  // set for the next one.
  platform::clear_write_fault();
  EXPECT_EQ(result.error, ENOSPC);
  EXPECT_TRUE(result.path.ends_with("-program.img")) << result.path;
  const std::vector<std::string> lines = home.journal_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].ends_with("\t-")) << lines[0];
  // Nothing half written is left beside the log.
  EXPECT_EQ(std::distance(fs::directory_iterator(home.journal()), fs::directory_iterator()), 1);
}

TEST_F(Journal, StateHomeFallsBackToHome) {
  const char* home_before = std::getenv("HOME");
  // Copied because the pointer from getenv may not outlive the setenv below.
  const std::string saved = home_before ? home_before : "";
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("XDG_STATE_HOME", "relative/state", 1);  // not absolute: not taken
  EXPECT_EQ(journal_folder(), (home.path() / ".local/state/qm590/journal").string());
  ::unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(journal_folder(), (home.path() / ".local/state/qm590/journal").string());
  ::setenv("HOME", saved.c_str(), 1);
}

// Six threads with 15 records each give 90 entries. Every thread fills its images with its own
// port number, so an image under the wrong line, or mixed from two threads, shows in the
// comparison.
TEST_F(Journal, PortsAtTheSameTimeKeepWholeLinesAndImagesOfTheirOwn) {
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
    ASSERT_EQ(e.fields.size(), 8u) << journal_listing_text(e);
    // The last character of the device is the port's digit, so /dev/port3 must have an image full
    // of the byte 3. This holds for fewer than ten ports.
    const char port = e.fields[3].back();
    EXPECT_EQ(contents(e.image), std::string(radio_image_size, static_cast<char>(port - '0')));
    images.insert(e.image);
  }
  // A set keeps each name once, so equal sizes mean that no two records shared an image file.
  EXPECT_EQ(images.size(), entries.size());
}

}  // namespace
}  // namespace qm590
