#pragma once
// A sub-command run through the command table as main runs it, with what it
// printed on standard output and standard error.

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace qm590::testing {

struct CommandRun {
  int status;
  std::string out;
  std::string err;
};

CommandRun run_command(const char* name, const std::vector<std::string>& args);

// "@" at the start of an argument stands for the temporary directory.
std::vector<std::string> in_dir(const TempDir& dir, const std::vector<std::string>& args);

}  // namespace qm590::testing
