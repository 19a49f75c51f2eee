#include "platform/dos_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace qm590::platform {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> leftover_temporaries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name[0] == '.') names.push_back(name);
  }
  return names;
}

TEST(DiskErrorFromErrno, MapsEachConditionTheOperatorIsTold) {
  const std::pair<int, DiskError> cases[] = {
      {ENOSPC, DiskError::disk_full},       {EDQUOT, DiskError::disk_full},
      {EROFS, DiskError::write_protected},  {EACCES, DiskError::write_protected},
      {EPERM, DiskError::write_protected},  {EIO, DiskError::not_ready},
      {ENOENT, DiskError::not_ready},       {ENOTDIR, DiskError::not_ready},
      {EINVAL, DiskError::other},           {EEXIST, DiskError::other},
  };
  for (auto [error_number, expected] : cases)
    EXPECT_EQ(disk_error_from_errno(error_number), expected) << error_number;
}

TEST(DosNameMatches, WildcardsInNameAndExtensionWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"*.DAT", "radio1.dat", true},
      {"*.dat", "RADIO1.DAT", true},
      {"*.DAT", "RADIO.DATA", false},   // the extension must match whole
      {"*.DAT", "DAT", false},          // no extension at all
      {"*.DAT", "OLD.DAT.BAK", false},  // the extension is after the last dot
      {"*.DAT", "A.B.DAT", true},
      {"DISPLAY.CFG", "display.cfg", true},
      {"DISPLAY.CFG", "display.cfg2", false},
      {"?.DAT", "AB.DAT", false},
      {"?B.DAT", "AB.DAT", true},
      {"*", "README", true},
      {"*", "README.TXT", false},
      {"*.*", "README", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(dos_name_matches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(DosFind, ReportsMatchingFilesInCapitalsInDirectoryOrder) {
  testing::TempDir dir;
  dir.write("b.dat", "x");
  dir.write("A.DAT", "x");
  dir.write("Mixed.Dat", "x");
  dir.write("notes.txt", "x");
  dir.write(".hidden.dat", "x");
  fs::create_directory(dir.path() / "folder.dat");  // not a file
  dir.enter();

  DiskError error = DiskError::other;
  std::vector<std::string> found = dos_find("*.DAT", &error);
  EXPECT_EQ(error, DiskError::none);

  std::vector<std::string> in_directory_order;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    std::string name = entry.path().filename().string();
    if (name == "b.dat") in_directory_order.push_back("B.DAT");
    if (name == "A.DAT") in_directory_order.push_back("A.DAT");
    if (name == "Mixed.Dat") in_directory_order.push_back("MIXED.DAT");
  }
  EXPECT_EQ(found, in_directory_order);
  EXPECT_TRUE(dos_find("DISPLAY.CFG").empty());
}

TEST(DosFind, AnUnreadableDirectoryIsNotReady) {
  testing::TempDir dir;
  dir.enter();
  fs::create_directory(dir.path() / "gone");
  fs::current_path(dir.path() / "gone");
  fs::remove(dir.path() / "gone");
  DiskError error = DiskError::none;
  EXPECT_TRUE(dos_find("*.DAT", &error).empty());
  EXPECT_EQ(error, DiskError::not_ready);
  fs::current_path(dir.path());
}

TEST(DosResolve, FindsTheNameOnDiskInAnyCase) {
  testing::TempDir dir;
  dir.write("radio.dat", "x");
  dir.write("EXACT.DAT", "x");
  dir.write("exact.dat", "x");
  dir.enter();
  EXPECT_EQ(dos_resolve("RADIO.DAT"), "radio.dat");
  EXPECT_EQ(dos_resolve("exact.dat"), "exact.dat");  // an exact match wins
  EXPECT_EQ(dos_resolve("EXACT.DAT"), "EXACT.DAT");
  EXPECT_EQ(dos_resolve("MISSING.DAT"), "");
  EXPECT_EQ(dos_resolve("../radio.dat"), "");  // names never carry a path
}

TEST(DosReadFile, ReadsAtMostTheLimit) {
  testing::TempDir dir;
  dir.write("big.dat", std::string(10000, 'x'));
  dir.enter();
  std::string bytes;
  EXPECT_EQ(dos_read_file("BIG.DAT", bytes, 5000), DiskError::none);
  EXPECT_EQ(bytes.size(), 5000u);
  EXPECT_EQ(dos_read_file("BIG.DAT", bytes, 20000), DiskError::none);
  EXPECT_EQ(bytes.size(), 10000u);
}

TEST(DosDelete, RemovesTheFileInAnyCase) {
  testing::TempDir dir;
  dir.write("radio.dat", "x");
  dir.enter();
  EXPECT_EQ(dos_delete("RADIO.DAT"), DiskError::none);
  EXPECT_FALSE(fs::exists(dir.path() / "radio.dat"));
  EXPECT_NE(dos_delete("RADIO.DAT"), DiskError::none);
}

class ReplacementFileTest : public ::testing::Test {
 protected:
  void SetUp() override { dir.enter(); }
  void TearDown() override { clear_write_fault(); }
  testing::TempDir dir;
};

TEST_F(ReplacementFileTest, ReplacesTheOldFileAndKeepsItsMode) {
  dir.write("DISPLAY.CFG", "old contents");
  ::chmod((dir.path() / "DISPLAY.CFG").c_str(), 0640);
  ReplacementFile file;
  ASSERT_EQ(file.open("display.cfg"), DiskError::none);
  EXPECT_EQ(file.write("-1 \r\n"), DiskError::none);
  EXPECT_EQ(dir.read("DISPLAY.CFG"), "old contents");  // untouched until the commit
  EXPECT_EQ(file.write(" 1 \r\n"), DiskError::none);
  ASSERT_EQ(file.commit(), DiskError::none);

  EXPECT_EQ(dir.read("DISPLAY.CFG"), "-1 \r\n 1 \r\n");
  EXPECT_FALSE(fs::exists(dir.path() / "display.cfg"));  // the file of the other case was replaced
  EXPECT_EQ(fs::status(dir.path() / "DISPLAY.CFG").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_TRUE(leftover_temporaries(dir.path()).empty());
}

TEST_F(ReplacementFileTest, CreatesANewFileUnderTheNameGiven) {
  ReplacementFile file;
  ASSERT_EQ(file.open("new.dat"), DiskError::none);
  EXPECT_EQ(file.write("QM590\r\n"), DiskError::none);
  ASSERT_EQ(file.commit(), DiskError::none);
  EXPECT_EQ(dir.read("new.dat"), "QM590\r\n");
}

TEST_F(ReplacementFileTest, APathIsTakenAsGivenWithTheTemporaryBesideIt) {
  fs::create_directory(dir.path() / "out");
  dir.write("out/RADIO.DAT", "old");
  dir.write("radio.dat", "in the current directory");
  ReplacementFile file;
  ASSERT_EQ(file.open("out/radio.dat"), DiskError::none);  // no case-blind match through a path
  EXPECT_EQ(leftover_temporaries(dir.path() / "out").size(), 1u);
  EXPECT_EQ(file.write("QM590\r\n"), DiskError::none);
  ASSERT_EQ(file.commit(), DiskError::none);
  EXPECT_EQ(dir.read("out/radio.dat"), "QM590\r\n");
  EXPECT_EQ(dir.read("out/RADIO.DAT"), "old");
  EXPECT_EQ(dir.read("radio.dat"), "in the current directory");
  EXPECT_TRUE(leftover_temporaries(dir.path() / "out").empty());
  EXPECT_EQ(file.open("out/"), DiskError::other);
}

TEST_F(ReplacementFileTest, AFailureKeepsTheOldFileAndRemovesTheTemporary) {
  struct Case {
    const char* what;
    DiskError error;
    std::size_t after_bytes;
    bool fails_on_second_write;  // else on the commit
  };
  const Case cases[] = {
      {"full in the middle of a line", DiskError::disk_full, 7, true},
      {"write-protected at the first byte of line 2", DiskError::write_protected, 5, true},
      {"not ready when syncing", DiskError::not_ready, 10, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("DISPLAY.CFG", "old contents");
    ReplacementFile file;
    ASSERT_EQ(file.open("DISPLAY.CFG"), DiskError::none);
    inject_write_fault(c.error, c.after_bytes);
    EXPECT_EQ(file.write("-1 \r\n"), DiskError::none);
    if (c.fails_on_second_write) {
      EXPECT_EQ(file.write(" 1 \r\n"), c.error);
      EXPECT_FALSE(file.is_open());
      EXPECT_NE(file.commit(), DiskError::none);
    } else {
      EXPECT_EQ(file.write(" 1 \r\n"), DiskError::none);
      EXPECT_EQ(file.commit(), c.error);
    }
    EXPECT_EQ(dir.read("DISPLAY.CFG"), "old contents");
    EXPECT_TRUE(leftover_temporaries(dir.path()).empty());
  }
}

TEST_F(ReplacementFileTest, AFaultAppliesOnce) {
  inject_write_fault(DiskError::disk_full, 0);
  {
    ReplacementFile first;
    ASSERT_EQ(first.open("A.DAT"), DiskError::none);
    EXPECT_EQ(first.write("x"), DiskError::disk_full);
  }
  ReplacementFile second;
  ASSERT_EQ(second.open("A.DAT"), DiskError::none);
  EXPECT_EQ(second.write("x"), DiskError::none);
  EXPECT_EQ(second.commit(), DiskError::none);
  EXPECT_EQ(dir.read("A.DAT"), "x");
}

TEST_F(ReplacementFileTest, AbandoningOrDroppingLeavesTheOldFile) {
  dir.write("A.DAT", "old");
  {
    ReplacementFile file;
    ASSERT_EQ(file.open("A.DAT"), DiskError::none);
    EXPECT_EQ(file.write("new"), DiskError::none);
    file.abandon();
    EXPECT_EQ(file.commit(), DiskError::other);
  }
  {
    ReplacementFile file;
    ASSERT_EQ(file.open("A.DAT"), DiskError::none);
    EXPECT_EQ(file.write("new"), DiskError::none);
  }  // destroyed without a commit
  EXPECT_EQ(dir.read("A.DAT"), "old");
  EXPECT_TRUE(leftover_temporaries(dir.path()).empty());
}

TEST_F(ReplacementFileTest, APathReplacesTheFileInItsOwnDirectory) {
  fs::create_directory(dir.path() / "out");
  const fs::path target = dir.path() / "out" / "image.bin";
  dir.write("out/image.bin", "old");
  dir.write("out/IMAGE.BIN", "other case");  // a path is taken as given
  ReplacementFile file;
  ASSERT_EQ(file.open_path(target.string()), DiskError::none);
  EXPECT_EQ(file.write("new"), DiskError::none);
  EXPECT_TRUE(leftover_temporaries(dir.path()).empty());  // the temporary lies beside the target
  EXPECT_FALSE(leftover_temporaries(dir.path() / "out").empty());
  ASSERT_EQ(file.commit(), DiskError::none);
  EXPECT_EQ(dir.read("out/image.bin"), "new");
  EXPECT_EQ(dir.read("out/IMAGE.BIN"), "other case");
  EXPECT_TRUE(leftover_temporaries(dir.path() / "out").empty());

  // A failure keeps the old file and tells the errno.
  ASSERT_EQ(file.open_path(target.string()), DiskError::none);
  inject_write_fault(DiskError::disk_full, 1);
  EXPECT_EQ(file.write("newer"), DiskError::disk_full);
  EXPECT_EQ(file.error_number(), ENOSPC);
  EXPECT_EQ(dir.read("out/image.bin"), "new");
  EXPECT_TRUE(leftover_temporaries(dir.path() / "out").empty());

  EXPECT_EQ(file.open_path((dir.path() / "none" / "image.bin").string()), DiskError::not_ready);
  EXPECT_EQ(file.error_number(), ENOENT);
  EXPECT_NE(file.open_path((dir.path() / "out").string() + "/"), DiskError::none);
  EXPECT_EQ(file.error_number(), EISDIR);
  EXPECT_FALSE(file.is_open());
}

TEST_F(ReplacementFileTest, AMissingDirectoryIsNotReady) {
  fs::create_directory(dir.path() / "gone");
  fs::current_path(dir.path() / "gone");
  fs::remove(dir.path() / "gone");
  ReplacementFile file;
  EXPECT_EQ(file.open("DISPLAY.CFG"), DiskError::not_ready);
  EXPECT_FALSE(file.is_open());
  fs::current_path(dir.path());
}

}  // namespace
}  // namespace qm590::platform
