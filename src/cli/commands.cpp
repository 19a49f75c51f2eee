/*
 * Holds the command line's vocabulary as data, with the lookups that search it. The table pairs a
 * command name with its usage texts, its options and the function that runs it, so a name found by
 * find_command leads straight to the code through run. It is built once, on the first call of
 * commands(), and handed out by reference; the pointers the lookups return point into it and stay
 * good until the program ends. The options of the program itself stand in a second table, which
 * the command lookups do not search.
 */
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
namespace {

// Options that several commands share.
constexpr CommandOption force_option{"--force", nullptr,
                                     "replaces an existing file that its owner may not write (read-only)"};
// The fourth value is the alias, so "-y" and "--yes" both lead find_command_option to a record
// named "--yes". A caller that goes by the name of the record found need not know the short form.
// The nullptr says that no value follows the option.
constexpr CommandOption yes_option{
    "--yes", nullptr, "goes on without asking, for a box and a radio already switched and cabled", "-y"};
// A plain flag: its value is nullptr, so the word after --json is read as something of its own and
// completion offers no value there.
constexpr CommandOption json_option{
    "--json", nullptr, "writes the result as one JSON document on standard output (keys in the manual)"};
// A function and not a constant, because the word the usage shows after -o differs from command to
// command: IMAGE, FILE.DAT, FILE.csv. That word also steers completion: FILE.csv gets the CSV
// files, FILE any file. Only the pointer is kept, so `value` must outlive the table; the string
// literals passed below do.
CommandOption output_option(const char* value) {
  // The alias is left at its default nullptr, since "-o" is itself the name and has no longer
  // form.
  return {"-o", value, "the file to write; - for standard output"};
}

}  // namespace

// The designated initializers must follow the order of the members in Command, or the entry does
// not compile. An entry that leaves out .example, as the second "ports" does, gets the empty
// string. Entries that share a name must also share their run function, because find_command
// answers the first of them whichever usage was typed. The words in .arguments are more than help
// text: completion reads the first of them to decide what to offer.
const std::vector<Command>& commands() {
  // A new command is one entry here and its own file.
  static const std::vector<Command> table = {
      {.name = "check",
       .arguments = "FILE.DAT [--json]",
       .summary = "runs the programming data check and prints the reference step in kHz",
       .run = check_command,
       .options = {json_option},
       .example = "qm590 check FLEET.DAT"},
      {.name = "encode",
       .arguments = "FILE.DAT -o IMAGE [--force]",
       .summary = "writes one pass of the radio image as Program sends it (17424 bytes)",
       .run = encode_command,
       .options = {output_option("IMAGE"), force_option},
       .example = "qm590 encode FLEET.DAT -o FLEET.IMG"},
      {.name = "decode",
       .arguments = "IMAGE -o FILE.DAT [--force]",
       .summary = "decodes a received radio image from the defaults, as a read does",
       .run = decode_command,
       .options = {output_option("FILE.DAT"), force_option},
       .example = "qm590 decode RECEIVED.IMG -o RECEIVED.DAT"},
      {.name = "sheet",
       .arguments = "FILE.DAT -o FILE [--force]",
       .summary = "writes the data sheet as it goes to the printer, 64 lines a page (- for standard output)",
       .run = sheet_command,
       .options = {output_option("FILE"), force_option},
       .example = "qm590 sheet FLEET.DAT -o - | lp"},
      {.name = "export",
       .arguments = "FILE.DAT -o FILE.csv [--all] [--force]",
       .summary = "writes the channels as a channel list in CHIRP's CSV layout; --all adds the radio's own columns",
       .run = export_command,
       .options = {output_option("FILE.csv"),
                   {"--all", nullptr,
                    "adds the seven columns of the radio's own values after CHIRP's 21, and the channels that "
                    "only transmit"},
                   force_option},
       .example = "qm590 export FLEET.DAT -o fleet.csv"},
      {.name = "import",
       .arguments = "FILE.csv -o FILE.DAT [--base BASE.DAT] [--renumber] [--force]",
       .summary = "writes a data file from a CSV channel list over BASE.DAT, else over the defaults; status 1 "
                  "when the file written fails the data check",
       .run = import_command,
       .options = {output_option("FILE.DAT"),
                   {"--base", "BASE.DAT", "the data file whose common data, band and channels the list goes over"},
                   {"--renumber", nullptr,
                    "takes the records in order as channels 1 to 13, whatever their Location"},
                   force_option},
       .example = "qm590 import repeaters.csv -o NEW.DAT --base FLEET.DAT"},
      {.name = "show",
       .arguments = "FILE.DAT [--wide | --json]",
       .summary = "prints every programmed channel in one table, then the common data",
       .run = show_command,
       .options = {{"--wide", nullptr, "the wider table, with the values spelled out"}, json_option},
       .example = "qm590 show FLEET.DAT"},
      {.name = "program",
       .arguments = "FILE.DAT [--port DEVICE...] [--ani FIRST | --ani-list FILE] [--repeat | --yes]",
       .summary = "programs the radio through the PB770 box on DEVICE (else the kept COM1, then COM2); several "
                  "DEVICEs side by side, --repeat batch after batch, each radio with its own ANI code from FIRST "
                  "up or from FILE; Ctrl-C, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2 or SIGALRM stop it after "
                  "the block in "
                  "progress (status 1 for Ctrl-C, 128 + the signal's number for a signal)",
       .run = program_command_line,
       .options = {{"--port", "DEVICE", "the serial device of a PB770 box; again for each further radio"},
                   {"--ani", "FIRST", "gives the radios FIRST, FIRST+1, ... for their ANI codes, in port order"},
                   {"--ani-list", "FILE", "gives the radios the ANI codes of FILE, one a line, in order"},
                   {"--repeat", nullptr, "asks after each batch whether to program the next radios"},
                   yes_option},
       .example = "qm590 program FLEET.DAT --port /dev/ttyUSB0"},
      {.name = "read",
       .arguments = "FILE.DAT [--port DEVICE] [--yes] [--force]",
       .summary = "reads the radio through the PB770 box on DEVICE (else the kept port) and writes its data to "
                  "the file",
       .run = read_command_line,
       .options = {{"--port", "DEVICE", "the serial device of the PB770 box"}, yes_option, force_option},
       .example = "qm590 read OLD.DAT --port /dev/ttyUSB0"},
      // Two usages of one command: the listing, and keeping a device.
      {.name = "ports",
       .arguments = "[DEVICE...] [--json]",
       .summary = "lists the serial devices: what each is, its COM port, and whether it can be used",
       .run = ports_command,
       .options = {json_option},
       .example = "qm590 ports --set com1 /dev/ttyUSB0"},
      {.name = "ports",
       .arguments = "--set com1|com2 DEVICE|none",
       .summary = "keeps the device of COM1 or COM2 in ports.conf for the full screen and the transfers",
       .run = ports_command,
       .options = {{"--set", "com1|com2 DEVICE|none", "keeps the device (or none) for COM1 or COM2"}}},
      {.name = "verify",
       .arguments = "FILE.DAT [--port DEVICE] [--ani CODE] [--yes] [--json]",
       .summary = "reads the radio through the PB770 box on DEVICE (else the kept port) and says whether it holds "
                  "FILE.DAT (with CODE for its ANI code); differences as FILE -> RADIO",
       .run = verify_command_line,
       .options = {{"--port", "DEVICE", "the serial device of the PB770 box"},
                   {"--ani", "CODE", "the ANI code the radio was given in a fleet"},
                   yes_option,
                   json_option},
       .example = "qm590 verify FLEET.DAT --port /dev/ttyUSB0"},
      {.name = "diff",
       .arguments = "A.DAT B.DAT [--json]",
       .summary = "lists what differs between two data files as the radio would hold them, A -> B; status 0 the "
                  "same, 1 different, 2 trouble",
       .run = diff_command,
       .options = {json_option},
       .example = "qm590 diff FLEET.DAT OLD.DAT"},
      {.name = "journal",
       .arguments = "[--json | --restore N -o FILE.DAT [--force]]",
       .summary = "lists the transfers kept in the journal, newest first, numbered from the oldest; --restore "
                  "decodes the image of entry N",
       .run = journal_command,
       .options = {json_option,
                   {"--restore", "N", "the entry to decode, 1 being the oldest (also --restore=N)"},
                   output_option("FILE.DAT"),
                   force_option},
       .example = "qm590 journal --restore \"$(qm590 journal | head -n 1 | cut -d ' ' -f 1)\" -o LAST.DAT"},
  };
  // The reference is to the static table, not to a copy. Callers may keep pointers to its entries,
  // but could not if this returned by value.
  return table;
}

// A linear search by exact text, case included: "check" is found, "Check" and the empty string are
// not and give nullptr. For "ports" the answer is the listing entry, so its options are not the
// whole of what the command takes; find_command_option looks through both entries.
const Command* find_command(const std::string& name) {
  // Iterating by reference matters here: a copy of the entry would be gone by the time its address
  // was used.
  for (const Command& command : commands())
    if (name == command.name) return &command;
  // An unknown name is no error at this level; the caller has to test for nullptr before it uses
  // run.
  return nullptr;
}

// The option must be the bare word: "--restore" is found for "journal", while "--restore=3" is
// not, so a caller splits at the "=" first. --help and -h stand in no command's list and give
// nullptr here.
const CommandOption* find_command_option(const std::string& command, const std::string& option) {
  // The search does not stop at the first entry of the name. For "ports" and "--set" the first
  // entry offers only --json, and the match comes from the second.
  for (const Command& entry : commands()) {
    // One side is a std::string, so this compares the text and not the pointers.
    if (command != entry.name) continue;
    // The alias is tested for nullptr before the comparison, since comparing a std::string with a
    // null pointer is undefined. Where two entries of a name list the same option, the earlier
    // record is the answer.
    for (const CommandOption& o : entry.options)
      if (option == o.name || (o.alias != nullptr && option == o.alias)) return &o;
  }
  // Reached both when the command is unknown and when the command is known but does not take the
  // option; the result does not tell the two apart.
  return nullptr;
}

// Kept apart from commands() because these options belong to no command. Completion reads them
// too: those with a value, --com1 and --com2, tell its script which words to step over when it
// looks for the command.
const std::vector<CommandOption>& program_options() {
  // Static for the same reason as the command table: what is returned is a reference, and it has
  // to outlive the call.
  static const std::vector<CommandOption> table = {
      {"--com1", "DEVICE", "the serial device that stands for COM1, or none"},
      {"--com2", "DEVICE", "the serial device that stands for COM2, or none"},
      {"--help", nullptr, "shows this text", "-h"},
      {"--version", nullptr, "shows the version"},
  };
  // The same table on every call, in the order written above.
  return table;
}

}  // namespace qm590
