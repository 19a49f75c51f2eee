/*
 * Turns the program's arguments into ProgramOptions and builds the usage, help and version texts.
 * The first argument picks the path: a name in the command table takes all the later arguments
 * unparsed, anything else is read as options of the full-screen tool. The parser, the usage and
 * the help all work from that one table, so they agree on which commands there are.
 */
#include "cli/command_line.h"

#include "qm590_version.h"  // written by the build: the project version and the git description

namespace qm590 {
namespace {

// The caller has matched arg as the bare option or as the option with "=". In the two-word form i
// moves onto the value, so the caller's loop does not take the device for an argument of its own.
bool port_option(const std::string& arg, const char* name, std::string& value,
                 const std::vector<std::string>& args, std::size_t& i, std::string& error) {
  std::string option = std::string("--") + name;
  if (arg == option) {
    if (i + 1 >= args.size()) {
      error = "option " + option + " needs a device or none";
      return false;
    }
    value = args[++i];
  } else {
    value = arg.substr(option.size() + 1);  // --com1=DEVICE
  }
  // Catches "--com1=" and an empty word after --com1; an empty string in ProgramOptions means the
  // built-in candidates, not a choice.
  if (value.empty()) {
    error = "option " + option + " needs a device or none";
    return false;
  }
  return true;
}

}  // namespace

bool parse_command_line(const std::vector<std::string>& args, ProgramOptions& options, std::string& error) {
  options = {};
  if (!args.empty()) {
    if (const Command* command = find_command(args[0])) {
      options.command = command;
      options.command_args.assign(args.begin() + 1, args.end());
      return true;
    }
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--com1" || arg.starts_with("--com1=")) {
      if (!port_option(arg, "com1", options.com1, args, i, error)) return false;
    } else if (arg == "--com2" || arg.starts_with("--com2=")) {
      if (!port_option(arg, "com2", options.com2, args, i, error)) return false;
    } else if (arg.starts_with("-")) {
      error = "unknown option " + arg;
      return false;
    } else {
      // A command counts only in first place, so "--com1 none check" ends here with the message
      // about order.
      error = find_command(arg) ? "the command " + arg + " comes first, before any option"
                                : "unknown command " + arg;
      return false;
    }
  }
  return true;
}

std::string usage_text() {
  std::string text = "usage: qm590 [--com1 DEVICE] [--com2 DEVICE]\n";
  for (const Command& command : commands())
    text += std::string("       qm590 ") + command.name + " " + command.arguments + "\n";
  text += "       qm590 --help | --version\n";
  return text;
}

std::string help_text() {
  std::string text =
      "qm590: programming tool for the QM590 two-way radio through the PB770 interface box.\n"
      "Without a command it is the full-screen tool; it works in the current directory\n"
      "(display.cfg and the .DAT data files).\n\n" +
      usage_text() +
      "\noptions:\n"
      "  --com1 DEVICE   the serial device that stands for COM1, or none\n"
      "  --com2 DEVICE   the serial device that stands for COM2, or none\n"
      "  --help          shows this text\n"
      "  --version       shows the version\n";
  if (!commands().empty()) {
    text += "\ncommands:\n";
    for (const Command& command : commands()) {
      // "  encode FILE.DAT -o IMAGE" is 26 characters and gets padded to 34; the arguments of
      // import alone are 38, so its summary moves to the next line.
      constexpr std::size_t summary_column = 34;
      std::string head = std::string("  ") + command.name + " " + command.arguments;
      // A usage too long for the column puts its summary on the next line, under the others.
      if (head.size() >= summary_column) head += "\n" + std::string(summary_column, ' ');
      else head.resize(summary_column, ' ');
      text += head + " " + command.summary + "\n";
    }
  }
  return text;
}

std::string version_text() { return std::string("qm590 ") + QM590_VERSION + "\n"; }

}  // namespace qm590
