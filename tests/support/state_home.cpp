/*
 * Reads the journal back as lines and masks time stamps, so that tests can compare lines whose
 * time differs from run to run.
 */
#include "support/state_home.h"

#include <fstream>
#include <string_view>
#include <vector>

namespace qm590::testing {

std::vector<std::string> StateHome::journal_lines() const {
  std::vector<std::string> lines;
  std::ifstream in(journal() / "journal.log", std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string StateHome::without_time(const std::string& line, std::size_t at) {
  static constexpr std::string_view form = "dddd-dd-dd dd:dd:dd sdddd";
  // The form takes 25 characters, so with at = 0 a line of 24 comes back as it is.
  if (line.size() < at + form.size()) return line;
  for (std::size_t i = 0; i < form.size(); ++i) {
    const char c = line[at + i];
    const bool fits = form[i] == 'd' ? c >= '0' && c <= '9' : form[i] == 's' ? c == '+' || c == '-' : c == form[i];
    if (!fits) return line;
  }
  return line.substr(0, at) + "TIME" + line.substr(at + form.size());
}

}  // namespace qm590::testing
