/*
 * Forks a child that opens the slave, locks it if asked, reports with one byte on a pipe, then
 * blocks on a second pipe until the parent closes it.
 */
#include "support/slave_holder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

namespace qm590::testing {

SlaveHolder::SlaveHolder(const std::string& slave, bool lock) {
  int ready[2], go[2];
  if (::pipe(ready) != 0) return;
  if (::pipe(go) != 0) {
    ::close(ready[0]);
    ::close(ready[1]);
    return;
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(go[1]);
    ::close(ready[0]);
    const int fd = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 || (lock && ::flock(fd, LOCK_EX) != 0)) ::_exit(1);
    char c = 1;
    if (::write(ready[1], &c, 1) != 1) ::_exit(1);
    // Until the parent closes its end.
    while (::read(go[0], &c, 1) > 0) {
    }
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(go[0]);
  go_ = go[1];
  char c = 0;
  // A child that fails exits without writing, so this read meets the end of file and ok_ stays
  // false.
  ok_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1;
  ::close(ready[0]);
}

SlaveHolder::~SlaveHolder() {
  // Closing must come before the wait, since the child leaves only on that end of file.
  if (go_ >= 0) ::close(go_);
  if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
}

std::string own_command_name() {
  std::string name;
  std::getline(std::ifstream("/proc/self/comm"), name);
  return name;
}

}  // namespace qm590::testing
