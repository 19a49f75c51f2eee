#pragma once
// A configuration folder of the test's own: XDG_CONFIG_HOME points at a fresh
// temporary directory until the end of the scope, so that ports.conf is
// written and read there and never in the user's home.

#include <string>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace qm590::testing {

class ConfigHome {
 public:
  ConfigHome() = default;
  ConfigHome(const ConfigHome&) = delete;
  ConfigHome& operator=(const ConfigHome&) = delete;

  // Where ports.conf lies in it.
  std::string ports_conf() const;
  void write_ports_conf(const std::string& bytes) const;
  // Its bytes; "" when there is no file.
  std::string read_ports_conf() const;

 private:
  TempDir dir_;
  ScopedEnv variable_{"XDG_CONFIG_HOME", dir_.path().c_str()};
};

}  // namespace qm590::testing
