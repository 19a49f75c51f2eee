/*
 * Fixtures are read whole, and in binary so that no byte is altered, from the folder
 * QM590_TEST_DATA names.
 */
#include "support/fixture_files.h"

#include <fstream>
#include <sstream>

namespace qm590::testing {

std::string fixture_path(const std::string& name) { return std::string(QM590_TEST_DATA) + "/" + name; }

std::string fixture_bytes(const std::string& name) {
  std::ifstream in(fixture_path(name), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace qm590::testing
