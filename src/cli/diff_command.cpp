/*
 * Compares two data files through radio_differences and maps the result to a status: the arguments
 * are sorted into file names first, then both files load, then the differences go out as text
 * lines or as one JSON document.
 */
#include "cli/diff_command.h"

#include "cli/command_support.h"
#include "cli/data_diff.h"
#include "cli/json_output.h"
#include "model/programming_data.h"

namespace qm590 {

int diff_command(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  const bool json = take_flag(args, "--json");
  std::vector<std::string> files;
  // Looked up after take_flag, which may change args and so invalidate iterators into it. Words
  // after this position are taken as file names even when they look like options.
  const auto operands = options_end(args);
  for (auto at = args.begin(); at != args.end(); ++at) {
    if (at == operands) continue;
    const std::string& arg = *at;
    if (at < operands && is_option_word(arg)) return usage_error("diff", "unknown option " + arg);
    if (files.size() == 2) return usage_error("diff", "two data files only, " + arg + " is one too many");
    files.push_back(arg);
  }
  if (files.size() < 2)
    return usage_error("diff",
                       files.empty() ? "the two data files are missing" : "the second data file is missing");
  ProgrammingData data[2];
  for (int i = 0; i < 2; ++i) {
    // command_failed already says that the files differ, so a file that does not load needs a
    // status of its own.
    if (!load_command_data(files[static_cast<std::size_t>(i)], data[i])) return command_misused;
  }
  const std::vector<ValueDifference> differences = radio_differences(data[0], data[1]);
  const int status = differences.empty() ? command_succeeded : command_failed;
  if (json) {
    write_command_output("-", diff_json(files[0], files[1], differences));
    return status;
  }
  std::string text;
  for (const std::string& line : difference_lines(differences)) text += line + "\n";
  if (text.empty()) return command_succeeded;
  write_command_output("-", text);
  return command_failed;
}

}  // namespace qm590
