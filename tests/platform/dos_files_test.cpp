/*
 * Runs the DOS-style file layer against real temporary directories: case-blind lookup, bounded
 * reads, and replacement of a file through a hidden temporary that takes its place at the commit.
 * The replacement tests follow one path, open, write, commit, and break it at different points by
 * injected faults, abandonment, odd file types or signals. After each break they look for two
 * things: the old contents still in place and no temporary left. The last test covers temporaries
 * that an earlier run could not remove itself.
 */
#include "platform/dos_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "platform/batch_io.h"
#include "platform/ncurses/ncurses_terminal.h"
#include "support/fifo_guard.h"
#include "support/temp_dir.h"

namespace qm590::platform {
namespace {

namespace fs = std::filesystem;

// Temporaries are recognised by their leading dot, so a test that uses this must not leave other
// hidden files in the directory. Sub-directories are not searched; temporaries_below does that.
std::vector<std::string> leftover_temporaries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name[0] == '.') names.push_back(name);
  }
  return names;
}

TEST(DiskErrorFromErrno, MapsEachConditionTheOperatorIsTold) {
  // Quota exhaustion is reported as a full disk, and missing permission as write protection. A
  // missing name or path component counts as not ready, like an I/O error. The last two rows show
  // errors without a condition of their own falling to other.
  const std::pair<int, DiskError> cases[] = {
      {ENOSPC, DiskError::disk_full},      {EDQUOT, DiskError::disk_full},
      {EROFS, DiskError::write_protected}, {EACCES, DiskError::write_protected},
      {EPERM, DiskError::write_protected}, {EIO, DiskError::not_ready},
      {ENOENT, DiskError::not_ready},      {ENOTDIR, DiskError::not_ready},
      {EINVAL, DiskError::other},          {EEXIST, DiskError::other},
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
  // The pattern and the name are each split at the last dot, and the two parts are matched
  // separately. "A.B.DAT" therefore has the extension DAT and matches "*.DAT", while "OLD.DAT.BAK"
  // has BAK and does not. A lone "*" asks for a name without an extension, but "*.*" accepts
  // "README" too.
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
  // Fits the pattern apart from its leading dot, and must be left out as hidden, so a temporary
  // cannot turn up in a file list.
  dir.write(".hidden.dat", "x");
  fs::create_directory(dir.path() / "folder.dat");  // not a file
  dir.enter();

  // Starts as an error so that the check below proves the call set it to none.
  DiskError error = DiskError::other;
  std::vector<std::string> found = dos_find("*.DAT", &error);
  EXPECT_EQ(error, DiskError::none);

  // Directory order depends on the file system, so the expected list is built by walking the same
  // unchanged directory again instead of being written out.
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
  // Removing the directory the process stands in makes "." unreadable without needing special
  // permissions, so this works for root as well.
  fs::current_path(dir.path() / "gone");
  fs::remove(dir.path() / "gone");
  DiskError error = DiskError::none;
  EXPECT_TRUE(dos_find("*.DAT", &error).empty());
  EXPECT_EQ(error, DiskError::not_ready);
  // The process must stand in an existing directory again before later code uses relative names.
  fs::current_path(dir.path());
}

TEST(DosResolve, FindsTheNameOnDiskInAnyCase) {
  testing::TempDir dir;
  dir.write("radio.dat", "x");
  // Two names that differ only in case sit side by side, so a case-blind match alone would be
  // ambiguous; the exact spelling decides between them.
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

TEST(DosReadFile, ReadsInChunksWithoutTakingTheLimitBeforehand) {
  testing::TempDir dir;
  std::string big;
  for (int i = 0; i < 100000; ++i) big += static_cast<char>('a' + i % 26);
  dir.write("big.dat", big);
  dir.write("small.dat", "QM590\r\n");
  dir.enter();
  std::string bytes;
  // A limit that is no round number makes the cut fall inside a chunk, where a reader that stops
  // only at chunk ends would return too much.
  EXPECT_EQ(read_file("big.dat", bytes, 70001), DiskError::none);
  EXPECT_EQ(bytes, big.substr(0, 70001));  // several chunks, cut at the limit
  const std::size_t limit = 16u << 20;
  EXPECT_EQ(read_file("small.dat", bytes, limit), DiskError::none);
  EXPECT_EQ(bytes, "QM590\r\n");
  // The limit is 16 MiB and the file 7 bytes. A capacity under 1 MiB shows that the string grew
  // with the data and was not sized from the limit.
  EXPECT_LT(bytes.capacity(), std::size_t{1} << 20);  // no buffer the size of the limit
}

TEST(DosDelete, RemovesTheFileInAnyCase) {
  testing::TempDir dir;
  dir.write("radio.dat", "x");
  dir.enter();
  EXPECT_EQ(dos_delete("RADIO.DAT"), DiskError::none);
  EXPECT_FALSE(fs::exists(dir.path() / "radio.dat"));
  // The second delete finds nothing, which has to be reported and not taken as success.
  EXPECT_NE(dos_delete("RADIO.DAT"), DiskError::none);
}

class ReplacementFileTest : public ::testing::Test {
 protected:
  void SetUp() override { dir.enter(); }
  // An injected fault is held outside the ReplacementFile object, so one that a test left unused
  // would strike the next test's write.
  void TearDown() override { clear_write_fault(); }
  testing::TempDir dir;
};

TEST_F(ReplacementFileTest, ReplacesTheOldFileAndKeepsItsMode) {
  dir.write("DISPLAY.CFG", "old contents");
  ::chmod((dir.path() / "DISPLAY.CFG").c_str(), 0640);
  ReplacementFile file;
  // The lower-case name finds DISPLAY.CFG on disk, and the commit writes under that existing
  // spelling, with mode 0640 carried over from the old file.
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
  // The path ends in a slash and so names no file to replace.
  EXPECT_EQ(file.open("out/"), DiskError::other);
}

TEST_F(ReplacementFileTest, AFailureKeepsTheOldFileAndRemovesTheTemporary) {
  struct Case {
    const char* what;
    DiskError error;
    std::size_t after_bytes;
    bool fails_on_second_write;  // else on the commit
  };
  // Each of the two writes is 5 bytes. A fault after 7 bytes strikes 2 bytes into the second
  // write, and one after 5 strikes at its first byte. A fault after 10 lets both writes through,
  // so the error appears in the commit.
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
      // A failed write closes the file at once and drops the temporary, so the commit that follows
      // must fail as well and cannot put half a file in place.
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
  // Set before the open with a count of 0: the open still succeeds, and the first byte written
  // meets the fault. That uses the fault up, so the second file is written normally.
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
    // After abandon there is nothing to commit, and the call must say so instead of reporting a
    // save that did not happen.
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
  // open would match names without regard to case, but open_path must leave this neighbour
  // untouched.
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
  // One byte of "newer" is let through before the fault, so a partly written temporary exists and
  // has to be removed.
  inject_write_fault(DiskError::disk_full, 1);
  EXPECT_EQ(file.write("newer"), DiskError::disk_full);
  EXPECT_EQ(file.error_number(), ENOSPC);
  EXPECT_EQ(dir.read("out/image.bin"), "new");
  EXPECT_TRUE(leftover_temporaries(dir.path() / "out").empty());

  // The directory is missing, so no temporary can be created beside the target; the errno tells
  // this apart from the path below, which ends in a slash and is refused as a directory.
  EXPECT_EQ(file.open_path((dir.path() / "none" / "image.bin").string()), DiskError::not_ready);
  EXPECT_EQ(file.error_number(), ENOENT);
  EXPECT_NE(file.open_path((dir.path() / "out").string() + "/"), DiskError::none);
  EXPECT_EQ(file.error_number(), EISDIR);
  EXPECT_FALSE(file.is_open());
}

TEST_F(ReplacementFileTest, AMissingDirectoryIsNotReady) {
  fs::create_directory(dir.path() / "gone");
  // With the current directory removed, a plain name has no place for its temporary, and the open
  // must fail before any write.
  fs::current_path(dir.path() / "gone");
  fs::remove(dir.path() / "gone");
  ReplacementFile file;
  EXPECT_EQ(file.open("DISPLAY.CFG"), DiskError::not_ready);
  EXPECT_FALSE(file.is_open());
  fs::current_path(dir.path());
}

// Every hidden entry of a directory and of its sub-directories: what a
// replacement would leave behind.
std::vector<std::string> temporaries_below(const fs::path& dir) {
  std::vector<std::string> names;
  // The iterator does not follow links to directories by default, so the walk stays inside the
  // tree given.
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.path().filename().string()[0] == '.') names.push_back(entry.path().string());
  return names;
}

TEST_F(ReplacementFileTest, ALinkStaysAndTheFileItNamesIsReplacedInItsOwnDirectory) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> links;  // link, its target as written
    const char* opened;
    bool as_path;
  };
  // Whatever the route, each case ends at shared/fleet.dat. In the third, "../shared/fleet.dat" is
  // resolved from out, the directory that holds the link; from the current directory it would
  // point outside the test's tree.
  const Case cases[] = {
      {"a link beside the data files", {{"OLD.DAT", "shared/fleet.dat"}}, "old.dat", false},
      {"a chain of links", {{"A.DAT", "B.DAT"}, {"B.DAT", "shared/fleet.dat"}}, "A.DAT", false},
      {"a relative target is relative to the link's directory",
       {{"out/link.dat", "../shared/fleet.dat"}},
       "out/link.dat",
       true},
      {"a link given as a DOS name with a path", {{"out/link.dat", "../shared/fleet.dat"}}, "out/link.dat", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir.path() / "shared");
    fs::remove_all(dir.path() / "out");
    fs::create_directory(dir.path() / "shared");
    fs::create_directory(dir.path() / "out");
    dir.write("shared/fleet.dat", "old");
    ::chmod((dir.path() / "shared/fleet.dat").c_str(), 0640);
    for (const auto& [link, target] : c.links) {
      // Removes the link itself if one is there, not the file it points to; creating a link fails
      // where the name already exists.
      fs::remove(dir.path() / link);
      fs::create_symlink(target, dir.path() / link);
    }
    ReplacementFile file;
    ASSERT_EQ(c.as_path ? file.open_path(c.opened) : file.open(c.opened), DiskError::none);
    EXPECT_EQ(leftover_temporaries(dir.path() / "shared").size(), 1u);  // beside the file replaced
    EXPECT_EQ(file.write("new"), DiskError::none);
    ASSERT_EQ(file.commit(), DiskError::none);

    EXPECT_EQ(dir.read("shared/fleet.dat"), "new");
    // The mode comes from the file at the end of the links. A link's own mode bits would say
    // nothing about who may read the data.
    EXPECT_EQ(fs::status(dir.path() / "shared/fleet.dat").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    for (const auto& [link, target] : c.links) {
      // Renaming the temporary over the link would have turned it into a regular file and left
      // shared/fleet.dat with the old contents.
      EXPECT_TRUE(fs::is_symlink(dir.path() / link)) << link;
      EXPECT_EQ(fs::read_symlink(dir.path() / link), target) << link;
    }
    EXPECT_TRUE(temporaries_below(dir.path()).empty());
  }
}

// A name of 248 to 255 bytes is a name like any other: the temporary beside
// it keeps within the length of a file name, and the extension.
TEST_F(ReplacementFileTest, TheLongestNamesAreWritten) {
  // A temporary is named with a dot, the name, another dot and six characters, which is 8 bytes
  // more than the name. A name of 247 bytes gives exactly 255, the usual limit for a file name;
  // from 248 on the stem has to be shortened in the temporary.
  for (std::size_t length : {247u, 248u, 251u, 255u}) {
    const std::string name = std::string(length - 4, 'r') + ".DAT";
    ReplacementFile file;
    ASSERT_EQ(file.open(name), DiskError::none) << length;
    const std::vector<std::string> temporaries = leftover_temporaries(dir.path());
    ASSERT_EQ(temporaries.size(), 1u) << length;
    EXPECT_LE(temporaries[0].size(), 255u) << length;
    // The extension and the six-character suffix survive the shortening, which is the form that
    // remove_stale_temporaries goes by when it looks for leftovers.
    EXPECT_TRUE(temporaries[0].ends_with(".DAT." + temporaries[0].substr(temporaries[0].size() - 6))) << length;
    EXPECT_EQ(file.write("QM590\r\n"), DiskError::none);
    ASSERT_EQ(file.commit(), DiskError::none) << length;
    EXPECT_EQ(dir.read(name), "QM590\r\n") << length;
    EXPECT_TRUE(leftover_temporaries(dir.path()).empty()) << length;
  }
}

// In a sticky folder that others may write, a link is followed only where
// the kernel's protected_symlinks would follow it: the user's own link or
// the folder owner's. Elsewhere anyone's link is followed.
TEST_F(ReplacementFileTest, ALinkInAStickyFolderIsFollowedOnlyAsTheKernelWould) {
  if (::geteuid() != 0) GTEST_SKIP() << "links of other owners need root";
  // Plain numbers are enough here, since chown does not ask for accounts with these ids.
  constexpr uid_t folder_owner = 4242, stranger = 4343;
  struct Case {
    const char* what;
    mode_t folder_mode;
    uid_t link_owner;
    bool followed;
  };
  // 01777 is sticky and writable by all, where the owner of the link matters. Taking away either
  // property, with 0777 or 01755, lets the stranger's link be followed.
  const Case cases[] = {
      {"a stranger's link in a sticky folder all may write", 01777, stranger, false},
      {"the folder owner's link there", 01777, folder_owner, true},
      {"the user's own link there", 01777, ::geteuid(), true},
      {"a stranger's link in a folder all may write, not sticky", 0777, stranger, true},
      {"a stranger's link in a sticky folder only its owner writes", 01755, stranger, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir.path() / "shared");
    fs::remove_all(dir.path() / "tmp");
    fs::create_directory(dir.path() / "shared");
    fs::create_directory(dir.path() / "tmp");
    dir.write("shared/fleet.dat", "old");
    const fs::path folder = dir.path() / "tmp";
    ASSERT_EQ(::chown(folder.c_str(), folder_owner, 0), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folder_mode), 0);
    fs::create_symlink(dir.path() / "shared/fleet.dat", folder / "RADIO.DAT");
    // lchown changes the owner of the link; chown would follow it and change shared/fleet.dat
    // instead.
    ASSERT_EQ(::lchown((folder / "RADIO.DAT").c_str(), c.link_owner, 0), 0);
    ReplacementFile file;
    const DiskError opened = file.open_path((folder / "RADIO.DAT").string());
    if (!c.followed) {
      EXPECT_NE(opened, DiskError::none);
      // The refusal comes at the open with the kernel's own errno for this case, before a
      // temporary is made in either directory.
      EXPECT_EQ(file.error_number(), EACCES);
      EXPECT_TRUE(temporaries_below(dir.path()).empty());
      EXPECT_EQ(dir.read("shared/fleet.dat"), "old");
      continue;
    }
    ASSERT_EQ(opened, DiskError::none);
    EXPECT_EQ(file.write("new"), DiskError::none);
    ASSERT_EQ(file.commit(), DiskError::none);
    EXPECT_EQ(dir.read("shared/fleet.dat"), "new");
  }
  // A chain: the user's link in the tree, on to a stranger's in the sticky folder.
  fs::remove(dir.path() / "tmp/RADIO.DAT");
  // The last case left the folder at 01755, where a stranger's link is followed, so the mode has
  // to be put back first.
  ASSERT_EQ(::chmod((dir.path() / "tmp").c_str(), 01777), 0);
  fs::create_symlink(dir.path() / "shared/fleet.dat", dir.path() / "tmp/RADIO.DAT");
  ASSERT_EQ(::lchown((dir.path() / "tmp/RADIO.DAT").c_str(), stranger, 0), 0);
  fs::create_symlink("tmp/RADIO.DAT", dir.path() / "OUT.DAT");
  ReplacementFile file;
  // The first link alone would be accepted. The refusal shows that the rule is applied again at
  // the next link of the chain.
  EXPECT_NE(file.open_path((dir.path() / "OUT.DAT").string()), DiskError::none);
  EXPECT_EQ(file.error_number(), EACCES);
}

// Whatever stands at the name, a read or a replacement answers at once and
// never waits for a writer; a replacement is refused before any temporary
// exists, and nothing at the name changes.
TEST_F(ReplacementFileTest, WhatIsNotARegularFileIsNeitherReadNorReplaced) {
  testing::FifoGuard fifo(dir.path() / "PIPE.DAT");
  ASSERT_TRUE(fifo.made());
  fs::create_symlink("PIPE.DAT", dir.path() / "TOPIPE.DAT");
  fs::create_symlink("/dev/null", dir.path() / "DEVICE.DAT");
  fs::create_symlink("shared/gone.dat", dir.path() / "BROKEN.DAT");
  fs::create_directory(dir.path() / "FOLDER.DAT");
  struct Case {
    const char* name;
    DiskError error;
    int error_number;
  };
  // An errno of 0 marks a refusal made from the kind of file found, with no failed system call to
  // report. A pipe or device is refused in the same way whether it stands at the name itself or
  // behind a link.
  const Case cases[] = {
      {"PIPE.DAT", DiskError::not_a_file, 0},   {"TOPIPE.DAT", DiskError::not_a_file, 0},  // a link to a pipe
      {"DEVICE.DAT", DiskError::not_a_file, 0}, {"BROKEN.DAT", DiskError::broken_link, ENOENT},
      {"FOLDER.DAT", DiskError::other, EISDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both variables start with values that no case expects, so the checks show that a failed read
    // empties the string and sets the error number.
    std::string bytes = "left over";
    int error_number = -1;
    EXPECT_EQ(read_file(c.name, bytes, 1000, &error_number), c.error);
    EXPECT_EQ(error_number, c.error_number);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(dos_read_file(c.name, bytes, 1000), c.error);  // the DOS name, as Load reads it
    EXPECT_EQ(dos_read_file(c.name, bytes, 0), c.error);     // as the existence test asks

    ReplacementFile file;
    EXPECT_EQ(file.open(c.name), c.error);
    EXPECT_EQ(file.error_number(), c.error_number);
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(file.open_path((dir.path() / c.name).string()), c.error);
  }
  EXPECT_EQ(fs::status(dir.path() / "PIPE.DAT").type(), fs::file_type::fifo);
  EXPECT_EQ(fs::read_symlink(dir.path() / "TOPIPE.DAT"), "PIPE.DAT");
  EXPECT_EQ(fs::read_symlink(dir.path() / "BROKEN.DAT"), "shared/gone.dat");
  // Opening through the broken link must not create the directory or the file that it names.
  EXPECT_FALSE(fs::exists(dir.path() / "shared"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "FOLDER.DAT"));
  EXPECT_TRUE(temporaries_below(dir.path()).empty());
  // Opening the pipe for reading would block until a writer came; the guard reports whether it had
  // to free such a reader.
  EXPECT_FALSE(fifo.released_a_reader());
}

// The signal path removes the temporaries being written and nothing else.
TEST_F(ReplacementFileTest, TheSignalPathRemovesTheTemporariesBeingWritten) {
  dir.write("OLD.DAT", "old");
  dir.write("display.cfg", "-1 \r\n 1 \r\n");
  // Two replacements are open at once and a third is already committed. The committed one must
  // have left the list of temporaries, or the removal could reach a name that is no longer its
  // own.
  ReplacementFile data, config, done;
  ASSERT_EQ(done.open("DONE.DAT"), DiskError::none);
  ASSERT_EQ(done.write("done"), DiskError::none);
  ASSERT_EQ(done.commit(), DiskError::none);
  ASSERT_EQ(data.open("OLD.DAT"), DiskError::none);
  ASSERT_EQ(data.write("new"), DiskError::none);
  ASSERT_EQ(config.open("display.cfg"), DiskError::none);
  EXPECT_EQ(leftover_temporaries(dir.path()).size(), 2u);
  // Called directly and not from a handler, so the effect on the directory can be checked in this
  // same process.
  remove_temporary_files();
  EXPECT_TRUE(leftover_temporaries(dir.path()).empty());
  EXPECT_EQ(dir.read("OLD.DAT"), "old");
  EXPECT_EQ(dir.read("display.cfg"), "-1 \r\n 1 \r\n");
  EXPECT_EQ(dir.read("DONE.DAT"), "done");
}

// A program ended by a signal in the middle of a save leaves the old file
// and no temporary, on the full screen and on the command line alike. The
// program is a child process, ended by the signal itself.
TEST_F(ReplacementFileTest, AnEndingSignalDuringASaveLeavesNoTemporary) {
  // Puts the child on a terminal of its own and starts the full screen there.
  auto full_screen = [] {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return false;
    // The slave takes the place of standard input and output because the full screen works on
    // those; with TERM set as well, the case does not depend on how the tests were started.
    int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0 || ::dup2(slave, STDIN_FILENO) < 0 || ::dup2(slave, STDOUT_FILENO) < 0) return false;
    ::setenv("TERM", "xterm", 1);
    static NcursesTerminal terminal;  // never stopped: the signal ends the child
    std::string error;
    return terminal.start(error);
  };
  auto command_line = [] {
    end_cleanly_on_signals();
    return true;
  };
  struct Case {
    const char* what;
    std::function<bool()> set_up;
    int signal_number;
    bool ends = true;  // else the signal was ignored before, and still is
  };
  const Case cases[] = {
      {"the full screen, SIGTERM", full_screen, SIGTERM},
      {"the full screen, SIGHUP", full_screen, SIGHUP},
      {"a command, SIGTERM", command_line, SIGTERM},
      {"a command, SIGHUP", command_line, SIGHUP},
      {"a command, Ctrl-C after a transfer",
       [] {
         end_cleanly_on_signals();
         // Catching and then releasing the stop signals must leave SIGINT ending the program with
         // its temporaries removed, as it did before the transfer.
         catch_stop_signals();
         release_stop_signals();
         return true;
       },
       SIGINT},
      {"a command under nohup",
       [] {
         // The signal is ignored before the handlers are set up, as nohup does, and the set-up
         // must keep it ignored. The child then runs on to exit status 5.
         std::signal(SIGHUP, SIG_IGN);
         end_cleanly_on_signals();
         return true;
       },
       SIGHUP, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("OLD.DAT", "old");
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The exit codes tell the steps apart: 3 for a failed set-up, 4 for a failed open or write,
      // 5 for a signal that did not end the child. _exit skips destructors and exit handlers, so
      // the child cannot remove the parent's test directory.
      if (!c.set_up()) ::_exit(3);
      ReplacementFile file;
      if (file.open("OLD.DAT") != DiskError::none || file.write("half a file") != DiskError::none) ::_exit(4);
      ::kill(::getpid(), c.signal_number);
      // Reached only when the signal was ignored; it removes the temporary, so the check for
      // leftovers holds in that case too.
      file.abandon();
      ::_exit(5);  // the signal did not end the program
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (c.ends) {
      // The parent must see a death by the signal itself. A handler that removed the temporary and
      // then called exit would fail here, since shells and scripts tell the two apart.
      ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
      EXPECT_EQ(WTERMSIG(status), c.signal_number);
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), 5);
    }
    EXPECT_EQ(dir.read("OLD.DAT"), "old");
    EXPECT_TRUE(leftover_temporaries(dir.path()).empty());
  }
}

// What a run ended by SIGKILL or a power cut left is removed at the next
// start: only the program's own temporaries, and only old ones.
TEST(RemoveStaleTemporaries, OnlyOldTemporariesOfTheProgramsOwnFiles) {
  testing::TempDir dir;
  dir.enter();
  struct Case {
    const char* name;
    int age_seconds;
    bool removed;
  };
  // A name is taken when it is a dot, a name the program writes, a dot and six letters or digits,
  // and when it is old enough. The ages put the limit above 10 seconds and at or below 61.
  // ".OLD.DAT.a1b2" is old enough but its suffix has four characters, so it stays.
  const Case cases[] = {
      {".OLD.DAT.a1B2c3", 120, true},
      {".radio.dat.Zz9Yy8", 3600, true},  // the data file's name on disk, in its case
      {".display.cfg.Q1w2E3", 61, true},
      {".DISPLAY.CFG.q1w2e3", 90, true},
      {".OLD.DAT.x1y2z3", 10, false},     // perhaps a save going on now
      {".notes.txt.a1b2c3", 120, false},  // not a name the program writes
      {".OLD.DAT.a1b2", 120, false},      // not the unique suffix
      {".OLD.DAT.a1b2c-", 120, false},
      {"OLD.DAT.a1b2c3", 120, false},  // not hidden
      {"..DAT.a1b2c3", 120, false},    // ".DAT" alone is no data file name
      {".OLD.DAT", 120, false},
  };
  const std::time_t now = std::time(nullptr);
  for (const Case& c : cases) {
    dir.write(c.name, "x");
    // Access and modification time, in that order. They are set after the write, which would
    // itself move the modification time to now.
    const timespec times[2] = {{now - c.age_seconds, 0}, {now - c.age_seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, c.name, times, 0), 0) << c.name;
  }
  // Not files: a folder and a link of the pattern stay, and so does what a link names.
  dir.write("kept.txt", "x");
  // Its name fits the pattern and its age is set below, so only the check for a regular file keeps
  // it from being removed.
  fs::create_directory(dir.path() / ".FOLDER.DAT.a1b2c3");
  fs::create_symlink("kept.txt", dir.path() / ".LINK.DAT.a1b2c3");
  for (const char* name : {".FOLDER.DAT.a1b2c3", ".LINK.DAT.a1b2c3"}) {
    const timespec times[2] = {{now - 120, 0}, {now - 120, 0}};
    // Without this flag the link would be followed: kept.txt would get the old time and the link
    // would look new, so it would stay for the wrong reason.
    ASSERT_EQ(::utimensat(AT_FDCWD, name, times, AT_SYMLINK_NOFOLLOW), 0) << name;
  }

  remove_stale_temporaries();

  for (const Case& c : cases) EXPECT_EQ(!fs::exists(dir.path() / c.name), c.removed) << c.name;
  EXPECT_TRUE(fs::is_directory(dir.path() / ".FOLDER.DAT.a1b2c3"));
  EXPECT_TRUE(fs::is_symlink(dir.path() / ".LINK.DAT.a1b2c3"));
  EXPECT_TRUE(fs::exists(dir.path() / "kept.txt"));
}

}  // namespace
}  // namespace qm590::platform
