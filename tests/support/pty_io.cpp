/*
 * Both loops carry on after short transfers and interrupted calls; an error or a quiet line ends
 * them early.
 */
#include "support/pty_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace qm590::testing {

std::vector<uint8_t> read_bytes(int fd, std::size_t n, int timeout_ms) {
  std::vector<uint8_t> out;
  uint8_t buf[256];
  while (out.size() < n) {
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, timeout_ms);
    // An interrupted poll starts again with the full timeout.
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || !(p.revents & POLLIN)) break;
    // Bytes past n stay in the line for the next call: with n = 300 and 256 read, this asks for
    // 44.
    const std::size_t want = std::min(sizeof buf, n - out.size());
    ssize_t got = ::read(fd, buf, want);
    if (got <= 0) break;
    out.insert(out.end(), buf, buf + got);
  }
  return out;
}

bool write_bytes(int fd, const std::vector<uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace qm590::testing
