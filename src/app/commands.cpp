#include "app/commands.h"

// Each command lives in the module it reuses; its header goes here.

namespace qm590 {

const std::vector<Command>& commands() {
  // A new command is one line here and its own file.
  static const std::vector<Command> table = {
  };
  return table;
}

const Command* find_command(const std::string& name) {
  for (const Command& command : commands())
    if (name == command.name) return &command;
  return nullptr;
}

}  // namespace qm590
