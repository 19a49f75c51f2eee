#include "cli/commands.h"

// Each command, or family of commands, has its own file in cli/.
#include "cli/channel_commands.h"
#include "cli/image_commands.h"
#include "cli/sheet_command.h"
#include "cli/transfer_commands.h"

namespace qm590 {

const std::vector<Command>& commands() {
  // A new command is one line here and its own file.
  static const std::vector<Command> table = {
      {"check", "FILE.DAT", "runs the programming data check and prints the reference step in kHz", check_command},
      {"encode", "FILE.DAT -o IMAGE", "writes one pass of the radio image as Program sends it (17424 bytes)",
       encode_command},
      {"decode", "IMAGE -o FILE.DAT", "decodes a received radio image from the defaults, as a read does",
       decode_command},
      {"sheet", "FILE.DAT -o FILE", "writes the data sheet as it goes to the printer (- for standard output)",
       sheet_command},
      {"export", "FILE.DAT -o FILE.csv",
       "writes the channels as a CSV channel list, as repeater directories lay them out",
       export_command},
      {"import", "FILE.csv -o FILE.DAT [--base BASE.DAT]",
       "writes a data file from a CSV channel list over BASE.DAT, else over the defaults",
       import_command},
      {"show", "FILE.DAT", "prints every programmed channel in one table, then the common data", show_command},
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
