#include "app/commands.h"

// Each command lives in the module it reuses; its header goes here.
#include "files/sheet_command.h"

namespace qm590 {

const std::vector<Command>& commands() {
  // A new command is one line here and its own file.
  static const std::vector<Command> table = {
      {"sheet", "FILE.DAT -o FILE", "writes the data sheet as it goes to the printer (- for standard output)",
       sheet_command},
  };
  return table;
}

const Command* find_command(const std::string& name) {
  for (const Command& command : commands())
    if (name == command.name) return &command;
  return nullptr;
}

}  // namespace qm590
