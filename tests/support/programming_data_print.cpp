/*
 * GoogleTest finds PrintTo by argument-dependent lookup, so it must stay in the namespace of
 * ProgrammingData.
 */
#include "support/programming_data_print.h"

#include "files/data_file.h"

namespace qm590 {

void PrintTo(const ProgrammingData& data, std::ostream* out) {
  std::vector<std::string> lines = data_file_lines(data);
  for (std::size_t i = 0; i < lines.size(); ++i) *out << "\n  " << i + 1 << ": [" << lines[i] << "]";
}

}  // namespace qm590
