/*
 * Builds a small imitation of a Linux machine's sys, dev and proc trees under a temporary
 * directory, for code that looks up serial ports and who holds them. The constructor lays out the
 * ports; process(), descriptor() and lock_line() then let a test add users of a port. Nearly
 * everything goes through file(), with paths relative to the root.
 */
#include "support/fake_machine.h"

#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <fstream>

namespace qm590::testing {

namespace fs = std::filesystem;

// Canonical, so that paths resolved through links in the tree still begin with root_.
FakeMachine::FakeMachine() : root_(fs::canonical(dir_.path())) {
  file("sys/class/tty/console/active", "tty0 ttyS0\n");
  for (auto [name, type] : {std::pair{"ttyS0", "4"}, {"ttyS1", "4"}, {"ttyS10", "4"}, {"ttyS3", "0"}}) {
    file(std::string("sys/class/tty/") + name + "/type", std::string(type) + "\n");
    if (std::string(name) != "ttyS0") node(name);  // the console's node is not needed: it is never looked at
  }
  file("sys/class/tty/tty0/dev", "4:0\n");  // a virtual console, not a serial port
  usb("ttyUSB0", "1-2", "1-2:1.0/ttyUSB0", {"0403", "6001", "FTDI", "FT232R USB UART", "A50285BI"});
  usb("ttyACM0", "1-4", "1-4:1.0", {"1546", "01a7", "", "u-blox 7 - GPS/GNSS Receiver", ""});
  fs::create_directories(root_ / "dev/serial/by-id");
  // The leading slash is cut off because joining an absolute path would replace root_ altogether.
  // The target is relative to dev/serial/by-id and so leads to dev/ttyUSB0.
  fs::create_symlink("../../ttyUSB0", root_ / std::string(usb_by_id).substr(1));
  file("proc/locks", "");
}

void FakeMachine::file(const std::string& rel, const std::string& text) const {
  fs::create_directories((root_ / rel).parent_path());
  std::ofstream(root_ / rel, std::ios::binary) << text;
}

// An empty regular file stands in for the device: it can be stat'ed and has an inode of its own.
void FakeMachine::node(const std::string& name) const { file("dev/" + name, ""); }

struct stat FakeMachine::stat_of(const std::string& rel) const {
  struct stat st {};
  EXPECT_EQ(::stat((root_ / rel).c_str(), &st), 0) << rel;
  return st;
}

void FakeMachine::process(int pid, const std::string& comm) const {
  file("proc/" + std::to_string(pid) + "/comm", comm + "\n");
}

void FakeMachine::descriptor(int pid, int fd, const std::string& rel) const {
  fs::create_directories(root_ / ("proc/" + std::to_string(pid) + "/fd"));
  fs::create_symlink(root_ / rel, root_ / ("proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd)));
}

// Takes device and inode from the real file, so a reader matching locks by them finds it. Device
// numbers are hex and the inode decimal, as in /proc/locks: major 8, minor 1, inode 77 gives
// 08:01:77.
std::string FakeMachine::lock_line(int number, const std::string& prefix, int pid, const std::string& rel) const {
  const struct stat st = stat_of(rel);
  char line[160];
  std::snprintf(line, sizeof line, "%d: %sFLOCK  ADVISORY  WRITE %d %02x:%02x:%lu 0 EOF\n", number, prefix.c_str(),
                pid, major(st.st_dev), minor(st.st_dev), static_cast<unsigned long>(st.st_ino));
  return line;
}

// The USB device, the tty below it (`below` from the device to the tty's
// parent), and the class link to the tty, as sysfs has them.
void FakeMachine::usb(const std::string& name, const std::string& usb_dir, const std::string& below,
                      const Usb& u) const {
  const std::string device = "sys/devices/pci0000:00/usb1/" + usb_dir;
  file(device + "/idVendor", u.vendor + "\n");
  file(device + "/idProduct", u.product_id + "\n");
  // An empty value writes no file, so the attribute is absent rather than blank.
  if (!u.manufacturer.empty()) file(device + "/manufacturer", u.manufacturer + "\n");
  file(device + "/product", u.product + "\n");
  if (!u.serial.empty()) file(device + "/serial", u.serial + "\n");
  // For ttyUSB0 this ends in 1-2:1.0/ttyUSB0/tty/ttyUSB0, for ttyACM0 in 1-4:1.0/tty/ttyACM0.
  const std::string tty = device + "/" + below + "/tty/" + name;
  file(tty + "/dev", "188:0\n");
  fs::create_directories(root_ / "sys/class/tty");
  fs::create_symlink(root_ / tty, root_ / ("sys/class/tty/" + name));
  // Needs the tty's folder, which writing its dev file has made.
  fs::create_symlink(root_ / (device + "/" + below), root_ / (tty + "/device"));
  node(name);
}

}  // namespace qm590::testing
