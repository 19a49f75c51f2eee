/*
 * Starts the simulator as a child process and collects its results. The constructor runs it with
 * standard output on a pipe and standard error in sim-report, then keeps the first output line as
 * the device. finish and stop both wait for the child and set pid_ back to -1, which marks that
 * there is no child left to signal; the destructor stops one that still runs.
 */
#include "support/sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

extern char** environ;

namespace qm590::testing {
namespace {

std::string sim_binary() { return (std::filesystem::path(QM590_BINARY).parent_path() / "qm590-sim").string(); }

// The first line the simulator prints, waited for at most 10 s.
std::string first_line(int fd) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  char c = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // Waits in slices of 100 ms, so that the deadline is checked even when nothing arrives.
    if (::poll(&p, 1, 100) <= 0) continue;
    if (::read(fd, &c, 1) != 1) break;
    if (c == '\n') return line;
    line += c;
  }
  return {};
}

}  // namespace

SimProcess::SimProcess(const std::vector<std::string>& options, const TempDir& dir) : dir_(dir) {
  std::vector<std::string> words = {sim_binary()};
  words.insert(words.end(), options.begin(), options.end());
  std::vector<char*> argv;
  // The pointers lead into words, so words must not change until posix_spawn has run.
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int out[2];
  if (::pipe(out) != 0) return;
  const std::string report_path = (dir.path() / "sim-report").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, report_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // The write end is closed on this side by now, so a simulator that ends without a line gives end
  // of file instead of the full wait.
  if (pid_ > 0) device_ = first_line(out[0]);
  ::close(out[0]);  // the simulator prints nothing more there
}

SimProcess::~SimProcess() {
  if (pid_ > 0) stop();
}

int SimProcess::finish(int seconds) {
  if (pid_ <= 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      stop();
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
  // A simulator ended by a signal has no exit status and gives -1 too.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int SimProcess::stop() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGINT);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string SimProcess::report() const { return dir_.read("sim-report"); }

}  // namespace qm590::testing
