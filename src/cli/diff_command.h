#pragma once
// qm590 diff A.DAT B.DAT: whether two data files program the same radio, and
// if not, what differs (one line per value, A -> B, see data_diff.h). The
// statuses are those of diff(1): 0 the same radio, nothing printed; 1 the
// differences on standard output; 2 trouble: a file that cannot be read or
// is not a data file (one line on standard error), or a usage error.

#include <string>
#include <vector>

namespace qm590 {

int diff_command(const std::vector<std::string>& args);

}  // namespace qm590
