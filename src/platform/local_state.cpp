/*
 * Finds the user's state folder, makes private folders, and appends to and reads files by path,
 * with timestamps and a process id for naming. The file functions keep no state between calls and
 * return an errno value, 0 meaning success.
 */
#include "platform/local_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace qm590::platform {

std::string state_home() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // An empty or relative value falls through to HOME.
  if (state && state[0] == '/') return state;
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return std::string(home) + "/.local/state";
  return {};
}

LocalTime local_time() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!::localtime_r(&now, &local)) return {"0000-00-00 00:00:00 +0000", "00000000-000000"};
  char text[64];
  char compact[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
  std::strftime(compact, sizeof compact, "%Y%m%d-%H%M%S", &local);
  return {text, compact};
}

long process_id() { return static_cast<long>(::getpid()); }

// Works from the deepest folder up: for "/a/b/c" with only "/a" present, the calls recurse to
// "/a", then make "/a/b" and "/a/b/c" as they return.
int make_private_folders(const std::string& path) {
  if (path.empty()) return ENOENT;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  const std::size_t slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    if (const int error = make_private_folders(path.substr(0, slash))) return error;
  }
  // Another writer may make it at the same moment.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  return 0;
}

// The line is written as given, so the caller supplies any newline.
int append_line(const std::string& path, std::string_view line) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return errno;
  int error = 0;
  for (;;) {
    const ssize_t n = ::write(fd, line.data(), line.size());
    // An interrupted write has written nothing, so trying again cannot double the line.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    else if (static_cast<std::size_t>(n) != line.size()) error = ENOSPC;  // a short write: the disk is full
    break;
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  return error;
}

int read_state_file(const std::string& path, std::string& bytes, std::size_t max_bytes) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  char buffer[4096];
  int error = 0;
  while (bytes.size() < max_bytes) {
    // With max_bytes 5000 the reads ask for 4096, then at most 904; a longer file is cut there and
    // still returns 0.
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, max_bytes - bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return error;
}

}  // namespace qm590::platform
