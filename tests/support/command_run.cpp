/*
 * Finds a sub-command in the table and runs it inside the test process, catching both output
 * streams.
 */
#include "support/command_run.h"

#include <gtest/gtest.h>

#include "cli/commands.h"

namespace qm590::testing {

CommandRun run_command(const char* name, const std::vector<std::string>& args) {
  const Command* command = find_command(name);
  if (command == nullptr) {
    // ADD_FAILURE does not leave the function, so a placeholder result is returned.
    ADD_FAILURE() << "no " << name << " command in the table";
    return {-1, "", ""};
  }
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int status = command->run(args);
  std::string out = ::testing::internal::GetCapturedStdout();
  return {status, out, ::testing::internal::GetCapturedStderr()};
}

}  // namespace qm590::testing
