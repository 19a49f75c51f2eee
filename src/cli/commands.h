#pragma once
// The sub-commands of the program (qm590 check FILE.DAT, ...): a table of
// names and the functions that run them. Each takes the arguments after its
// name and answers the exit status.

#include <string>
#include <vector>

namespace qm590 {

using CommandFunction = int (*)(const std::vector<std::string>& args);

struct Command {
  const char* name;
  const char* arguments;  // as the usage shows them: "FILE.DAT -o IMAGE"
  const char* summary;    // one line for --help
  CommandFunction run;
};

// Every sub-command, in the order --help lists them.
const std::vector<Command>& commands();
// The command of that name, or nullptr.
const Command* find_command(const std::string& name);

}  // namespace qm590
