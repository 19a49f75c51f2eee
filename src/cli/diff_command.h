#pragma once
// qm590 diff A.DAT B.DAT: whether two data files program the same radio, and
// if not, what differs (one line per value, see data_diff.h). 0 the same
// radio, nothing printed; 1 the differences on standard output, or a file
// that cannot be read (one line on standard error); 2 a usage error.

#include <string>
#include <vector>

namespace qm590 {

int diff_command(const std::vector<std::string>& args);

}  // namespace qm590
