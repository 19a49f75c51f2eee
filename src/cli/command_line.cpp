#include "cli/command_line.h"

#include <algorithm>
#include <iostream>

#include "cli/command_support.h"
#include "qm590_version.h"  // written by the build: the project version and the git description

namespace qm590 {
namespace {

// An option's value never looks like an option: `--port --yes` (an empty
// shell variable before it) must not take --yes as the device. A lone "-"
// stays a value (standard output).
bool value_is_option(const std::string& value) { return value.size() > 1 && value[0] == '-'; }

std::string value_refused(const std::string& option, const char* value_name, const std::string& value) {
  return option + " needs a value (" + value_name + "); " + value + " begins with - and is never taken as one";
}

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
  if (value.empty()) {
    error = "option " + option + " needs a device or none";
    return false;
  }
  if (value_is_option(value)) {
    error = value_refused(option, "DEVICE", value);
    return false;
  }
  return true;
}

// A command's arguments in the form its function takes them. The options
// of its table entry decide what takes a value.
bool command_arguments(const Command& command, const std::vector<std::string>& args, ProgramOptions& options,
                       std::string& error) {
  // Help wins over whatever else is on the line, "--port --help" too.
  for (auto arg = args.begin(); arg != options_end(args); ++arg)
    if (*arg == "--help" || *arg == "-h") options.help = true;
  if (options.help) return true;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--") {
      // The end of the options: the rest are files or devices, as given.
      options.command_args.insert(options.command_args.end(), args.begin() + static_cast<std::ptrdiff_t>(i),
                                  args.end());
      break;
    }
    std::string arg = args[i];
    std::string value;
    bool value_given = false;
    if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg.resize(equals);
      value_given = true;
    }
    const CommandOption* option = find_command_option(command.name, arg);
    if (option == nullptr) {
      // Not one of the table's: the command itself says what is wrong.
      options.command_args.push_back(args[i]);
      continue;
    }
    if (option->value == nullptr) {
      if (value_given) {
        error = arg + " takes no value";
        return false;
      }
      if (option->name == std::string_view("--force")) options.force = true;
      else options.command_args.push_back(option->name);  // -y as --yes
      continue;
    }
    options.command_args.push_back(option->name);
    if (!value_given) {
      if (i + 1 >= args.size()) continue;  // the command names what is missing
      value = args[++i];
    }
    if (value_is_option(value)) {
      error = value_refused(arg, option->value, value);
      return false;
    }
    options.command_args.push_back(value);
  }
  return true;
}

// "  --port DEVICE   text" lines, the texts in one column.
std::string option_lines(const std::vector<const CommandOption*>& options) {
  std::size_t width = 0;
  auto head = [](const CommandOption& o) {
    return (o.alias ? std::string(o.alias) + ", " : "") + o.name + (o.value ? std::string(" ") + o.value : "");
  };
  for (const CommandOption* o : options) width = std::max(width, head(*o).size());
  std::string text;
  for (const CommandOption* o : options) {
    std::string line = "  " + head(*o);
    line.resize(width + 5, ' ');
    text += line + o->text + "\n";
  }
  return text;
}

}  // namespace

bool parse_command_line(const std::vector<std::string>& args, ProgramOptions& options, std::string& error) {
  options = {};
  if (!args.empty()) {
    if (const Command* command = find_command(args[0])) {
      options.command = command;
      return command_arguments(*command, {args.begin() + 1, args.end()}, options, error);
    }
  }
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      // The full screen takes no file: what follows can only be a mistake.
      if (i + 1 < args.size()) {
        error = "unexpected argument " + args[i + 1];
        return false;
      }
    } else if (arg == "--help" || arg == "-h") {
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
      error = find_command(arg) ? "the command " + arg + " comes first, before any option"
                                : "unknown command " + arg;
      return false;
    }
  }
  return true;
}

int run_command_line(const ProgramOptions& options) {
  if (options.command != nullptr && options.help) {
    std::cout << command_help_text(options.command->name);
    return finish_standard_output(command_succeeded);
  }
  if (options.help) {
    std::cout << help_text();
    return finish_standard_output(command_succeeded);
  }
  if (options.version) {
    std::cout << version_text();
    return finish_standard_output(command_succeeded);
  }
  if (options.command == nullptr) return command_misused;
  set_force_replace(options.force);
  return finish_standard_output(options.command->run(options.command_args));
}

std::string usage_text() {
  std::string text = "usage: qm590 [--com1 DEVICE] [--com2 DEVICE]\n";
  for (const Command& command : commands())
    text += std::string("       qm590 ") + command.name + " " + command.arguments + "\n";
  text += "       qm590 --help | --version\n";
  text += "       qm590 COMMAND --help\n";
  return text;
}

std::string help_text() {
  std::vector<const CommandOption*> options;
  for (const CommandOption& o : program_options()) options.push_back(&o);
  std::string text =
      "qm590: programming tool for the QM590 two-way radio through the PB770 interface box.\n"
      "Without a command it is the full-screen tool; it works in the current directory\n"
      "(display.cfg and the .DAT data files).\n\n" +
      usage_text() + "\noptions:\n" + option_lines(options);
  if (!commands().empty()) {
    text += "\ncommands (qm590 COMMAND --help tells more):\n";
    for (const Command& command : commands()) {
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

std::string command_help_text(const std::string& name) {
  std::string usage, summary, example;
  std::vector<const CommandOption*> options;
  for (const Command& command : commands()) {
    if (name != command.name) continue;
    usage += (usage.empty() ? "usage: qm590 " : "       qm590 ") + name + " " + command.arguments + "\n";
    summary += std::string(command.summary) + "\n";
    for (const CommandOption& o : command.options) options.push_back(&o);
    if (example.empty()) example = command.example;
  }
  if (usage.empty()) return {};
  static const CommandOption help_option{"--help", nullptr, "shows this text", "-h"};
  options.push_back(&help_option);
  std::string text = usage + "\n" + summary + "\noptions:\n" + option_lines(options);
  if (!example.empty()) text += "\nexample:\n  " + example + "\n";
  return text;
}

std::string version_text() { return std::string("qm590 ") + QM590_VERSION + "\n"; }

}  // namespace qm590
