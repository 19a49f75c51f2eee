#pragma once
// A sub-command run from its table entry, with what it printed.

#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace qm590::testing {

struct CommandRun {
  int status;
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs the command of that name with the arguments after its name; a name
// the command table lacks fails the test.
CommandRun run_command(const char* name, const std::vector<std::string>& args);

// "@" at the start of an argument stands for the temporary directory.
std::vector<std::string> in_dir(const TempDir& dir, const std::vector<std::string>& args);

}  // namespace qm590::testing
