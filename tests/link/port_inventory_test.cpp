/*
 * Checks how serial devices are listed, described and judged free or refused. Most tests fill a
 * FakeMachine with nodes, sysfs, lock and process files, wrap its root in a tree_view with an
 * identity and a process id, and give that view to look_at_port, whose report port_state_text
 * turns into the words compared. Others take a machine_view and real pseudo-terminals, since
 * locks, descriptors and node numbers then come from the kernel. The list set by
 * platform::use_own_terminals outlives the call, so the test that sets it must also clear it.
 */
#include "link/port_inventory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>

#include "platform/serial_device.h"
#include "support/fake_machine.h"
#include "support/slave_holder.h"
#include "support/temp_dir.h"

namespace qm590::link {
namespace {

namespace fs = std::filesystem;

// The process id the tree views take as this program's own. Descriptors listed under it in the
// fake proc folder must not count as another program's.
constexpr int self_pid = 555;
using qm590::testing::FakeMachine;

TEST(SerialPorts, ListsBuiltInUartsThenAdaptersInNumberOrder) {
  FakeMachine m;
  const SystemView view = tree_view(m.root().string(), {}, self_pid);
  // Neither plain text order nor a bare list of nodes gives this result: text order would put
  // ttyACM0 before ttyS0, and ttyS3, which has a node in the tree as well, is left out because no
  // UART stands behind it.
  EXPECT_EQ(serial_devices(view),
            (std::vector<std::string>{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS10", "/dev/ttyACM0", "/dev/ttyUSB0"}));
}

TEST(SerialPorts, WhatADeviceIsAndItsByIdName) {
  FakeMachine m;
  const SystemView view = tree_view(m.root().string(), {}, self_pid);
  const std::string by_id = FakeMachine::usb_by_id;
  struct Case {
    std::string device, by_id, kind;
  };
  // The kind joins what sysfs offers: maker and product, then the serial number if there is one,
  // then the USB ids in brackets. With neither maker nor serial, as for ttyACM0, the text starts
  // at the product and no stray comma is left.
  const Case cases[] = {
      {"/dev/ttyUSB0", by_id, "FTDI FT232R USB UART, serial A50285BI (0403:6001)"},
      {by_id, by_id, "FTDI FT232R USB UART, serial A50285BI (0403:6001)"},  // named by its by-id link
      {"/dev/ttyACM0", "", "u-blox 7 - GPS/GNSS Receiver (1546:01a7)"},     // no manufacturer, no serial
      {"/dev/ttyS1", "", "16550A UART"},
      {"/dev/ttyS0", "", "16550A UART"},  // the console is described from sysfs alone
  };
  for (const auto& c : cases) {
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
  // The permission rows differ in three things: the node's mode, the member list in the group file
  // and the groups the login carries. With 0660 and "bob,ann" the file already names ann but her
  // login lacks the group, so the advice is to log in again; with "bob" alone she must first be
  // added.
  const Case cases[] = {
      {"console, even with no node at all", "/dev/ttyS0", 0666, "", false, "system console: never used"},
      {"a flock, not the waiter before it", "/dev/ttyS1", 0666, "", false, "locked by PID 4321 (minicom)"},
      {"an open descriptor of another process", "/dev/ttyUSB0", 0666, "", false, "open in PID 777 (screen)"},
      {"by its by-id name", FakeMachine::usb_by_id, 0666, "", false, "open in PID 777 (screen)"},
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
    FakeMachine m;
    // The waiter (999) stands before the holder (4321) under the same lock number, so a reader
    // that took the first line for the device would name the wrong program. The POSIX line belongs
    // to another file and must not match either.
    m.file("proc/locks", "1: POSIX  ADVISORY  WRITE 12 00:05:99 0 EOF\n" +
                             m.lock_line(2, "-> ", 999, "dev/ttyS1") + m.lock_line(2, "", 4321, "dev/ttyS1") +
                             m.lock_line(3, "", -1, "dev/ttyS10"));
    m.process(999, "waiter");
    m.process(4321, "minicom");
    m.process(777, "screen");
    // Process 777 holds ttyUSB0 and this process holds ttyACM0. The same kind of entry thus gives
    // "open in PID 777" for one device and "free" for the other.
    m.descriptor(777, 5, "dev/ttyUSB0");
    m.process(self_pid, "qm590");
    m.descriptor(self_pid, 3, "dev/ttyACM0");
    // The mode goes on these four nodes whichever device the case names. ttyS0 is left alone, as
    // its answer must not depend on its node.
    for (const char* n : {"ttyS1", "ttyUSB0", "ttyACM0", "ttyS3"})
      fs::permissions(m.root() / "dev" / n, static_cast<fs::perms>(c.mode));
    // The tree's nodes belong to whoever runs the test, so owner and group are read from a node
    // instead of being fixed numbers. With a uid one higher, the owner bits cannot apply to ann
    // and the group bits decide under 0660.
    const struct stat st = m.stat_of("dev/ttyACM0");
    // Someone other than the nodes' owner, whose primary group is another one.
    Identity ann{st.st_uid + 1, st.st_gid + 1, {st.st_gid + 1}, "ann"};
    // Puts the group in the login itself, apart from the member list written below; a user can be
    // in one and not in the other.
    if (c.process_in_group) ann.groups.push_back(st.st_gid);
    m.file("etc/group", "users:x:" + std::to_string(ann.login_gid) + ":\ndialout:x:" + std::to_string(st.st_gid) +
                            ":" + c.members + "\n");
    const PortReport r = look_at_port(tree_view(m.root().string(), ann, self_pid), c.device);
    EXPECT_EQ(port_state_text(r), c.expected) << c.what;
  }
}

// Another name for the console's tty is the console too, found by the
// node's numbers: here a link to a pseudo-terminal that sysfs gives as ttyS5,
// the console.
TEST(SerialPorts, TheConsoleUnderAnotherName) {
  // The slave is a real character device, so its major and minor numbers are the kernel's. They
  // are copied into the tree as the dev file of ttyS5, which makes the two match.
  platform::PseudoTerminal t;
  ASSERT_TRUE(t.ok());
  struct stat st {};
  ASSERT_EQ(::stat(t.slave_path().c_str(), &st), 0);
  FakeMachine m;
  m.file("sys/class/tty/console/active", "ttyS5\n");
  m.file("sys/class/tty/ttyS5/dev",
         std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev)) + "\n");
  // The name "radio" has nothing in common with ttyS5, so a comparison of names could not find the
  // console here.
  std::filesystem::create_symlink(t.slave_path(), m.root() / "dev/radio");
  const SystemView view = tree_view(m.root().string(), {}, self_pid);
  EXPECT_EQ(port_state_text(look_at_port(view, "/dev/radio")), "system console: never used");
  // The same view is asked again after the file changes. It must read the active console anew at
  // each look, and "free" shows that the refusal came from that file and not from the link or the
  // pseudo-terminal.
  m.file("sys/class/tty/console/active", "ttyS0\n");
  EXPECT_EQ(port_state_text(look_at_port(view, "/dev/radio")), "free");
}

TEST(SerialPorts, TheTerminalsThatAreNoRadiosLineByTheirNumbers) {
  // Stands for the terminals this program runs in. Both numbers must match: 136:3 is refused while
  // its neighbour 136:4 passes.
  const std::vector<platform::DeviceNumber> own{{136, 3}};
  struct Case {
    platform::DeviceNumber number;
    std::string why;
  };
  // Major 4 is shared by virtual consoles, minors 0 to 63, and built-in serial ports, from 64 on.
  // The rows 4:63 and 4:64 hold that border from both sides; an empty reason means the device may
  // be used.
  const Case cases[] = {
      {{136, 3}, "the terminal this program runs in"},
      {{136, 4}, ""},  // another pseudo-terminal: the simulator's, say
      {{5, 0}, "the controlling terminal (/dev/tty)"},
      {{5, 1}, "the system console (/dev/console)"},
      {{4, 0}, "a virtual console"},
      {{4, 63}, "a virtual console"},
      {{4, 64}, ""},   // ttyS0
      {{188, 0}, ""},  // ttyUSB0
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::not_a_radio_line(c.number, own), c.why) << c.number.major << ":" << c.number.minor;
}

// In the listing, in --set's question and for a device given by option:
// found by the numbers of the node (here sysfs's, as the tree stands for
// the machine), under whatever name.
TEST(SerialPorts, TerminalsThatAreNoRadiosLineAreRefusedUnderAnyName) {
  FakeMachine m;
  m.node("tty0");
  m.node("tty");
  m.file("sys/class/tty/tty/dev", "5:0\n");
  m.node("console");
  m.file("sys/class/tty/console/dev", "5:1\n");
  // The active console is ttyS0, so /dev/console is refused here for its own numbers, 5:1, and
  // ttyS1 stays free.
  m.file("sys/class/tty/console/active", "ttyS0\n");
  std::filesystem::create_symlink("tty0", m.root() / "dev/radio");
  SystemView view = tree_view(m.root().string(), {}, self_pid);
  // 188:0 is ttyUSB0, so the adapter is refused by its node's name and by its by-id link alike.
  view.own_terminals = {{188, 0}};  // this program runs in the adapter's line
  struct Case {
    std::string device, state;
  };
  const Case cases[] = {
      {"/dev/tty0", "not a radio's line: a virtual console"},
      {"/dev/radio", "not a radio's line: a virtual console"},
      {"/dev/tty", "not a radio's line: the controlling terminal (/dev/tty)"},
      {"/dev/console", "not a radio's line: the system console (/dev/console)"},
      {"/dev/ttyUSB0", "not a radio's line: the terminal this program runs in"},
      {FakeMachine::usb_by_id, "not a radio's line: the terminal this program runs in"},
      {"/dev/ttyS1", "free"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(port_state_text(look_at_port(view, c.device)), c.state) << c.device;
    std::string reason;
    // The yes or no answer and the listing must agree: a free device gives true and an empty
    // reason, any other row gives false and the very words of the listing.
    EXPECT_EQ(is_terminal_device(view, c.device, reason), c.state == "free") << c.device;
    EXPECT_EQ(reason, c.state == "free" ? "" : c.state) << c.device;
  }
}

// On the machine the real nodes: refused by their numbers, which is looked
// at without opening; the open of a line refuses the same before it opens.
TEST(SerialPorts, TheMachinesOwnTerminalsAreNeverOpened) {
  // Only the first is declared as this program's terminal below. The second must still be
  // accepted, so a rule that refused pseudo-terminals as such would fail.
  platform::PseudoTerminal own, other;
  ASSERT_TRUE(own.ok() && other.ok());
  struct stat st {};
  ASSERT_EQ(::stat(own.slave_path().c_str(), &st), 0);
  // The ASSERT checks stand before this call, as a failed one leaves the test at once and would
  // skip the reset at its end.
  platform::use_own_terminals(std::vector<platform::DeviceNumber>{{major(st.st_rdev), minor(st.st_rdev)}});
  std::vector<std::pair<std::string, std::string>> cases{
      {own.slave_path(), "not a radio's line: the terminal this program runs in"},
      {"/dev/tty", "not a radio's line: the controlling terminal (/dev/tty)"},
      {other.slave_path(), ""}};
  // A container may have neither node, so each becomes a case only where it exists as a character
  // device.
  for (const char* console : {"/dev/tty1", "/dev/console"})
    if (::stat(console, &st) == 0 && S_ISCHR(st.st_mode))
      cases.emplace_back(console, std::string("not a radio's line: ") +
                                      (console == std::string("/dev/tty1") ? "a virtual console"
                                                                           : "the system console (/dev/console)"));
  const SystemView view = machine_view();
  for (const auto& [device, refusal] : cases) {
    std::string reason;
    EXPECT_EQ(is_terminal_device(view, device, reason), refusal.empty()) << device;
    EXPECT_EQ(reason, refusal) << device;
    // What would open the device, should the rule fail, is asked of the
    // pseudo-terminals alone.
    if (!device.starts_with("/dev/pts/")) continue;
    // The same refusal must come from three places: the check without opening, this one, and the
    // open itself, which returns null and the reason. For the accepted terminal the open gives a
    // line and leaves the error empty.
    EXPECT_EQ(platform::tty_terminal_problem(device), refusal) << device;
    platform::OpenError why{};
    std::string error;
    const auto line = platform::TtyLine::open(device, why, error);
    EXPECT_EQ(line == nullptr, !refusal.empty()) << device;
    EXPECT_EQ(error, refusal) << device;
  }
  // Drops the override. The kernel gives numbers of closed pseudo-terminals out again, so a later
  // test could otherwise find its own terminal refused.
  platform::use_own_terminals(std::nullopt);
}

TEST(SerialPorts, GroupFileMembership) {
  const std::string groups = "root:x:0:\ndialout:x:20:bob,ann\nplugdev:x:46:annie\nusers:x:100:\n";
  const Identity ann{1000, 100, {100}, "ann"};
  struct Case {
    uint32_t gid;
    std::string name;
    bool lists;
  };
  // The second field of ann's identity, 100, is her primary group, so "users" counts as hers
  // though its member list is empty. A number that the file lacks, here 7, gives an empty name and
  // no membership.
  const Case cases[] = {
      {20, "dialout", true},
      {46, "plugdev", false},  // a member whose name begins like the user's is not the user
      {100, "users", true},    // the primary group needs no member list
      {7, "", false},
  };
  for (const auto& c : cases) {
    const GroupFacts f = group_file_facts(groups, c.gid, ann);
    EXPECT_EQ(f.name, c.name) << c.gid;
    EXPECT_EQ(f.lists_user, c.lists) << c.gid;
  }
}

TEST(SerialPorts, PseudoTerminalsOnTheMachine) {
  using qm590::testing::own_command_name;
  using qm590::testing::SlaveHolder;
  platform::PseudoTerminal t;
  ASSERT_TRUE(t.ok());
  const SystemView view = machine_view();
  PortReport r = look_at_port(view, t.slave_path());
  EXPECT_EQ(port_state_text(r), "free");
  EXPECT_EQ(r.kind, "pseudo-terminal");
  for (bool lock : {true, false}) {
    // The holder is another process and lives for one round. Were the lock of the first round
    // still there in the second, the state would read "locked" instead of "open".
    SlaveHolder holder(t.slave_path(), lock);
    ASSERT_TRUE(holder.ok());
    r = look_at_port(view, t.slave_path());
    // A lock keeps the program out; a descriptor alone does not.
    EXPECT_EQ(port_state_text(r), (lock ? "locked by PID " : "open in PID ") + std::to_string(holder.pid()) +
                                      " (" + own_command_name() + ")")
        << (lock ? "flock" : "descriptor");
    EXPECT_EQ(port_unusable(r.state), lock);
  }
  // This process holding the slave is not another program holding it.
  ASSERT_TRUE(t.hold_slave());
  // Also shows that the holder of the last round has let go, as its descriptor would still be
  // reported here.
  EXPECT_EQ(port_state_text(look_at_port(view, t.slave_path())), "free");
}

TEST(SerialPorts, TerminalDevicesAreToldWithoutOpening) {
  platform::PseudoTerminal t;
  ASSERT_TRUE(t.ok());
  qm590::testing::TempDir dir;
  dir.write("file", "x");
  const SystemView view = machine_view();
  struct Case {
    std::string device;
    bool terminal;
    std::string reason;
  };
  // /dev/null is a character device without being a terminal, so a test of the node's type alone
  // would let it through.
  const Case cases[] = {
      {t.slave_path(), true, ""},
      {"/dev/null", false, "not a serial device"},
      {(dir.path() / "file").string(), false, "not a serial device"},
      {(dir.path() / "absent").string(), false, "no such device"},
  };
  for (const auto& c : cases) {
    std::string reason;
    EXPECT_EQ(is_terminal_device(view, c.device, reason), c.terminal) << c.device;
    EXPECT_EQ(reason, c.reason) << c.device;
    // For a refused device the listing repeats the reason word for word. The terminal is left out
    // because its reason is empty while its state reads "free".
    if (!c.terminal) {
      EXPECT_EQ(port_state_text(look_at_port(view, c.device)), c.reason) << c.device;
    }
  }
}

}  // namespace
}  // namespace qm590::link
