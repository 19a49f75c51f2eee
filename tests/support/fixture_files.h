#pragma once
// The named fixture files of tests/data.

#include <string>

namespace qm590::testing {

// The bytes of tests/data/NAME; empty when it cannot be read.
std::string fixture_bytes(const std::string& name);
// The full path of tests/data/NAME.
std::string fixture_path(const std::string& name);

}  // namespace qm590::testing
