#pragma once
// Reading and writing the master side of a pseudo-terminal in tests.

#include <cstdint>
#include <vector>

namespace qm590::testing {

// Up to n bytes, each waited for at most timeout_ms; fewer when the line goes quiet.
std::vector<uint8_t> read_bytes(int fd, std::size_t n, int timeout_ms = 2000);
bool write_bytes(int fd, const std::vector<uint8_t>& bytes);

}  // namespace qm590::testing
