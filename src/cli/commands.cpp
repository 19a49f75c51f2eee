#include "cli/commands.h"

// Each command, or family of commands, has its own file in cli/.
#include "cli/channel_commands.h"
#include "cli/diff_command.h"
#include "cli/image_commands.h"
#include "cli/journal_command.h"
#include "cli/ports_command.h"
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
      {"program", "FILE.DAT [--port DEVICE...] [--ani FIRST | --ani-list FILE] [--repeat | --yes]",
       "programs the radio through the PB770 box on DEVICE (else the kept COM1, then COM2); several DEVICEs "
       "side by side, --repeat batch after batch, each radio with its own ANI code from FIRST up or from FILE; "
       "Ctrl-C, SIGTERM or SIGHUP stop it after the block in progress (status 1 for Ctrl-C, 128 + the signal's "
       "number for a signal)",
       program_command_line},
      {"read", "FILE.DAT [--port DEVICE] [--yes]",
       "reads the radio through the PB770 box on DEVICE (else the kept port) and writes its data to the file",
       read_command_line},
      // Two usages of one command: the listing, and keeping a device.
      {"ports", "[DEVICE...]", "lists the serial devices: what each is, its COM port, and whether it can be used",
       ports_command},
      {"ports", "--set com1|com2 DEVICE|none",
       "keeps the device of COM1 or COM2 in ports.conf for the full screen and the transfers", ports_command},
      {"verify", "FILE.DAT [--port DEVICE] [--ani CODE] [--yes]",
       "reads the radio through the PB770 box on DEVICE (else the kept port) and says whether it holds FILE.DAT "
       "(with CODE for its ANI code)",
       verify_command_line},
      {"diff", "A.DAT B.DAT", "lists what differs between two data files as the radio would hold them",
       diff_command},
      {"journal", "[--restore N -o FILE.DAT]",
       "lists the transfers kept in the journal, newest first; --restore decodes the image of entry N",
       journal_command},
  };
  return table;
}

const Command* find_command(const std::string& name) {
  for (const Command& command : commands())
    if (name == command.name) return &command;
  return nullptr;
}

}  // namespace qm590
