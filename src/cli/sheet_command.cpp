/*
 * Parses the arguments, loads the data file, formats its sheet and writes it, ending at the first
 * step that fails.
 */
#include "cli/sheet_command.h"

#include "cli/command_support.h"
#include "files/data_sheet.h"
#include "model/programming_data.h"

namespace qm590 {

int sheet_command(const std::vector<std::string>& args) {
  CommandFiles files;
  if (int status = parse_command_files({"sheet", "data file", true}, args, files); status != command_succeeded) {
    return status;
  }
  ProgrammingData data;
  if (!load_command_data(files.input, data)) return command_failed;
  // The output is written only after the load succeeds, so a bad data file never gets this far.
  if (!write_command_output(files.output, format_data_sheet(data))) return command_failed;
  return command_succeeded;
}

}  // namespace qm590
