/*
 * Exercises folder handles, and the file reads, writes and appends made through them, on real
 * files below a temporary directory. The fixture's folder() opens qm590/journal under a base that
 * does not exist beforehand, and the tests compare modes, bytes and messages with what the calls
 * returned. One error object serves a whole test, so it has to be read before the next call that
 * is given it.
 */
#include "platform/own_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/dos_files.h"
#include "support/temp_dir.h"

namespace qm590::platform {
namespace {

namespace fs = std::filesystem;

// Uses lstat, so a link reports its own mode and not its target's. The mask 07777 keeps the
// setuid, setgid and sticky bits, so a stray one fails a comparison with 0700. When lstat fails,
// the zeroed struct gives 0 and the test goes on.
unsigned mode_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

class OwnFiles : public ::testing::Test {
 protected:
  // An ASSERT cannot stand in a function that returns a value, so a folder that failed to open is
  // still handed back after the failure is noted.
  OwnFolder folder(bool create = true) {
    OwnFolder f = OwnFolder::open(base.string(), "qm590/journal", create, error);
    EXPECT_TRUE(f.is_open()) << error.message();
    return f;
  }

  qm590::testing::TempDir dir;
  // Built from dir, so it must stay declared after it.
  fs::path base = dir.path() / "state";
  OwnFileError error;
};

TEST_F(OwnFiles, MakesTheFoldersForTheUserAlone) {
  const OwnFolder f = folder();
  EXPECT_EQ(f.path(), (base / "qm590/journal").string());
  // The base is missing at first as well, so its mode is checked along with the two levels below
  // it.
  for (const fs::path& p : {base, base / "qm590", base / "qm590/journal"}) EXPECT_EQ(mode_of(p), 0700u) << p;
  ASSERT_TRUE(write_own_file(f, "a.img", "bytes", error)) << error.message();
  EXPECT_EQ(mode_of(base / "qm590/journal/a.img"), 0600u);
  // Without create, a folder that is not there is ENOENT and nothing is made.
  fs::remove_all(base / "qm590");
  EXPECT_FALSE(OwnFolder::open(base.string(), "qm590/journal", false, error).is_open());
  EXPECT_EQ(error.error, ENOENT);
  EXPECT_FALSE(fs::exists(base / "qm590"));
}

// A name planted beside the file, as a link to a file outside: the write
// replaces the entry and leaves the other file alone.
TEST_F(OwnFiles, AWriteReplacesAPlantedLinkAndNeverWritesThroughIt) {
  const OwnFolder f = folder();
  const fs::path outside = dir.path() / "precious";
  std::ofstream(outside) << "precious";
  fs::create_symlink(outside, base / "qm590/journal/20261225-111603-42-1-read.img");
  ASSERT_TRUE(write_own_file(f, "20261225-111603-42-1-read.img", "image", error)) << error.message();
  std::ifstream in(outside);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
  EXPECT_FALSE(fs::is_symlink(base / "qm590/journal/20261225-111603-42-1-read.img"));
  std::string bytes;
  EXPECT_EQ(read_own_file(f, "20261225-111603-42-1-read.img", 100, bytes, error), 0) << error.message();
  EXPECT_EQ(bytes, "image");
}

TEST_F(OwnFiles, AFailedWriteLeavesNoFileAndNoTemporary) {
  const OwnFolder f = folder();
  // The fault is set apart from any handle, so it is cleared right after the one write it is meant
  // for; left in place it could meet a later write.
  inject_write_fault(DiskError::disk_full, 3);
  EXPECT_FALSE(write_own_file(f, "a.img", "bytes", error));
  clear_write_fault();
  EXPECT_EQ(error.message(), (base / "qm590/journal/a.img").string() + ": no space left on device");
  EXPECT_TRUE(fs::is_empty(base / "qm590/journal"));
}

TEST_F(OwnFiles, AppendOpensOnlyAPlainFileOfTheUsers) {
  const OwnFolder f = folder();
  const fs::path log = base / "qm590/journal/journal.log";
  std::ofstream(log) << "old\n";
  // Set explicitly, because a umask such as 077 would create the log as 0600 and the mode check
  // below would prove nothing.
  ASSERT_EQ(::chmod(log.c_str(), 0644), 0);
  const int fd = open_own_file(f, "journal.log", OwnOpen::append, error);
  ASSERT_GE(fd, 0) << error.message();
  EXPECT_EQ(write_own_bytes(fd, "new\n"), 0);
  ::close(fd);
  EXPECT_EQ(mode_of(log), 0600u) << "readable by others before: now the user's alone";
  std::string bytes;
  EXPECT_EQ(read_own_file(f, "journal.log", 100, bytes, error), 0);
  EXPECT_EQ(bytes, "old\nnew\n");
  // Names that lead elsewhere are no names of the folder's own.
  for (const char* name : {"", ".", "..", "../journal.log"}) {
    EXPECT_LT(open_own_file(f, name, OwnOpen::read, error), 0) << name;
    EXPECT_EQ(error.error, EINVAL) << name;
  }
}

TEST_F(OwnFiles, AnotherUsersFolderIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  fs::create_directories(base / "qm590/journal");
  // Just the middle folder changes hands: the base and the journal folder stay root's, so looking
  // at the last folder alone would not find it.
  ASSERT_EQ(::chown((base / "qm590").c_str(), 65534, 65534), 0);
  EXPECT_FALSE(OwnFolder::open(base.string(), "qm590/journal", true, error).is_open());
  EXPECT_EQ(error.error, EPERM);
  EXPECT_TRUE(error.message().starts_with((base / "qm590").string() + ": belongs to ")) << error.message();
  EXPECT_TRUE(error.message().ends_with(", not to root; not used")) << error.message();
}

TEST_F(OwnFiles, TheFolderForAFilePath) {
  const std::string path = (base / "qm590/ports.conf").string();
  const OwnFolder f = OwnFolder::open_for(path, true, error);
  ASSERT_TRUE(f.is_open()) << error.message();
  EXPECT_EQ(f.path(), (base / "qm590").string());
  EXPECT_EQ(mode_of(base / "qm590"), 0700u);
  // A bare name has no folder part to open, and asking for creation does not change that.
  EXPECT_FALSE(OwnFolder::open_for("ports.conf", true, error).is_open());
}

}  // namespace
}  // namespace qm590::platform
