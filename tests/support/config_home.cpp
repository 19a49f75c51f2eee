#include "support/config_home.h"

#include <cstdlib>
#include <filesystem>

namespace qm590::testing {

ConfigHome::ConfigHome() {
  if (const char* value = std::getenv("XDG_CONFIG_HOME")) {
    had_ = true;
    saved_ = value;
  }
  ::setenv("XDG_CONFIG_HOME", dir_.path().c_str(), 1);
}

ConfigHome::~ConfigHome() {
  if (had_) ::setenv("XDG_CONFIG_HOME", saved_.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
}

std::string ConfigHome::ports_conf() const { return (dir_.path() / "qm590/ports.conf").string(); }

void ConfigHome::write_ports_conf(const std::string& bytes) const {
  std::filesystem::create_directories(dir_.path() / "qm590");
  dir_.write("qm590/ports.conf", bytes);
}

std::string ConfigHome::read_ports_conf() const { return dir_.read("qm590/ports.conf"); }

}  // namespace qm590::testing
