#pragma once
// A private print server for the tests of one process: a scheduler with its
// own configuration in a temporary directory, reached through CUPS_SERVER,
// and queues whose device is a file. It starts on first use, before anything
// in the process asks the print service, and stops at exit; should the test
// process die, the scheduler is stopped and its directory removed as well.

#include <string>

namespace qm590::testing {

class CupsServer {
 public:
  // The server of this process; started (and the default queue "sheet"
  // added) on the first call.
  static CupsServer& instance();
  ~CupsServer();

  // False when the scheduler did not come up; error() says why.
  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  // The server's directory; also HOME, so lpoptions there are the user's.
  const std::string& dir() const { return dir_; }

  // Adds a queue that prints into a file of its own.
  bool add_queue(const std::string& name);
  // Runs a print client command (lpadmin, cupsdisable, lpstat...) against
  // this server; true when it exits with 0.
  bool run(const std::string& command) const;
  // Waits until no job is left to print.
  bool wait_idle() const;
  // What a queue has printed: the bytes of its last job.
  std::string output(const std::string& queue) const;

 private:
  CupsServer();
  std::string script(const std::string& args) const;
  std::string dir_;
  int pid_ = -1;
  bool ok_ = false;
  std::string error_;
};

// Sets an environment variable for a scope (PRINTER, LPDEST), or unsets it
// for a null value; the old value comes back at the end.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::string old_;
  bool had_ = false;
};

}  // namespace qm590::testing
