#pragma once
// The channel list in and out of a data file as CSV, and all channels of a
// data file in one table:
//   qm590 export FILE.DAT -o FILE.csv [--all]
//   qm590 import FILE.csv -o FILE.DAT [--base BASE.DAT] [--renumber]
//   qm590 show FILE.DAT [--wide]

#include <string>
#include <vector>

#include "model/programming_data.h"

namespace qm590 {

// The arguments after the command's name. 0 done; 1 when an input cannot be
// read or is refused (import names every refused record), or the output
// cannot be written, and for import also when the data file it wrote fails
// the data check; 2 on a usage error. Failures go to standard error, one line
// each.
int export_command(const std::vector<std::string>& args);
int import_command(const std::vector<std::string>& args);
int show_command(const std::vector<std::string>& args);

// The overview that show prints: a row for every channel with a receive
// frequency, then the common data. It fits 79 columns in short words that
// notes below the table explain; wide, the values are as the editors show
// them, one line each.
std::string channel_overview(const ProgrammingData& data, bool wide = false);

}  // namespace qm590
