#pragma once
// XDG_STATE_HOME in a fresh temporary folder for the life of a test, so that
// what the program keeps for its user (the journal) never reaches the real
// home. The value before is put back at the end.

#include <filesystem>
#include <string>
#include <vector>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace qm590::testing {

class StateHome {
 public:
  StateHome() = default;
  StateHome(const StateHome&) = delete;
  StateHome& operator=(const StateHome&) = delete;

  // The state home itself, and the journal folder the program uses in it.
  const std::filesystem::path& path() const { return dir_.path(); }
  std::filesystem::path journal() const { return dir_.path() / "qm590" / "journal"; }
  // The lines of journal.log, oldest first; none when there is no log.
  std::vector<std::string> journal_lines() const;
  // A line with its time stamp ("2026-12-25 11:16:03 +0000") at `at` put as
  // "TIME"; the line unchanged when no time of that form stands there.
  static std::string without_time(const std::string& line, std::size_t at = 0);

 private:
  TempDir dir_;
  ScopedEnv variable_{"XDG_STATE_HOME", dir_.path().c_str()};
};

}  // namespace qm590::testing
