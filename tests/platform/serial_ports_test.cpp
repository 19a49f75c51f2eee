/*
 * Tests how serial ports are listed, described and given a state, mostly on a fake tree of sysfs,
 * /proc, /dev and the group file, and at the end on the real machine with pseudo-terminals.
 * Queries take a SystemView, which tree_view makes from a root directory, an identity and a
 * process ID, and machine_view from the running system. look_at_port collects the facts into a
 * PortReport, and port_state_text turns that into the sentence the tests compare. Since the
 * wording itself is compared, a changed message must be changed here too.
 */
#include "platform/serial_ports.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>

#include "platform/serial_device.h"
#include "support/fake_machine.h"
#include "support/slave_holder.h"
#include "support/temp_dir.h"

namespace qm590::platform {
namespace {

namespace fs = std::filesystem;

// The process ID that the fake views take as the caller's own. It has to differ from 777, 999 and
// 4321, which stand for other programs in the tree.
constexpr int self_pid = 555;
using qm590::testing::FakeMachine;

TEST(SerialPorts, ListsBuiltInUartsThenAdaptersInNumberOrder) {
  FakeMachine m;
  const SystemView view = tree_view(m.root().string(), {}, self_pid);
  // The tree also has ttyS3, whose type is 0, and the virtual console tty0; neither may turn up in
  // the list.
  EXPECT_EQ(serial_devices(view), (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS10",
                                                            "/dev/ttyACM0", "/dev/ttyUSB0"}));
}

TEST(SerialPorts, WhatADeviceIsAndItsByIdName) {
  FakeMachine m;
  const SystemView view = tree_view(m.root().string(), {}, self_pid);
  const std::string by_id = FakeMachine::usb_by_id;
  struct Case {
    std::string device, by_id, kind;
  };
  const Case cases[] = {
      {"/dev/ttyUSB0", by_id, "FTDI FT232R USB UART, serial A50285BI (0403:6001)"},
      {by_id, by_id, "FTDI FT232R USB UART, serial A50285BI (0403:6001)"},  // named by its by-id link
      {"/dev/ttyACM0", "", "u-blox 7 - GPS/GNSS Receiver (1546:01a7)"},    // no manufacturer, no serial
      {"/dev/ttyS1", "", "16550A UART"},
      {"/dev/ttyS0", "", "16550A UART"},  // the console is described from sysfs alone
  };
  for (const auto& c : cases) {
    // Asking by the node or by its by-id link must give the same report, so the link is resolved
    // before the adapter is looked up.
    const PortReport r = look_at_port(view, c.device);
    EXPECT_EQ(r.by_id, c.by_id) << c.device;
    EXPECT_EQ(r.kind, c.kind) << c.device;
  }
}

// The state of each device, as the listing shows it.
TEST(SerialPorts, StateRules) {
  struct Case {
    const char* what;
    std::string device;
    mode_t mode;            // of the device's node
    std::string members;    // of the node's group in /etc/group
    bool process_in_group;  // this login carries the node's group
    std::string expected;
  };
  const Case cases[] = {
      {"console, even with no node at all", "/dev/ttyS0", 0666, "", false, "system console: never used"},
      {"a flock, not the waiter before it", "/dev/ttyS1", 0666, "", false, "in use by PID 4321 (minicom)"},
      {"an open descriptor of another process", "/dev/ttyUSB0", 0666, "", false, "in use by PID 777 (screen)"},
      {"by its by-id name", FakeMachine::usb_by_id, 0666, "", false,
       "in use by PID 777 (screen)"},
      {"this process's own descriptor does not count", "/dev/ttyACM0", 0666, "", false, "free"},
      {"not in the group", "/dev/ttyACM0", 0660, "bob", false,
       "no permission: the device belongs to group dialout; join it (sudo adduser ann dialout) and log in "
       "again"},
      {"joined after this login", "/dev/ttyACM0", 0660, "bob,ann", false,
       "no permission: ann is in group dialout, but this login began before that; log in again"},
      {"in the group", "/dev/ttyACM0", 0660, "ann", true, "free"},
      {"the group gives nothing", "/dev/ttyACM0", 0600, "ann", true,
       "no permission: group dialout may not use the device either; only its owner may"},
      {"no such device", "/dev/ttyUSB7", 0666, "", false, "no such device"},
      {"a built-in port with no UART", "/dev/ttyS3", 0666, "", false, "no UART behind it"},
  };
  for (const auto& c : cases) {
    // A fresh tree for each case, since the modes and the group file differ. The processes and
    // locks are the same throughout, so a case also shows that holders of other ports are not
    // charged to this one.
    FakeMachine m;
    // The waiter 999 stands ahead of the holder 4321 on ttyS1, so taking the first line with the
    // right inode would name the wrong process. The POSIX lock and the line with PID -1 belong to
    // other files and have to be read past.
    m.file("proc/locks", "1: POSIX  ADVISORY  WRITE 12 00:05:99 0 EOF\n" + m.lock_line(2, "-> ", 999, "dev/ttyS1") +
                             m.lock_line(2, "", 4321, "dev/ttyS1") + m.lock_line(3, "", -1, "dev/ttyS10"));
    m.process(999, "waiter");
    m.process(4321, "minicom");
    m.process(777, "screen");
    m.descriptor(777, 5, "dev/ttyUSB0");
    m.process(self_pid, "qm590");
    m.descriptor(self_pid, 3, "dev/ttyACM0");
    // ttyS0 is left out because the tree has no node for it, and fs::permissions throws on a
    // missing path.
    for (const char* n : {"ttyS1", "ttyUSB0", "ttyACM0", "ttyS3"}) fs::permissions(m.root() / "dev" / n, static_cast<fs::perms>(c.mode));
    const struct stat st = m.stat_of("dev/ttyACM0");
    // Someone other than the nodes' owner, whose primary group is another one.
    Identity ann{st.st_uid + 1, st.st_gid + 1, {st.st_gid + 1}, "ann"};
    // If the nodes belong to uid 1000 and gid 1000, ann is uid 1001 with group 1001, so just the
    // bits for others apply to her until 1000 is added here. The group file below is written
    // separately, which lets a case list her in dialout while her login does not carry the group.
    if (c.process_in_group) ann.groups.push_back(st.st_gid);
    m.file("etc/group", "users:x:" + std::to_string(ann.login_gid) + ":\ndialout:x:" +
                            std::to_string(st.st_gid) + ":" + c.members + "\n");
    const PortReport r = look_at_port(tree_view(m.root().string(), ann, self_pid), c.device);
    EXPECT_EQ(port_state_text(r), c.expected) << c.what;
  }
}

// Another name for the console's tty is the console too, found by the
// node's numbers: here a link to a pseudo-terminal that sysfs gives as ttyS5,
// the console.
TEST(SerialPorts, TheConsoleUnderAnotherName) {
  PseudoTerminal t;
  ASSERT_TRUE(t.ok());
  struct stat st{};
  // Follows the path to the slave's node; st_rdev then holds the numbers of the device itself, not
  // of the file system it lies on.
  ASSERT_EQ(::stat(t.slave_path().c_str(), &st), 0);
  FakeMachine m;
  m.file("sys/class/tty/console/active", "ttyS5\n");
  // Written as sysfs does, major:minor in decimal, such as 136:3 for the slave /dev/pts/3. Neither
  // "radio" nor the slave's name resembles ttyS5, so these numbers are the one thing that ties
  // them together.
  m.file("sys/class/tty/ttyS5/dev", std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev)) + "\n");
  std::filesystem::create_symlink(t.slave_path(), m.root() / "dev/radio");
  const SystemView view = tree_view(m.root().string(), {}, self_pid);
  EXPECT_EQ(port_state_text(look_at_port(view, "/dev/radio")), "system console: never used");
  // The view stays the same and just the file changes, so the console list has to be read at each
  // look and not kept from when the view was made.
  m.file("sys/class/tty/console/active", "ttyS0\n");
  EXPECT_EQ(port_state_text(look_at_port(view, "/dev/radio")), "free");
}

TEST(SerialPorts, GroupFileMembership) {
  const std::string groups = "root:x:0:\ndialout:x:20:bob,ann\nplugdev:x:46:annie\nusers:x:100:\n";
  const Identity ann{1000, 100, {100}, "ann"};
  struct Case {
    uint32_t gid;
    std::string name;
    bool lists;
  };
  const Case cases[] = {
      {20, "dialout", true},
      {46, "plugdev", false},  // a member whose name begins like the user's is not the user
      {100, "users", true},    // the primary group needs no member list
      {7, "", false},
  };
  for (const auto& c : cases) {
    // Group 100 has an empty member field, so its match comes from ann's login group, the second
    // number of her identity. No line has group 7, which leaves the name empty and the user
    // unlisted.
    const GroupFacts f = group_file_facts(groups, c.gid, ann);
    EXPECT_EQ(f.name, c.name) << c.gid;
    EXPECT_EQ(f.lists_user, c.lists) << c.gid;
  }
}

TEST(SerialPorts, PseudoTerminalsOnTheMachine) {
  using qm590::testing::own_command_name;
  using qm590::testing::SlaveHolder;
  PseudoTerminal t;
  ASSERT_TRUE(t.ok());
  const SystemView view = machine_view();
  PortReport r = look_at_port(view, t.slave_path());
  EXPECT_EQ(port_state_text(r), "free");
  EXPECT_EQ(r.kind, "pseudo-terminal");
  // Two ways to be in use: holding a flock, or merely having the slave open. The holder lives
  // inside the loop body, so the first is gone before the second starts.
  for (bool lock : {true, false}) {
    SlaveHolder holder(t.slave_path(), lock);
    ASSERT_TRUE(holder.ok());
    r = look_at_port(view, t.slave_path());
    // The holder is a separate process that goes by this test program's command name, hence the
    // expected name in brackets.
    EXPECT_EQ(port_state_text(r), "in use by PID " + std::to_string(holder.pid()) + " (" + own_command_name() + ")")
        << (lock ? "flock" : "descriptor");
  }
  // This process holding the slave is not another program holding it.
  ASSERT_TRUE(t.hold_slave());
  EXPECT_EQ(port_state_text(look_at_port(view, t.slave_path())), "free");
}

TEST(SerialPorts, TerminalDevicesAreToldWithoutOpening) {
  PseudoTerminal t;
  ASSERT_TRUE(t.ok());
  qm590::testing::TempDir dir;
  dir.write("file", "x");
  const SystemView view = machine_view();
  struct Case {
    std::string device;
    bool terminal;
    std::string reason;
  };
  const Case cases[] = {
      {t.slave_path(), true, ""},
      {"/dev/null", false, "not a serial device"},
      {(dir.path() / "file").string(), false, "not a serial device"},
      {(dir.path() / "absent").string(), false, "no such device"},
  };
  for (const auto& c : cases) {
    // A new string for each case, so the empty reason expected of a terminal cannot be hidden by
    // text from the case before.
    std::string reason;
    EXPECT_EQ(is_terminal_device(view, c.device, reason), c.terminal) << c.device;
    EXPECT_EQ(reason, c.reason) << c.device;
    // For a path that is refused, both functions must use the same words. A real terminal is left
    // out because its reason is empty while its state text is not.
    if (!c.terminal) {
      EXPECT_EQ(port_state_text(look_at_port(view, c.device)), c.reason) << c.device;
    }
  }
}

}  // namespace
}  // namespace qm590::platform
