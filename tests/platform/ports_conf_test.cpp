/*
 * Checks how the kept serial devices of two ports are parsed from text, written to a file and read
 * back, and which path that file gets. The parse test works on strings alone, while the write and
 * read tests use real files below a temporary folder. Each bad input has a table row or a step
 * giving both the devices that survive and the exact warning, so a change of wording fails here
 * too. The path test changes the process environment and relies on a guard object to put the
 * earlier values back.
 */
#include "platform/ports_conf.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/dos_files.h"
#include "support/temp_dir.h"

namespace qm590::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The warning names the first bad line, counting from 1, and then says how many more there were.
// Blank lines and lines starting with # are not counted as bad.
TEST(PortsConf, ParsesTheLinesItKnowsAndPassesOverTheRest) {
  struct Case {
    std::string text, com1, com2, warning;
  };
  const Case cases[] = {
      {"com1 = /dev/serial/by-id/usb-FTDI-if00-port0\ncom2 = none\n", "/dev/serial/by-id/usb-FTDI-if00-port0",
       "none", ""},
      {"  COM2=/dev/ttyS1  \r\n# kept by hand\n\n", "", "/dev/ttyS1", ""},
      {"com1 = /dev/ttyUSB0\ncom1 = /dev/ttyUSB1\n", "/dev/ttyUSB1", "", ""},  // the later line wins
      {"com1 = /dev/ttyUSB0", "/dev/ttyUSB0", "", ""},                          // no line end at the end
      // A third port, a relative path, no device, no "=".
      {"com3 = /dev/ttyS2\ncom1 = ttyUSB0\ncom2 =\nrubbish\ncom2 = /dev/ttyS1\n", "", "/dev/ttyS1",
       "line 1 and 3 more not of the form 'com1 = DEVICE', passed over"},
      {"\x7f" "ELF\x02\x01\ncom1 = /dev/tty\x01USB0\n\0com2 = /dev/ttyS1\n"s, "", "",
       "line 1 and 2 more not of the form 'com1 = DEVICE', passed over"},
  };
  for (const auto& c : cases) {
    std::string warning;
    // Index 0 holds com1 and index 1 com2. A port without a good line stays empty, which differs
    // from the word "none" that a line can set.
    const KeptPorts kept = parse_ports_conf(c.text, warning);
    EXPECT_EQ(kept.device[0], c.com1) << c.text;
    EXPECT_EQ(kept.device[1], c.com2) << c.text;
    EXPECT_EQ(warning, c.warning) << c.text;
  }
}

// Neither config nor qm590 exists at the start, so the write has to create both folders. A port
// with an empty device gets no line at all.
TEST(PortsConf, WritesOneLinePerKeptPortAndReadsItBack) {
  qm590::testing::TempDir dir;
  const std::string path = (dir.path() / "config/qm590/ports.conf").string();
  KeptPorts kept;
  kept.device[1] = "/dev/serial/by-id/usb-Prolific_USB-Serial-if00-port0";
  std::string error;
  ASSERT_TRUE(write_ports_conf(path, kept, error)) << error;
  EXPECT_EQ(dir.read("config/qm590/ports.conf"), "com2 = /dev/serial/by-id/usb-Prolific_USB-Serial-if00-port0\n");
  // The folders it made are the user's alone.
  struct stat st{};
  ASSERT_EQ(::stat((dir.path() / "config/qm590").c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::string warning;
  EXPECT_EQ(read_ports_conf(path, warning).device, kept.device);
  EXPECT_EQ(warning, "");

  // A write that fails leaves the file as it was, and no temporary beside it.
  kept.device[0] = "/dev/ttyUSB0";
  // The fault is set only after one good write, so there is an earlier file whose contents can be
  // compared.
  inject_write_fault(DiskError::disk_full, 4);
  EXPECT_FALSE(write_ports_conf(path, kept, error));
  EXPECT_NE(error.find(path + ": "), std::string::npos) << error;
  EXPECT_EQ(dir.read("config/qm590/ports.conf"), "com2 = /dev/serial/by-id/usb-Prolific_USB-Serial-if00-port0\n");
  // One entry means ports.conf alone; a temporary file left behind would make it two.
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(dir.path() / "config/qm590")) entries += entry.exists() ? 1 : 0;
  EXPECT_EQ(entries, 1);
}

// What a bad file keeps, and the one line that says what was wrong.
TEST(PortsConf, BadFilesKeepWhatTheyCanAndSaySo) {
  qm590::testing::TempDir dir;
  // With the limit at 4096 bytes, the second text has 20 bytes of com1 line, 4066 of # and a line
  // end, 4087 in all. Only 9 bytes of the com2 line fit, "com2 = /d", which would pass for an
  // absolute path if it were parsed.
  const std::string huge = "com1 = /dev/ttyUSB0\n" + std::string(10 * 1024 * 1024, 'x') + "\n";
  // The line that the limit cuts is not taken, even when its start reads well.
  const std::string cut = "com1 = /dev/ttyUSB0\n" + std::string(ports_conf_limit - 30, '#') +
                          "\ncom2 = /dev/serial/by-id/" + std::string(100, 'y') + "\n";
  struct Case {
    const char* what;
    std::optional<std::string> text;  // none: no file
    std::string com1, com2, warning;
  };
  // A missing file is normal and gives no warning, but an empty one does.
  const Case cases[] = {
      {"missing", std::nullopt, "", "", ""},
      {"empty", "", "", "", "the file is empty; no port is kept"},
      {"huge", huge, "/dev/ttyUSB0", "", "longer than 4096 bytes, only the lines before that read"},
      {"cut at the limit", cut, "/dev/ttyUSB0", "", "longer than 4096 bytes, only the lines before that read"},
  };
  const std::string path = (dir.path() / "ports.conf").string();
  for (const auto& c : cases) {
    // Clears the file of the case before, so that "missing" really finds none; removing an absent
    // path is no error.
    fs::remove(path);
    if (c.text) dir.write("ports.conf", *c.text);
    std::string warning;
    const KeptPorts kept = read_ports_conf(path, warning);
    EXPECT_EQ(kept.device[0], c.com1) << c.what;
    EXPECT_EQ(kept.device[1], c.com2) << c.what;
    EXPECT_EQ(warning, c.warning.empty() ? "" : path + ": " + c.warning) << c.what;
  }
  // A FIFO in its place is not waited on; a folder and a dangling link are
  // not read.
  fs::remove(path);
  // Nothing opens this FIFO for writing, so an ordinary blocking open for reading would hang the
  // test.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // The same string goes through all three reads, so each must replace the old text and not add to
  // it.
  std::string warning;
  EXPECT_EQ(read_ports_conf(path, warning).device, KeptPorts{}.device);
  EXPECT_EQ(warning, path + ": not a plain file; no port is kept");
  fs::remove(path);
  fs::create_directory(path);
  EXPECT_EQ(read_ports_conf(path, warning).device, KeptPorts{}.device);
  EXPECT_EQ(warning, path + ": not a plain file; no port is kept");
  fs::remove(path);
  fs::create_symlink(dir.path() / "elsewhere.conf", path);
  EXPECT_EQ(read_ports_conf(path, warning).device, KeptPorts{}.device);
  EXPECT_EQ(warning, path + ": a link to a missing file; no port is kept");
}

// Holds the values that the two variables had when it was made and sets them again when it goes
// out of scope.
class Environment {
 public:
  Environment() {
    for (const char* name : {"XDG_CONFIG_HOME", "HOME"})
      if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
  }
  ~Environment() {
    ::unsetenv("XDG_CONFIG_HOME");
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }
  // A null value removes the variable, which is a different case from setting it to an empty
  // string.
  static void set(const char* name, const char* value) {
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }

 private:
  // Copies, since a later setenv may overwrite the storage that getenv pointed to.
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST(PortsConf, LivesInTheUsersConfigFolder) {
  Environment environment;
  struct Case {
    const char* config_home;
    const char* home;
    std::string path;
  };
  // An absolute XDG_CONFIG_HOME is used, without doubling a trailing slash; unset, empty or
  // relative, it gives way to .config below HOME.
  const Case cases[] = {
      {"/srv/cfg", "/home/ann", "/srv/cfg/qm590/ports.conf"},
      {"/srv/cfg/", "/home/ann", "/srv/cfg/qm590/ports.conf"},
      {nullptr, "/home/ann", "/home/ann/.config/qm590/ports.conf"},
      {"", "/home/ann", "/home/ann/.config/qm590/ports.conf"},
      {"cfg", "/home/ann", "/home/ann/.config/qm590/ports.conf"},  // a relative one is not a base directory
  };
  for (const auto& c : cases) {
    Environment::set("XDG_CONFIG_HOME", c.config_home);
    Environment::set("HOME", c.home);
    EXPECT_EQ(ports_conf_path(), c.path) << (c.config_home ? c.config_home : "(unset)");
  }
}

}  // namespace
}  // namespace qm590::platform
