/*
 * Checks the text file that keeps one device for each of two ports, from parsing its text to
 * replacing it on disk. Index 0 is com1 and index 1 is com2 throughout, and an empty device means
 * that no line sets the port, which differs from "none". Reading is lenient: it takes the good
 * lines and returns one warning about the rest. Writing is strict: keep_port refuses a file it
 * cannot take in whole and leaves it untouched.
 */
#include "link/ports_conf.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "platform/dos_files.h"
#include "support/temp_dir.h"

namespace qm590::link {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

TEST(PortsConf, ParsesTheLinesItKnowsAndPassesOverTheRest) {
  struct Case {
    std::string text, com1, com2, warning;
  };
  const Case cases[] = {
      {"com1 = /dev/serial/by-id/usb-FTDI-if00-port0\ncom2 = none\n", "/dev/serial/by-id/usb-FTDI-if00-port0",
       "none", ""},
      {"  COM2=/dev/ttyS1  \r\n# kept by hand\n\n", "", "/dev/ttyS1", ""},
      {"com1 = /dev/ttyUSB0\ncom1 = /dev/ttyUSB1\n", "/dev/ttyUSB1", "", ""},  // the later line wins
      {"com1 = /dev/ttyUSB0", "/dev/ttyUSB0", "", ""},                         // no line end at the end
      // A third port, a relative path, no device, no "=".
      {"com3 = /dev/ttyS2\ncom1 = ttyUSB0\ncom2 =\nrubbish\ncom2 = /dev/ttyS1\n", "", "/dev/ttyS1",
       "line 1 and 3 more not of the form 'com1 = DEVICE', passed over"},
      {"\x7f"
       "ELF\x02\x01\ncom1 = /dev/tty\x01USB0\n\0com2 = /dev/ttyS1\n"s,
       "", "", "line 1 and 2 more not of the form 'com1 = DEVICE', passed over"},
  };
  for (const auto& c : cases) {
    std::string warning;
    const KeptPorts kept = parse_ports_conf(c.text, warning);
    EXPECT_EQ(kept.device[0], c.com1) << c.text;
    EXPECT_EQ(kept.device[1], c.com2) << c.text;
    EXPECT_EQ(warning, c.warning) << c.text;
  }
}

TEST(PortsConf, KeepsOneLinePerPortAndReadsItBack) {
  qm590::testing::TempDir dir;
  const std::string path = (dir.path() / "config/qm590/ports.conf").string();
  const std::string by_id = "/dev/serial/by-id/usb-Prolific_USB-Serial-if00-port0";
  std::string error;
  // Neither config nor config/qm590 exists yet, so this call has to make both before it writes.
  ASSERT_TRUE(keep_port(path, 1, by_id, error)) << error;
  EXPECT_EQ(dir.read("config/qm590/ports.conf"), "com2 = " + by_id + "\n");
  // The folders it made and the file are the user's alone.
  struct stat st {};
  ASSERT_EQ(::stat((dir.path() / "config/qm590").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string warning;
  EXPECT_EQ(read_ports_conf(path, warning).device, (std::array<std::string, 2>{"", by_id}));
  EXPECT_EQ(warning, "");

  // A write that fails leaves the file as it was, and no temporary beside it.
  platform::inject_write_fault(platform::DiskError::disk_full, 4);
  EXPECT_FALSE(keep_port(path, 0, "/dev/ttyUSB0", error));
  // The fault stays armed for later writes unless cleared, so it goes before anything else is
  // checked.
  platform::clear_write_fault();
  EXPECT_EQ(error, path + ": no space left on device");
  EXPECT_EQ(dir.read("config/qm590/ports.conf"), "com2 = " + by_id + "\n");
  // One entry means that just ports.conf is left; a temporary file still lying there would make
  // two.
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(dir.path() / "config/qm590")) entries += entry.exists() ? 1 : 0;
  EXPECT_EQ(entries, 1);
}

// Setting a port changes its own line and nothing else: comments, blank
// lines and the other port's line stay as the user wrote them.
TEST(PortsConf, SettingAPortKeepsTheRestOfTheFile) {
  struct Case {
    std::string before;
    std::size_t index;
    std::string device, after;
  };
  // A port without a line gets one at the end. One that has a line is rewritten in place in the
  // plain form, so "  COM1=/dev/ttyUSB3" becomes "com1 = none". With two com1 lines the first
  // takes the new device and the second goes; if it stayed, it would win on the next read.
  const Case cases[] = {
      {"", 0, "/dev/ttyUSB0", "com1 = /dev/ttyUSB0\n"},
      {"# the bench by the window\n\ncom2 = none\n", 0, "/dev/ttyUSB0",
       "# the bench by the window\n\ncom2 = none\ncom1 = /dev/ttyUSB0\n"},
      {"# COM1 is the FTDI\n  COM1=/dev/ttyUSB3\ncom2 = none  # kept\n", 0, "none",
       "# COM1 is the FTDI\ncom1 = none\ncom2 = none  # kept\n"},
      {"com1 = /dev/ttyUSB0\n#x\ncom1 = /dev/ttyUSB1", 0, "/dev/ttyACM0", "com1 = /dev/ttyACM0\n#x\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ports_conf_with(c.before, c.index, c.device), c.after) << c.before;
}
// What a bad file keeps, and the one line that says what was wrong.
TEST(PortsConf, BadFilesKeepWhatTheyCanAndSaySo) {
  qm590::testing::TempDir dir;
  // The numbers in the second text matter: 20 bytes of com1 line, 4066 of '#' and a line end make
  // 4087, so the limit of 4096 falls after "com2 = /d". That remainder looks like a valid line
  // with an absolute path, and taking it would keep a device nobody wrote.
  const std::string huge = "com1 = /dev/ttyUSB0\n" + std::string(10 * 1024 * 1024, 'x') + "\n";
  // The line that the limit cuts is not taken, even when its start reads well.
  const std::string cut = "com1 = /dev/ttyUSB0\n" + std::string(ports_conf_limit - 30, '#') +
                          "\ncom2 = /dev/serial/by-id/" + std::string(100, 'y') + "\n";
  struct Case {
    const char* what;
    // A missing file is the normal first start and gives no warning, while an empty one does, so
    // the two need separate values.
    std::optional<std::string> text;  // none: no file
    std::string com1, com2, warning;
  };
  const Case cases[] = {
      {"missing", std::nullopt, "", "", ""},
      {"empty", "", "", "", "the file is empty; no port is kept"},
      {"huge", huge, "/dev/ttyUSB0", "", "longer than 4096 bytes, only the lines before that read"},
      {"cut at the limit", cut, "/dev/ttyUSB0", "", "longer than 4096 bytes, only the lines before that read"},
  };
  const std::string path = (dir.path() / "ports.conf").string();
  for (const auto& c : cases) {
    // The first case needs the path to be absent, and no case may see the file of the one before.
    fs::remove(path);
    if (c.text) dir.write("ports.conf", *c.text);
    std::string warning;
    const KeptPorts kept = read_ports_conf(path, warning);
    EXPECT_EQ(kept.device[0], c.com1) << c.what;
    EXPECT_EQ(kept.device[1], c.com2) << c.what;
    EXPECT_EQ(warning, c.warning.empty() ? "" : path + ": " + c.warning) << c.what;
  }
}

// What cannot be read is never replaced: --set refuses, and the file, or
// the file a link names, stays as it was. Reading says the same and keeps
// no port.
TEST(PortsConf, AFileThatCannotBeReadIsNeverReplaced) {
  qm590::testing::TempDir dir;
  const fs::path folder = dir.path() / "qm590";
  const std::string path = (folder / "ports.conf").string();
  const fs::path other = dir.path() / "other.conf";
  struct Case {
    const char* what;
    // Returns nothing because ASSERT_EQ leaves its function with a bare return. A failure inside
    // ends this function alone; the test goes on to its checks.
    std::function<void()> make;
    std::string reason;
  };
  // Opening a FIFO for reading normally waits for a writer, and there is none, so a reader that
  // did not check the type first could hang the test.
  const Case cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
       "not a plain file (a pipe, device or socket), not opened"},
      {"a folder", [&] { fs::create_directory(path); }, "a folder, not a file"},
      {"a link to another file", [&] { fs::create_symlink(other, path); }, "a symbolic link, not followed"},
      {"a dangling link", [&] { fs::create_symlink(dir.path() / "missing.conf", path); },
       "a symbolic link, not followed"},
      {"writable by others",
       [&] {
         std::ofstream(path) << "com1 = /dev/ttyUSB0\n";
         ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
       },
       "other users may write to it (mode 0666); not used until it is the user's alone: chmod 600 " + path},
      {"unreadable",
       [&] {
         std::ofstream(path) << "com1 = /dev/ttyUSB0\n";
         ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
       },
       "permission denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes a link itself and not the file it names, so other.conf survives the cleaning between
    // cases.
    fs::remove_all(folder);
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    std::ofstream(other) << "precious\n";
    c.make();
    // The mode bits do not stop root from reading, so "permission denied" could not come up.
    if (std::string(c.what) == "unreadable" && ::geteuid() == 0) continue;  // root reads it all the same
    std::string warning;
    // Both calls must give the same reason and differ in the ending: reading keeps no port,
    // setting leaves the file as it is.
    EXPECT_EQ(read_ports_conf(path, warning).device, KeptPorts{}.device);
    EXPECT_EQ(warning, path + ": " + c.reason + "; no port is kept");
    std::string error;
    EXPECT_FALSE(keep_port(path, 1, "none", error));
    EXPECT_EQ(error, path + ": " + c.reason + "; it is left as it is");
    EXPECT_EQ(dir.read("other.conf"), "precious\n");
    struct stat st {};
    // lstat looks at the link itself; stat would fail on the dangling one. A plain file of 12
    // bytes, the length of "com2 = none\n", would mean that the new text had taken the path's
    // place.
    EXPECT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_FALSE(S_ISREG(st.st_mode) && st.st_size == static_cast<off_t>(std::string("com2 = none\n").size()));
  }
}

TEST(PortsConf, LinesThatAreNotItsOwnAreNeverLost) {
  qm590::testing::TempDir dir;
  fs::create_directories(dir.path() / "qm590");
  const std::string path = (dir.path() / "qm590/ports.conf").string();
  const std::string text = "com1 = /dev/ttyUSB0\nbaud = 9600\ncom2 = ttyS1\n";
  dir.write("qm590/ports.conf", text);
  std::string error;
  EXPECT_FALSE(keep_port(path, 1, "none", error));
  EXPECT_EQ(
      error,
      path + ": line 2 and 1 more not of the form 'com1 = DEVICE'; it is left as it is (mend or remove the line)");
  EXPECT_EQ(dir.read("qm590/ports.conf"), text);
  // One byte over the limit is enough to refuse. Writing back just the part that was read would
  // cut off the end of the user's file.
  dir.write("qm590/ports.conf", std::string(ports_conf_limit + 1, '#'));
  EXPECT_FALSE(keep_port(path, 1, "none", error));
  EXPECT_EQ(error, path + ": longer than 4096 bytes; it is left as it is");
}

// Lets a test change the two variables that decide the config folder and puts back the values they
// had when it was made. Must be created before the first call to set.
class Environment {
 public:
  Environment() {
    for (const char* name : {"XDG_CONFIG_HOME", "HOME"})
      if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
  }
  // XDG_CONFIG_HOME is removed first, so that it ends up unset if it was unset before; the loop
  // then restores what was saved.
  ~Environment() {
    ::unsetenv("XDG_CONFIG_HOME");
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }
  // A null value removes the variable, while "" leaves it set but empty; the cases need both.
  static void set(const char* name, const char* value) {
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }

 private:
  // Holds copies, because the pointers getenv returns may not outlast a later setenv.
  std::vector<std::pair<std::string, std::string>> saved_;
};

// The home folder from the user database, which does not depend on HOME. Empty if the user has no
// entry there.
std::string database_home() {
  const passwd* pw = ::getpwuid(::getuid());
  return pw ? pw->pw_dir : "";
}

TEST(PortsConf, LivesInTheUsersConfigFolder) {
  Environment environment;
  struct Case {
    const char* config_home;
    const char* home;
    std::string path;
  };
  // The choice falls through in order: an absolute XDG_CONFIG_HOME, then .config under an absolute
  // HOME, then .config under the home in the user database. An empty or relative value counts as
  // not set, and a slash at the end, as in "/srv/cfg/", is not doubled.
  const Case cases[] = {
      {"/srv/cfg", "/home/ann", "/srv/cfg/qm590/ports.conf"},
      {"/srv/cfg/", "/home/ann", "/srv/cfg/qm590/ports.conf"},
      {nullptr, "/home/ann", "/home/ann/.config/qm590/ports.conf"},
      {"", "/home/ann", "/home/ann/.config/qm590/ports.conf"},
      {"cfg", "/home/ann", "/home/ann/.config/qm590/ports.conf"},       // a relative one is not a base directory
      {nullptr, "ann", database_home() + "/.config/qm590/ports.conf"},  // nor is a relative home
  };
  for (const auto& c : cases) {
    Environment::set("XDG_CONFIG_HOME", c.config_home);
    Environment::set("HOME", c.home);
    EXPECT_EQ(ports_conf_path(), c.path) << (c.config_home ? c.config_home : "(unset)");
  }
}

}  // namespace
}  // namespace qm590::link
