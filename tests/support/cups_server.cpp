#include "support/cups_server.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qm590::testing {
namespace {

const std::string script_path =
    (std::filesystem::path(__FILE__).parent_path() / "cups_server.sh").string();

std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

CupsServer& CupsServer::instance() {
  static CupsServer server;
  return server;
}

CupsServer::CupsServer() {
  if (std::system("command -v cupsd >/dev/null && command -v lpadmin >/dev/null") != 0) {
    error_ = "cupsd or the print clients are not installed (scripts/setup installs them)";
    return;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "qm590-cups-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    error_ = "cannot make a temporary directory";
    return;
  }
  dir_ = pattern;
  // Every print service call of this process goes to the private server.
  setenv("CUPS_SERVER", (dir_ + "/cups.sock").c_str(), 1);
  unsetenv("PRINTER");
  unsetenv("LPDEST");
  setenv("HOME", dir_.c_str(), 1);  // no lpoptions of the user running the tests

  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // The server goes when this process goes, however it ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);
    execl("/bin/bash", "bash", script_path.c_str(), "serve", dir_.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) {
    error_ = "cannot start the scheduler";
    return;
  }
  pid_ = pid;
  if (std::system(script("wait " + shell_quoted(dir_)).c_str()) != 0) {
    error_ = "the scheduler did not start (see the messages above)";
    return;
  }
  ok_ = add_queue("sheet") && run("lpadmin -d sheet");
  if (!ok_) error_ = "cannot add the default queue";
}

CupsServer::~CupsServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);  // the script stops the scheduler and removes the directory
  int status = 0;
  waitpid(pid_, &status, 0);
}

std::string CupsServer::script(const std::string& args) const {
  return "bash " + shell_quoted(script_path) + " " + args;
}

bool CupsServer::add_queue(const std::string& name) {
  return std::system(script("queue " + shell_quoted(dir_) + " " + shell_quoted(name)).c_str()) == 0;
}

bool CupsServer::run(const std::string& command) const {
  return std::system((command + " >/dev/null").c_str()) == 0;
}

bool CupsServer::wait_idle() const { return std::system(script("idle " + shell_quoted(dir_)).c_str()) == 0; }

std::string CupsServer::output(const std::string& queue) const {
  std::ifstream in(dir_ + "/" + queue + ".out", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  if (const char* old = std::getenv(name)) {
    had_ = true;
    old_ = old;
  }
  if (value != nullptr) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (had_) {
    setenv(name_.c_str(), old_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

}  // namespace qm590::testing
