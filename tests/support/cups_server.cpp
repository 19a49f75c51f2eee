/*
 * Provides two servers for print tests. CupsServer hands the work to cups_server.sh, which it runs
 * as a child process to serve and again through the shell to wait, add queues and sit out jobs;
 * results come back as files in its directory. SilentServer is a relay on a Unix socket, run by
 * one thread around poll, that counts requests and stops answering after a set number. Its thread
 * owns the connections, shares the request count through an atomic, and is ended by a byte on a
 * pipe.
 */
#include "support/cups_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace qm590::testing {
namespace {

// Found from the path this source was compiled under, so the source tree has to be in place when
// the tests run.
const std::string script_path = (std::filesystem::path(__FILE__).parent_path() / "cups_server.sh").string();

// Makes one shell word of any text. A single quote closes the quoting, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'.
std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace

// The kernel ties the child's death signal to the thread that forked it, so the first call belongs
// on a thread that lasts as long as the tests.
CupsServer& CupsServer::instance() {
  static CupsServer server;
  return server;
}

// Each step that fails sets error_ and returns with ok_ still false. The environment is changed
// before the fork, so the script inherits it as well.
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
  // Either variable would name a default destination ahead of the server's own, "sheet".
  unsetenv("PRINTER");
  unsetenv("LPDEST");
  setenv("HOME", dir_.c_str(), 1);  // no lpoptions of the user running the tests

  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // The server goes when this process goes, however it ends.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no signal would come; a changed parent id shows
    // that.
    if (getppid() != parent) _exit(1);
    execl("/bin/bash", "bash", script_path.c_str(), "serve", dir_.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) {
    error_ = "cannot start the scheduler";
    return;
  }
  // Kept before the wait, so the destructor stops the script even when the scheduler does not come
  // up.
  pid_ = pid;
  if (std::system(script("wait " + shell_quoted(dir_)).c_str()) != 0) {
    error_ = "the scheduler did not start (see the messages above)";
    return;
  }
  ok_ = add_queue("sheet") && run("lpadmin -d sheet");
  if (!ok_) error_ = "cannot add the default queue";
}

CupsServer::~CupsServer() {
  // Also keeps kill from getting -1, which would signal every process the user may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);  // the script stops the scheduler and removes the directory
  int status = 0;
  waitpid(pid_, &status, 0);
}

// The arguments go in as they stand; callers quote their own.
std::string CupsServer::script(const std::string& args) const {
  return "bash " + shell_quoted(script_path) + " " + args;
}

bool CupsServer::add_queue(const std::string& name, const std::string& paper) {
  return std::system(script("queue " + shell_quoted(dir_) + " " + shell_quoted(name) + " " + shell_quoted(paper))
                         .c_str()) == 0;
}

bool CupsServer::run(const std::string& command) const {
  return std::system((command + " >/dev/null").c_str()) == 0;
}

bool CupsServer::wait_idle() const { return std::system(script("idle " + shell_quoted(dir_)).c_str()) == 0; }

// A queue without an output file gives an empty string, the same as an empty job.
std::string CupsServer::output(const std::string& queue) const {
  std::ifstream in(dir_ + "/" + queue + ".out", std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string CupsServer::options(const std::string& queue) const {
  std::ifstream in(dir_ + "/options/" + queue);
  std::string line;
  std::getline(in, line);
  return line;
}

namespace {

sockaddr_un socket_address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The struct is zeroed and at most size - 1 bytes are copied, so the path keeps its closing NUL;
  // it has to fit in that space.
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

int connect_to(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = socket_address(path);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

void send_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error; a SIGPIPE would end the test
    // process.
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

// One client's connection, and the real server's behind it until silence.
struct Connection {
  int client = -1;
  int upstream = -1;
  std::string tail;  // the last bytes from the client, for a request line cut in two
};

}  // namespace

SilentServer::SilentServer(std::string upstream, int answered)
    : upstream_(std::move(upstream)), answered_(answered) {
  std::string pattern = (std::filesystem::temp_directory_path() / "qm590-silent-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return;
  dir_ = pattern;
  path_ = dir_ + "/silent.sock";
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = socket_address(path_);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, 16) != 0 || ::pipe2(stop_, O_CLOEXEC) != 0) {
    if (fd >= 0) ::close(fd);
    return;
  }
  // Set once all the steps above have worked, since ok() reads it. Listening comes before the
  // thread, so a client can connect as soon as the constructor returns.
  listener_ = fd;
  thread_ = std::thread([this] { serve(); });
}

SilentServer::~SilentServer() {
  if (thread_.joinable()) {
    const char byte = 0;
    if (::write(stop_[1], &byte, 1) != 1) thread_.detach();
    // The thread uses the descriptors closed below, so it has to end first.
    if (thread_.joinable()) thread_.join();
  }
  for (int fd : {listener_, stop_[0], stop_[1]}) {
    if (fd >= 0) ::close(fd);
  }
  if (!dir_.empty()) std::filesystem::remove_all(dir_);
}

void SilentServer::serve() {
  std::vector<Connection> connections;
  bool silent = answered_ <= 0;
  // Closes the real server's side alone. Clients stay connected and see no end of stream, so they
  // are left waiting.
  auto fall_silent = [&] {
    silent = true;
    for (Connection& c : connections) {
      if (c.upstream >= 0) ::close(c.upstream);
      c.upstream = -1;
    }
  };
  static const std::string request_start = "POST /";
  while (true) {
    // Rebuilt each round: 0 is the stop pipe, 1 the listener, and connection i has its client at 2
    // + 2 * i and its upstream at 3 + 2 * i.
    std::vector<pollfd> fds = {{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    for (const Connection& c : connections) {
      fds.push_back({c.client, POLLIN, 0});
      fds.push_back({c.upstream, POLLIN, 0});  // a negative descriptor is passed over
    }
    if (::poll(fds.data(), fds.size(), -1) < 0) continue;
    if (fds[0].revents != 0) break;
    if (fds[1].revents & POLLIN) {
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client >= 0) connections.push_back({client, silent ? -1 : connect_to(upstream_), ""});
    }
    // A connection accepted in this round has no entry in fds yet. With one older connection fds
    // holds 4 entries, so the new one at i = 1 gives 4 < 4 and waits for the next round.
    for (std::size_t i = 0; i < connections.size() && 2 + 2 * i < fds.size(); ++i) {
      Connection& c = connections[i];
      char buffer[65536];
      if (fds[2 + 2 * i].revents != 0) {
        const ssize_t n = ::recv(c.client, buffer, sizeof buffer, 0);
        if (n <= 0) {
          ::close(c.client);
          if (c.upstream >= 0) ::close(c.upstream);
          // Marked here and erased after the loop, as erasing now would shift the indexes away
          // from fds.
          c.client = c.upstream = -1;
          continue;
        }
        const std::string chunk(buffer, static_cast<std::size_t>(n));
        const std::string seen = c.tail + chunk;
        std::size_t forward = chunk.size();
        for (std::size_t at = seen.find(request_start); at != std::string::npos;
             at = seen.find(request_start, at + 1)) {
          // The tail is at most 6 bytes, as long as "POST /", so this skips a start that filled it
          // whole. With the tail "xxxxPO" and the chunk "ST / ", the start is at 4 and 4 + 6 > 6,
          // so it counts now.
          if (at + request_start.size() <= c.tail.size()) continue;  // counted with the last chunk
          // The count is raised before silent is looked at, so requests that arrive during the
          // silence are counted too.
          if (++requests_ > answered_ && !silent) {
            // Turns a position in tail + chunk into one in the chunk: the bytes ahead of the
            // refused request still go upstream. A start inside the tail gives 0.
            forward = at > c.tail.size() ? at - c.tail.size() : 0;
            if (c.upstream >= 0) send_all(c.upstream, chunk.data(), forward);
            fall_silent();
          }
        }
        if (!silent && c.upstream >= 0) send_all(c.upstream, chunk.data(), forward);
        // Cut from tail and chunk together, so a start spread over several tiny chunks is still
        // found.
        c.tail = seen.substr(seen.size() > request_start.size() ? seen.size() - request_start.size() : 0);
      }
      // The upstream may have been closed earlier in this round, so it is checked before its old
      // poll result is used.
      if (c.upstream >= 0 && fds[3 + 2 * i].revents != 0) {
        const ssize_t n = ::recv(c.upstream, buffer, sizeof buffer, 0);
        if (n <= 0) {
          ::close(c.upstream);
          c.upstream = -1;
        } else if (!silent) {
          send_all(c.client, buffer, static_cast<std::size_t>(n));
        }
      }
    }
    std::erase_if(connections, [](const Connection& c) { return c.client < 0; });
  }
  for (const Connection& c : connections) {
    if (c.client >= 0) ::close(c.client);
    if (c.upstream >= 0) ::close(c.upstream);
  }
}

}  // namespace qm590::testing
