/*
 * Keeps a test's ports.conf in the qm590 folder of its temporary directory; writing makes that
 * folder first, so tests need not.
 */
#include "support/config_home.h"

#include <filesystem>

namespace qm590::testing {

std::string ConfigHome::ports_conf() const { return (dir_.path() / "qm590/ports.conf").string(); }

void ConfigHome::write_ports_conf(const std::string& bytes) const {
  std::filesystem::create_directories(dir_.path() / "qm590");
  dir_.write("qm590/ports.conf", bytes);
}

std::string ConfigHome::read_ports_conf() const { return dir_.read("qm590/ports.conf"); }

}  // namespace qm590::testing
