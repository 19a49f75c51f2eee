// qm590 ports on a made-up machine: the table, the COM port each device
// stands for, --set and its refusals, the usage errors.

#include "cli/ports_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "link/ports_conf.h"
#include "platform/serial_device.h"
#include "support/fake_machine.h"
#include "support/temp_dir.h"

namespace qm590 {
namespace {

using testing::FakeMachine;

// A line of the table cut at its runs of two or more blanks, and the
// column where each field starts.
std::vector<std::pair<std::string, std::size_t>> fields(const std::string& line) {
  // Pairs each field with its offset: "COM2  free" gives COM2 at 0 and free at 6.
  std::vector<std::pair<std::string, std::size_t>> out;
  std::size_t i = 0;
  while (i < line.size()) {
    const std::size_t start = i;
    // Only two blanks together end a field, so a single blank inside one, as in "16550A UART",
    // stays part of it.
    std::size_t end = line.find("  ", i);
    if (end == std::string::npos) end = line.size();
    out.emplace_back(line.substr(start, end - start), start);
    // The whole run of blanks is skipped, whatever its width, so padding adds no empty fields and
    // blanks at the end of a line add none either.
    i = end;
    while (i < line.size() && line[i] == ' ') ++i;
  }
  return out;
}

// Cuts text at its line feeds and drops them; a line feed at the very end does not add an empty
// last line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class PortsCommand : public ::testing::Test {
 protected:
  int run(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    return run_ports_command(args, link::tree_view(machine.root().string(), {}, 555), conf, out, err);
  }

  FakeMachine machine;
  testing::TempDir config;
  // Built from config, which must therefore be declared above it. The path is only named here: at
  // the start of a test neither the qm590 folder nor the file is there.
  const std::string conf = (config.path() / "qm590/ports.conf").string();
  std::ostringstream out, err;
};

TEST_F(PortsCommand, TableOfTheMachinesPortsWithTheirComPorts) {
  std::string error;
  ASSERT_TRUE(link::keep_port(conf, 0, FakeMachine::usb_by_id, error)) << error;
  machine.process(4321, "minicom");
  machine.file("proc/locks", machine.lock_line(1, "", 4321, "dev/ttyS10"));

  ASSERT_EQ(run({}), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  const std::vector<std::vector<std::string>> expected = {
      {"DEVICE", "BY-ID", "WHAT", "PORT", "STATE"},
      {"/dev/ttyS0", "-", "16550A UART", "-", "system console: never used"},
      // COM2 is the first built-in candidate, ttyS1; COM1 is the kept adapter.
      {"/dev/ttyS1", "-", "16550A UART", "COM2", "free"},
      {"/dev/ttyS10", "-", "16550A UART", "-", "locked by PID 4321 (minicom)"},
      {"/dev/ttyACM0", "-", "u-blox 7 - GPS/GNSS Receiver (1546:01a7)", "-", "free"},
      {"/dev/ttyUSB0", FakeMachine::usb_by_id, "FTDI FT232R USB UART, serial A50285BI (0403:6001)", "COM1",
       "free"},
  };
  const auto lines = lines_of(out.str());
  ASSERT_EQ(lines.size(), expected.size() + 2) << out.str();
  const auto header = fields(lines[0]);
  for (std::size_t row = 0; row < expected.size(); ++row) {
    const auto got = fields(lines[row]);
    ASSERT_EQ(got.size(), expected[row].size()) << lines[row];
    for (std::size_t column = 0; column < got.size(); ++column) {
      EXPECT_EQ(got[column].first, expected[row][column]) << lines[row];
      EXPECT_EQ(got[column].second, header[column].second) << "column " << column << " of " << lines[row];
    }
  }
  EXPECT_EQ(lines[expected.size()], std::string("COM1: ") + FakeMachine::usb_by_id + ", kept in " + conf);
  EXPECT_EQ(lines[expected.size() + 1], "COM2: /dev/ttyS1, the built-in port");
}

TEST_F(PortsCommand, NamedDevicesAndWhyAPortIsAbsent) {
  // COM1 kept none; COM2's candidates are ttyS1 (unplugged here) and ttyS3 (no UART).
  std::filesystem::remove(machine.root() / "sys/class/tty/ttyS1/type");
  // The file is written directly here, not through the command, so its folder has to be made
  // first.
  std::filesystem::create_directories(config.path() / "qm590");
  config.write("qm590/ports.conf", "com1 = none\n\x01\x02 junk\n");
  ASSERT_EQ(run({"/dev/ttyS3", "/dev/ttyUSB7"}), 0);
  EXPECT_EQ(err.str(), "qm590: " + conf + ": line 2 not of the form 'com1 = DEVICE', passed over\n");
  const auto lines = lines_of(out.str());
  // Naming devices limits the table to them: a header, two devices and the two COM lines make
  // five.
  ASSERT_EQ(lines.size(), 5u) << out.str();
  // The state is the last column, so back() picks it out however many fields come before it.
  EXPECT_EQ(fields(lines[1]).back().first, "no UART behind it");
  EXPECT_EQ(fields(lines[2]).back().first, "no such device");
  EXPECT_EQ(lines[3], "COM1: none, kept in " + conf);
  EXPECT_EQ(lines[4], "COM2: absent (/dev/ttyS1: no UART behind it; /dev/ttyS3: no UART behind it)");
}

TEST_F(PortsCommand, SetKeepsTheDeviceAsGivenOrRefusesIt) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string conf_after;  // the file's bytes after the command
    std::string said;        // the start of its stdout, or of its stderr when it fails
  };
  const std::string by_id = FakeMachine::usb_by_id;
  const std::string usage_end =
      "\nusage: qm590 ports [DEVICE...] [--json]\n       qm590 ports --set com1|com2 DEVICE|none\n";
  const Case cases[] = {
      {{"--set", "com1", by_id}, 0, "com1 = " + by_id + "\n", "COM1: " + by_id + ", kept in " + conf + "\n"},
      {{"--set", "COM2", "none"}, 0, "com1 = " + by_id + "\ncom2 = none\n", "COM2: none, kept in " + conf + "\n"},
      {{"--set", "com2", "/dev/ttyS1"}, 0, "com1 = " + by_id + "\ncom2 = /dev/ttyS1\n", "COM2: /dev/ttyS1"},
      // Refused, the file as it was.
      {{"--set", "com1", "/dev/ttyS0"},
       1,
       "com1 = " + by_id + "\ncom2 = /dev/ttyS1\n",
       "qm590: /dev/ttyS0: system console: never used\n"},
      {{"--set", "com1", "/dev/ttyUSB7"},
       1,
       "com1 = " + by_id + "\ncom2 = /dev/ttyS1\n",
       "qm590: /dev/ttyUSB7: no such device\n"},
      {{"--set", "com3", "/dev/ttyS1"},
       2,
       "com1 = " + by_id + "\ncom2 = /dev/ttyS1\n",
       "qm590: ports: the port is com1 or com2, not com3" + usage_end},
      {{"--set", "com1"},
       2,
       "com1 = " + by_id + "\ncom2 = /dev/ttyS1\n",
       "qm590: ports: --set takes a port (com1 or com2) and a device or none" + usage_end},
      {{"/dev/ttyS1", "--set", "com1", "/dev/ttyS1"},
       2,
       "com1 = " + by_id + "\ncom2 = /dev/ttyS1\n",
       "qm590: ports: --set comes first, with a port and a device" + usage_end},
      {{"-v"}, 2, "com1 = " + by_id + "\ncom2 = /dev/ttyS1\n", "qm590: ports: unknown option -v" + usage_end},
  };
  for (const auto& c : cases) {
    const int status = run(c.args);
    EXPECT_EQ(status, c.status) << c.args.back() << ": " << err.str();
    EXPECT_EQ(config.read("qm590/ports.conf"), c.conf_after) << c.args.back();
    const std::string said = status == 0 ? out.str() : err.str();
    EXPECT_EQ(said.substr(0, c.said.size()), c.said) << c.args.back();
    if (status != 0) {
      EXPECT_EQ(out.str(), "") << c.args.back();
    }
  }
}

// A ports.conf that cannot be read is never rewritten (COM1 would be lost):
// --set says why and ends with 1. A console is refused as a port, and what
// a name holds never reaches the terminal raw.
TEST_F(PortsCommand, SetNeverReplacesWhatItCannotReadNorKeepsAConsole) {
  std::filesystem::create_directories(config.path() / "qm590");
  config.write("elsewhere.conf", "com1 = /dev/ttyUSB0\n");
  std::filesystem::create_symlink(config.path() / "elsewhere.conf", conf);
  EXPECT_EQ(run({"--set", "com2", "none"}), 1);
  EXPECT_EQ(err.str(), "qm590: " + conf + ": a symbolic link, not followed; it is left as it is\n");
  EXPECT_EQ(config.read("elsewhere.conf"), "com1 = /dev/ttyUSB0\n");
  EXPECT_TRUE(std::filesystem::is_symlink(conf));

  std::filesystem::remove(conf);
  machine.node("tty2");
  machine.file("sys/class/tty/tty2/dev", "4:2\n");
  EXPECT_EQ(run({"--set", "com1", "/dev/tty2"}), 1);
  EXPECT_EQ(err.str(), "qm590: /dev/tty2: not a radio's line: a virtual console\n");
  EXPECT_FALSE(std::filesystem::exists(conf));

  ASSERT_EQ(run({"/dev/tty\x1b[2J"}), 0);
  EXPECT_NE(out.str().find("/dev/tty\\x1b[2J  -"), std::string::npos) << out.str();
  EXPECT_EQ(out.str().find('\x1b'), std::string::npos);
}

// On the machine: a pseudo-terminal named from its folder is kept by its
// absolute path; /dev/null is no terminal and is not kept.
TEST(PortsCommandOnTheMachine, RelativeNamesAreMadeAbsolute) {
  platform::PseudoTerminal t;
  ASSERT_TRUE(t.ok());
  testing::TempDir config;
  const std::string conf = (config.path() / "ports.conf").string();
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path("/dev/pts");
  std::ostringstream out, err;
  const int status = run_ports_command(
      {"--set", "com1", std::filesystem::path(t.slave_path()).filename().string()}, link::machine_view(), conf,
      out, err);
  std::filesystem::current_path(previous);
  EXPECT_EQ(status, 0) << err.str();
  EXPECT_EQ(config.read("ports.conf"), "com1 = " + t.slave_path() + "\n");
  EXPECT_EQ(run_ports_command({"--set", "com2", "/dev/null"}, link::machine_view(), conf, out, err), 1);
  EXPECT_EQ(config.read("ports.conf"), "com1 = " + t.slave_path() + "\n");
}

}  // namespace
}  // namespace qm590
