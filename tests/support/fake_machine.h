#pragma once
// A machine's sysfs, /proc, /dev and group file laid out under a temporary
// directory: built-in ports ttyS0 (the console), ttyS1 and ttyS10 with
// 16550A UARTs and ttyS3 without one, an FTDI adapter on ttyUSB0 with its
// by-id link, and an ACM modem on ttyACM0. Device nodes are plain files, so
// nothing in it can be opened as a device.

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace qm590::testing {

class FakeMachine {
 public:
  static constexpr const char* usb_by_id = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";

  FakeMachine();

  const std::filesystem::path& root() const { return root_; }
  // A file of the tree (a path relative to its root), with its folders.
  void file(const std::string& rel, const std::string& text) const;
  // A device node, dev/NAME.
  void node(const std::string& name) const;
  struct stat stat_of(const std::string& rel) const;
  // A process with its command name, and a descriptor of it open on a file.
  void process(int pid, const std::string& comm) const;
  void descriptor(int pid, int fd, const std::string& rel) const;
  // A /proc/locks line for a flock of the node (the device in hex, the inode
  // in decimal); `prefix` "-> " makes it a waiter's.
  std::string lock_line(int number, const std::string& prefix, int pid, const std::string& rel) const;

 private:
  struct Usb {
    std::string vendor, product_id, manufacturer, product, serial;
  };
  void usb(const std::string& name, const std::string& usb_dir, const std::string& below, const Usb& u) const;

  TempDir dir_;
  std::filesystem::path root_;
};

}  // namespace qm590::testing
