#include "platform/system_log.h"

#include <dlfcn.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <syslog.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

namespace qm590::platform {
namespace {

using SendFunction = int (*)(const struct iovec* iov, int n);

constexpr std::chrono::milliseconds send_bound{100};
constexpr std::size_t send_stack = 64 * 1024;

// Records that outlived their bound and are still with the log.
std::atomic<int> stuck{0};

bool is_socket(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 && S_ISSOCK(st.st_mode);
}

// libsystemd's journal call, looked up once; nullptr where the library or
// the call is missing.
SendFunction journal_send() {
  static std::once_flag once;
  static SendFunction send = nullptr;
  std::call_once(once, [] {
    // The library stays loaded for the rest of the run.
    void* handle = ::dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
    if (handle != nullptr) send = reinterpret_cast<SendFunction>(::dlsym(handle, "sd_journal_sendv"));
  });
  return send;
}

std::string message_of(const std::vector<LogField>& fields) {
  for (const LogField& f : fields)
    if (f.name == "MESSAGE") return f.value;
  return {};
}

void send_to_syslog(const std::vector<LogField>& fields) {
  static std::once_flag once;
  std::call_once(once, [] { ::openlog(system_log_identifier, LOG_PID, LOG_USER); });
  ::syslog(LOG_INFO, "%s", message_of(fields).c_str());
}

// The journal where it is there and takes the record, else syslog.
void deliver(const std::vector<LogField>& fields) {
  if (is_socket(journal_socket_path)) {
    if (SendFunction send = journal_send()) {
      std::vector<std::string> items;
      items.reserve(fields.size() + 2);
      for (const LogField& f : fields)
        if (!f.value.empty()) items.push_back(f.name + "=" + f.value);
      items.push_back(std::string("SYSLOG_IDENTIFIER=") + system_log_identifier);
      items.push_back("PRIORITY=" + std::to_string(LOG_INFO));
      std::vector<struct iovec> iov(items.size());
      for (std::size_t i = 0; i < items.size(); ++i) iov[i] = {items[i].data(), items[i].size()};
      if (send(iov.data(), static_cast<int>(iov.size())) >= 0) return;
    }
  }
  if (is_socket(syslog_socket_path)) send_to_syslog(fields);
}

// What the caller and the sending thread share; whichever lets go last frees it.
struct Pending {
  std::vector<LogField> fields;
  std::mutex lock;
  std::condition_variable changed;
  bool done = false;
  bool abandoned = false;
};

void* send_pending(void* arg) {
  std::unique_ptr<std::shared_ptr<Pending>> held(static_cast<std::shared_ptr<Pending>*>(arg));
  const std::shared_ptr<Pending> pending = *held;
  deliver(pending->fields);
  std::lock_guard guard(pending->lock);
  pending->done = true;
  if (pending->abandoned) --stuck;
  pending->changed.notify_all();
  return nullptr;
}

}  // namespace

bool system_log_enabled() {
  const char* setting = std::getenv("QM590_SYSLOG");
  if (setting != nullptr && std::strcmp(setting, "off") == 0) return false;
  return is_socket(journal_socket_path) || is_socket(syslog_socket_path);
}

void system_log(const std::vector<LogField>& fields) {
  if (!system_log_enabled() || stuck.load() > 0) return;
  auto pending = std::make_shared<Pending>();
  pending->fields = fields;
  // A small stack: a sender's memory lock takes in every stack mapped.
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return;
  ::pthread_attr_setstacksize(&attributes, send_stack);
  ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  auto* arg = new std::shared_ptr<Pending>(pending);
  pthread_t thread{};
  const int made = ::pthread_create(&thread, &attributes, send_pending, arg);
  ::pthread_attr_destroy(&attributes);
  if (made != 0) {
    delete arg;
    return;  // no thread: the record is dropped rather than risk a wait
  }
  std::unique_lock guard(pending->lock);
  if (!pending->changed.wait_for(guard, send_bound, [&] { return pending->done; })) {
    pending->abandoned = true;
    ++stuck;
  }
}

}  // namespace qm590::platform
