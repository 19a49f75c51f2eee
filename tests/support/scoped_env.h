#pragma once

#include <string>

namespace qm590::testing {

// Sets an environment variable for a scope (PRINTER, LPDEST, XDG_CONFIG_HOME...), or unsets it
// for a null value; the old value comes back at the end.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};

}  // namespace qm590::testing
