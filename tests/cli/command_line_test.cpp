/*
 * Checks how the program's own arguments are turned into ProgramOptions, or into a one-line error
 * when they cannot be used.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

namespace qm590 {
namespace {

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
    // Each row starts from fresh options, since a value left by the row before could pass for a
    // parsed one.
    ProgramOptions options;
    std::string error;
    ASSERT_TRUE(parse_command_line(c.args, options, error)) << error;
    EXPECT_EQ(options.com1, c.com1);
    EXPECT_EQ(options.com2, c.com2);
    EXPECT_EQ(options.help, c.help);
    EXPECT_EQ(options.version, c.version);
    // No word in these rows names a command, so the pointer stays null even when port options are
    // given.
    EXPECT_EQ(options.command, nullptr);
  }
}

TEST(ParseCommandLine, UsageErrorsSayWhatIsWrongInOneLine) {
  // A value may follow the option or an equals sign, and both forms refuse a missing one. Any word
  // that is not an option is taken as a command name, also after valid options.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--com1"}, "option --com1 needs a device or none"},
      {{"--com2="}, "option --com2 needs a device or none"},
      {{"--port", "x"}, "unknown option --port"},
      {{"frobnicate"}, "unknown command frobnicate"},
      {{"--com1", "none", "extra"}, "unknown command extra"},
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
