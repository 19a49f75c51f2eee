#pragma once
// The sub-commands of the program (qm590 check FILE.DAT, ...): a table of
// names, their usage, their options and the functions that run them. The
// usage lines, each command's --help, the shared argument parser and the
// manual's check all read this table. Each function takes the arguments
// after its name and answers the exit status.

#include <string>
#include <vector>

namespace qm590 {

using CommandFunction = int (*)(const std::vector<std::string>& args);

// One option a command takes.
struct CommandOption {
  const char* name;             // "--port", "-o"
  const char* value;            // what follows it, as the usage names it ("DEVICE"), or nullptr
  const char* text;             // one line for --help
  const char* alias = nullptr;  // its one-letter form ("-y"), or nullptr
};

struct Command {
  const char* name;
  const char* arguments;  // as the usage shows them: "FILE.DAT -o IMAGE"
  const char* summary;    // one line for --help
  CommandFunction run;
  std::vector<CommandOption> options = {};
  const char* example = "";  // one command line for its --help
};

// Every sub-command, in the order --help lists them. A command with two
// usages has two entries of the same name, next to each other.
const std::vector<Command>& commands();
// The (first) command of that name, or nullptr.
const Command* find_command(const std::string& name);
// The option of a command of that name (any of its entries), by its name or
// its one-letter alias, or nullptr.
const CommandOption* find_command_option(const std::string& command, const std::string& option);

// The options of the program itself (the full screen), for --help.
const std::vector<CommandOption>& program_options();

}  // namespace qm590
