/*
 * Checks how a list of arguments, given without the program's name, turns into ProgramOptions or a
 * one-line error, and what the program prints in return. Tests of the parser alone call
 * parse_command_line and compare the options or the message. Tests of the printed result use
 * run_line, which goes on to run_command_line or usage_error and captures both streams. The parser
 * needs to know the command, because the options a command declares decide which words take a
 * value, which are split at an equals sign and which pass through untouched.
 */
#include "cli/command_line.h"

#include "cli/command_support.h"

#include <gtest/gtest.h>

namespace qm590 {
namespace {

// An empty command line is valid and leaves both ports empty, which differs from the word none
// given by the user. With port options alone, command stays null.
TEST(ParseCommandLine, PortOptionsHelpAndVersion) {
  struct Case {
    std::vector<std::string> args;
    std::string com1, com2;
    bool help, version;
  };
  const Case cases[] = {
      {{}, "", "", false, false},
      {{"--com1", "/dev/pts/3", "--com2", "none"}, "/dev/pts/3", "none", false, false},
      {{"--com2=/dev/ttyUSB0"}, "", "/dev/ttyUSB0", false, false},
      {{"--help"}, "", "", true, false},
      {{"-h"}, "", "", true, false},
      {{"--version"}, "", "", false, true},
      {{"--com1", "none", "--com1", "/dev/pts/4"}, "/dev/pts/4", "", false, false},  // the last one counts
  };
  for (const auto& c : cases) {
    // New options for each case, so no value can carry over from the case before.
    ProgramOptions options;
    std::string error;
    ASSERT_TRUE(parse_command_line(c.args, options, error)) << error;
    EXPECT_EQ(options.com1, c.com1);
    EXPECT_EQ(options.com2, c.com2);
    EXPECT_EQ(options.help, c.help);
    EXPECT_EQ(options.version, c.version);
    EXPECT_EQ(options.command, nullptr);
  }
}

// The messages carry no program name; that is added when they are reported. An empty value after
// the equals sign gives the same error as a missing one. --port is unknown here because it belongs
// to commands such as read, and no command has been named. A bare word is taken as a command name,
// but after -- it is an argument.
TEST(ParseCommandLine, UsageErrorsSayWhatIsWrongInOneLine) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--com1"}, "option --com1 needs a device or none"},
      {{"--com2="}, "option --com2 needs a device or none"},
      {{"--port", "x"}, "unknown option --port"},
      {{"frobnicate"}, "unknown command frobnicate"},
      {{"--com1", "none", "extra"}, "unknown command extra"},
      {{"--com1", "none", "--", "F.DAT"}, "unexpected argument F.DAT"},  // the full screen takes no file
  };
  for (const auto& [args, message] : cases) {
    ProgramOptions options;
    std::string error;
    EXPECT_FALSE(parse_command_line(args, options, error));
    EXPECT_EQ(error, message);
  }
}

}  // namespace
}  // namespace qm590

namespace qm590 {
namespace {

// The whole command line as main runs it, with what it printed.
struct LineRun {
  int status;
  std::string out, err;
};
// A failed parse may still have set command, when the error comes after a known name; the message
// and the usage are then those of that command. Otherwise the name of the program stands in.
LineRun run_line(const std::vector<std::string>& args) {
  ProgramOptions options;
  std::string error;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  int status = parse_command_line(args, options, error)
                   ? run_command_line(options)
                   : usage_error(options.command ? options.command->name : "qm590", error);
  // Values in braces are evaluated from left to right. Both captures have to end here, before a
  // failed check prints, or its text would be swallowed with the output.
  LineRun r{status, ::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
  // The setting lives outside ProgramOptions and would outlast this run, so a line with --force
  // could change how a later test treats existing files.
  set_force_replace(false);
  return r;
}

// The loop runs over the table of commands itself, so a command added there without full help
// fails here with no change to the test.
TEST(CommandHelp, EveryCommandHasItsOwnHelpWithOptionsAndAnExample) {
  for (const Command& command : commands()) {
    for (const char* flag : {"--help", "-h"}) {
      // Help wins over anything else on the line, a usage error included.
      const LineRun r = run_line({command.name, "--bogus", "--port", flag});
      // The space after the name makes sure the whole name was printed and not just the start of a
      // longer one.
      const std::string first = "usage: qm590 " + std::string(command.name) + " ";
      EXPECT_EQ(r.status, 0) << command.name << " " << flag;
      EXPECT_EQ(r.out.substr(0, first.size()), first) << r.out;
      EXPECT_EQ(r.err, "") << command.name;
      EXPECT_NE(r.out.find("\noptions:\n"), std::string::npos) << r.out;
      EXPECT_NE(r.out.find("  -h, --help "), std::string::npos) << r.out;
      // Expected rows are built from the same table the parser uses. An option --yes with the
      // alias -y and no value must appear as "  -y, --yes  ", and --port with the value DEVICE as
      // "  --port DEVICE  ". The two spaces at the end catch a row that shows more than the table
      // declares.
      for (const CommandOption& o : command.options)
        EXPECT_NE(r.out.find("\n  " + (o.alias ? std::string(o.alias) + ", " : "") + o.name +
                             (o.value ? std::string(" ") + o.value : "") + "  "),
                  std::string::npos)
            << command.name << " --help lacks " << o.name << "\n"
            << r.out;
      EXPECT_NE(r.out.find("\nexample:\n  qm590 " + std::string(command.name) + " "), std::string::npos) << r.out;
    }
  }
  // The ports command has two usages, both in its help.
  const LineRun ports = run_line({"ports", "-h"});
  EXPECT_NE(
      ports.out.find("usage: qm590 ports [DEVICE...] [--json]\n       qm590 ports --set com1|com2 DEVICE|none\n"),
      std::string::npos)
      << ports.out;
}

// The name of the command is left out of command_args, and --force is lifted out into its own
// field. An option the command does not declare is not split: --unknown=1 stays one word. After --
// nothing is interpreted, so --force there stays an argument and force stays false; the -- itself
// is passed on, so the command can tell the two parts apart.
TEST(CommandArguments, LongOptionsTakeTheirValueAfterAnEqualsSign) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> command_args;
    bool force;
  };
  const Case cases[] = {
      {{"read", "A.DAT", "--port=/dev/pts/3", "--yes"}, {"A.DAT", "--port", "/dev/pts/3", "--yes"}, false},
      {{"import", "l.csv", "-o", "-", "--base=B.DAT"}, {"l.csv", "-o", "-", "--base", "B.DAT"}, false},
      {{"journal", "--restore=2", "-o", "X.DAT", "--force"}, {"--restore", "2", "-o", "X.DAT"}, true},
      {{"ports", "--set=com1", "/dev/pts/4"}, {"--set", "com1", "/dev/pts/4"}, false},
      {{"read", "A.DAT", "--port="}, {"A.DAT", "--port", ""}, false},        // the command says it is empty
      {{"check", "--unknown=1", "A.DAT"}, {"--unknown=1", "A.DAT"}, false},  // and what it does not know
      {{"decode", "I", "-o", "D.DAT", "--force"}, {"I", "-o", "D.DAT"}, true},
      {{"read", "A.DAT", "-y"}, {"A.DAT", "--yes"}, false},  // the one-letter form, as its long name
      // -- ends the options: what follows goes to the command as it is.
      {{"show", "--", "--help"}, {"--", "--help"}, false},
      {{"check", "--", "-odd.DAT", "--force"}, {"--", "-odd.DAT", "--force"}, false},
      {{"decode", "-", "-o", "-", "--", "-x"}, {"-", "-o", "-", "--", "-x"}, false},
  };
  for (const Case& c : cases) {
    ProgramOptions options;
    std::string error;
    ASSERT_TRUE(parse_command_line(c.args, options, error)) << error;
    EXPECT_EQ(options.command_args, c.command_args) << c.args[0];
    EXPECT_EQ(options.force, c.force) << c.args[0];
    // Holds for the line show -- --help as well, where the word is an argument and not a request
    // for help.
    EXPECT_FALSE(options.help);
  }
}

// The rule covers both forms, --port -x and --port=-x, and the port options that stand before a
// command. The price is that a file whose name begins with a dash cannot be given as the value of
// an option in that form.
TEST(CommandArguments, AValueNeverBeginsWithADash) {
  // `--port $PORT --yes` with PORT empty must not take --yes as the device.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"program", "F.DAT", "--port", "--yes"},
       "--port needs a value (DEVICE); --yes begins with - and is never taken as one"},
      {{"read", "F.DAT", "--port=-x"},
       "--port needs a value (DEVICE); -x begins with - and is never taken as one"},
      {{"sheet", "F.DAT", "-o", "--force"},
       "-o needs a value (FILE); --force begins with - and is never taken as one"},
      {{"program", "F.DAT", "--yes=1"}, "--yes takes no value"},
      {{"--com1", "--com2"}, "--com1 needs a value (DEVICE); --com2 begins with - and is never taken as one"},
  };
  for (const auto& [args, message] : cases) {
    ProgramOptions options;
    std::string error;
    EXPECT_FALSE(parse_command_line(args, options, error)) << message;
    EXPECT_EQ(error, message);
  }
  // As main reports it: the message, then the command's usage, status 2.
  const LineRun r = run_line({"program", "F.DAT", "--port", "--yes"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(
      r.err,
      "qm590: program: --port needs a value (DEVICE); --yes begins with - and is never taken as one\n"
      "usage: qm590 program FILE.DAT [--port DEVICE...] [--ani FIRST | --ani-list FILE] [--repeat | --yes]\n");
  // A lone "-" is standard output, a value like any other.
  ProgramOptions options;
  std::string error;
  // Parsing alone is enough here: the line is accepted without running sheet, so F.DAT need not
  // exist.
  EXPECT_TRUE(parse_command_line({"sheet", "F.DAT", "-o", "-"}, options, error)) << error;
}

}  // namespace
}  // namespace qm590
