#pragma once
// The command line of the program: the full-screen tool with its port
// options, a sub-command with its own arguments, --help and --version.

#include <string>
#include <vector>

#include "cli/commands.h"

namespace qm590 {

struct ProgramOptions {
  std::string com1;  // "" built-in candidates, "none", or a device
  std::string com2;
  bool help = false;
  bool version = false;
  const Command* command = nullptr;  // a sub-command instead of the full screen
  std::vector<std::string> command_args;
};

// False on a usage error, with a one-line message in `error`.
bool parse_command_line(const std::vector<std::string>& args, ProgramOptions& options, std::string& error);

std::string usage_text();
std::string help_text();
std::string version_text();

}  // namespace qm590
