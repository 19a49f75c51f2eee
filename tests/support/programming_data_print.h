#pragma once
// Test failures show a data set as the lines of its data file, numbered.

#include <ostream>

#include "model/programming_data.h"

namespace qm590 {

void PrintTo(const ProgrammingData& data, std::ostream* out);

}  // namespace qm590
