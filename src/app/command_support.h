#pragma once
// What the sub-commands share: their one-line messages on standard error and
// the reading of the data file a command is given.

#include <iostream>
#include <string>

#include "model/programming_data.h"

namespace qm590 {

// "qm590: COMMAND: message" and the command's usage line; answers 2.
int command_usage_error(const std::string& command, const std::string& message, std::ostream& err = std::cerr);
// "qm590: NAME: reason"; answers 1.
int command_failure(const std::string& name, const std::string& reason, std::ostream& err = std::cerr);
// The system's text of an errno value, in lower case as the messages use it.
std::string errno_text(int error_number);

// The data file of that name or path onto data, as Load does. False with the
// reason (a system error, or not a data file of the radio) when it cannot.
bool read_data_file_named(const std::string& name, ProgrammingData& data, std::string& reason);

}  // namespace qm590
