// Runs one program once and prints "MILLISECONDS PEAK_KIB": the wall time
// from fork to its end (or, with --screen, to the moment MARKER has been
// written to its 80x25 pseudo-terminal) and its peak resident set.
//
//   process_probe [--screen MARKER] PROGRAM [ARGUMENTS...]
//
// A small launcher of its own, so that the peak memory of the child is its
// own: a child forked from a large process (an interpreter) carries that
// process's pages until it executes the program.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

double now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

int quiet_child(char** argv) {
  const int null = open("/dev/null", O_RDWR);
  dup2(null, 0);
  dup2(null, 1);
  dup2(null, 2);
  execv(argv[0], argv);
  _exit(127);
}

}  // namespace

int main(int argc, char** argv) {
  const char* marker = nullptr;
  int first = 1;
  if (argc > 3 && std::strcmp(argv[1], "--screen") == 0) {
    marker = argv[2];
    first = 3;
  }
  if (first >= argc) {
    std::fprintf(stderr, "usage: process_probe [--screen MARKER] PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  const double start = now_ms();
  double end = 0;
  pid_t pid = 0;
  if (marker == nullptr) {
    pid = fork();
    if (pid == 0) quiet_child(argv + first);
  } else {
    int master = -1;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
      execv(argv[first], argv + first);
      _exit(127);
    }
    std::string seen;
    const double deadline = start + 10000;
    while (pid > 0 && now_ms() < deadline) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 500) <= 0) continue;
      char buffer[65536];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      seen.append(buffer, static_cast<size_t>(n));
      if (seen.find(marker) != std::string::npos) {
        end = now_ms();
        break;
      }
    }
    if (pid > 0) kill(pid, SIGKILL);
  }
  if (pid < 0) {
    std::perror("process_probe: fork");
    return 1;
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  if (marker == nullptr) {
    end = now_ms();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "process_probe: %s failed\n", argv[first]);
      return 1;
    }
  } else if (end == 0) {
    std::fprintf(stderr, "process_probe: %s never showed '%s'\n", argv[first], marker);
    return 1;
  }
  std::printf("%.3f %ld\n", end - start, usage.ru_maxrss);
  return 0;
}
