#include "support/command_run.h"

#include <gtest/gtest.h>

#include "cli/commands.h"

namespace qm590::testing {

CommandRun run_command(const char* name, const std::vector<std::string>& args) {
  const Command* command = find_command(name);
  if (command == nullptr) {
    ADD_FAILURE() << "no " << name << " command in the table";
    return {-1, "", ""};
  }
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const int status = command->run(args);
  std::string out = ::testing::internal::GetCapturedStdout();
  return {status, out, ::testing::internal::GetCapturedStderr()};
}

std::vector<std::string> in_dir(const TempDir& dir, const std::vector<std::string>& args) {
  std::vector<std::string> out;
  for (std::string arg : args) out.push_back(arg.starts_with("@") ? dir.path().string() + arg.substr(1) : arg);
  return out;
}

}  // namespace qm590::testing
