#include "app/commands.h"

// Each command lives in the module it reuses; its header goes here.
#include "app/command_transfer.h"
#include "files/sheet_command.h"

namespace qm590 {

const std::vector<Command>& commands() {
  // A new command is one line here and its own file.
  static const std::vector<Command> table = {
      {"sheet", "FILE.DAT -o FILE", "writes the data sheet as it goes to the printer (- for standard output)",
       sheet_command},
      {"program", "FILE.DAT --port DEVICE [--yes]",
       "programs the radio with the data file through the PB770 box on DEVICE", program_command_line},
      {"read", "FILE.DAT --port DEVICE [--yes]",
       "reads the radio through the PB770 box on DEVICE and writes its data to the file", read_command_line},
  };
  return table;
}

const Command* find_command(const std::string& name) {
  for (const Command& command : commands())
    if (name == command.name) return &command;
  return nullptr;
}

}  // namespace qm590
