#include "support/state_home.h"

#include <cstdlib>
#include <fstream>
#include <vector>

namespace qm590::testing {

StateHome::StateHome() {
  if (const char* value = std::getenv("XDG_STATE_HOME")) previous_ = value;
  ::setenv("XDG_STATE_HOME", dir_.path().c_str(), 1);
}

StateHome::~StateHome() {
  if (previous_) {
    ::setenv("XDG_STATE_HOME", previous_->c_str(), 1);
  } else {
    ::unsetenv("XDG_STATE_HOME");
  }
}

std::vector<std::string> StateHome::journal_lines() const {
  std::vector<std::string> lines;
  std::ifstream in(journal() / "journal.log", std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace qm590::testing
