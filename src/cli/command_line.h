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
  bool help = false;  // with a command: that command's help
  bool version = false;
  const Command* command = nullptr;  // a sub-command instead of the full screen
  // The command's arguments as its function takes them: --opt=value given
  // as two arguments, and --help, -h and --force taken out.
  std::vector<std::string> command_args;
  bool force = false;  // --force: read-only output files are replaced too
};

// False on a usage error, with a one-line message in `error`; `command` is
// then set when the error is in the arguments of that command.
bool parse_command_line(const std::vector<std::string>& args, ProgramOptions& options, std::string& error);

// Runs what the options name other than the full screen: a command, its
// help, the program's help or version. The exit status.
int run_command_line(const ProgramOptions& options);

std::string usage_text();
std::string help_text();
std::string version_text();
// qm590 COMMAND --help: its usage lines, summary, options and an example.
std::string command_help_text(const std::string& name);

}  // namespace qm590
