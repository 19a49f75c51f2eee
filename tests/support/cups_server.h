#pragma once
// A private print server for the tests of one process: a scheduler with its
// own configuration in a temporary directory, reached through CUPS_SERVER,
// and queues whose device is a file. It starts on first use, before anything
// in the process asks the print service, and stops at exit; should the test
// process die, the scheduler is stopped and its directory removed as well.

#include <atomic>
#include <string>
#include <thread>

#include "support/scoped_env.h"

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

  // Adds a queue that prints into a file of its own, on one of the papers of
  // cups_server.sh ("a4", "letter"; empty: A4 to the edges).
  bool add_queue(const std::string& name, const std::string& paper = "");
  // Runs a print client command (lpadmin, cupsdisable, lpstat...) against
  // this server; true when it exits with 0.
  bool run(const std::string& command) const;
  // Waits until no job is left to print.
  bool wait_idle() const;
  // What a queue has printed: the bytes of its last job.
  std::string output(const std::string& queue) const;
  // The options of a queue's last job, as its filter got them.
  std::string options(const std::string& queue) const;
  // The socket that clients reach the server at (CUPS_SERVER).
  std::string socket() const { return dir_ + "/cups.sock"; }

 private:
  CupsServer();
  std::string script(const std::string& args) const;
  std::string dir_;
  int pid_ = -1;
  bool ok_ = false;
  std::string error_;
};

// A stand-in for a print server that has stopped answering: it takes every
// connection and everything sent on it, and never says a word. With
// `answered` > 0 it first passes that many requests (and their answers)
// between the client and `upstream`, the real server's socket, and falls
// silent at the next one; every later connection gets the silence alone.
class SilentServer {
 public:
  explicit SilentServer(std::string upstream = "", int answered = 0);
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  bool ok() const { return listener_ >= 0; }
  const std::string& socket() const { return path_; }
  // The requests that clients began, the one it fell silent at included.
  int requests() const { return requests_; }

 private:
  void serve();
  std::string dir_;
  std::string path_;
  std::string upstream_;
  int answered_;
  int listener_ = -1;
  int stop_[2] = {-1, -1};
  std::atomic<int> requests_{0};
  std::thread thread_;
};


}  // namespace qm590::testing
