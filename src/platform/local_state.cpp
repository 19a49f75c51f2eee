/*
 * Finds the user's base folders from the environment, falling back on the user database for the
 * home, and turns one reading of the clock into both forms of the time stamp.
 */
#include "platform/local_state.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace qm590::platform {

std::string user_home() {
  // A relative HOME is no home: the user database's is taken instead.
  const char* home = std::getenv("HOME");
  // An empty HOME fails here too: its first character is the terminating zero.
  if (!home || home[0] != '/') {
    const passwd* pw = ::getpwuid(::getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  if (!home || home[0] != '/') return {};
  // Copied because getpwuid's storage may be overwritten by a later call; "/home/ann//" becomes
  // "/home/ann", while "/" stays.
  std::string path = home;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

namespace {

std::string base_home(const char* variable, const char* under_home) {
  // The base directories are absolute paths; a relative one is ignored.
  const char* base = std::getenv(variable);
  if (base && base[0] == '/') return base;
  const std::string home = user_home();
  // An unknown home stays empty; appending regardless would give "/.config" at the root.
  return home.empty() ? home : home + under_home;
}

}  // namespace

std::string state_home() { return base_home("XDG_STATE_HOME", "/.local/state"); }

std::string config_home() { return base_home("XDG_CONFIG_HOME", "/.config"); }

LocalTime local_time() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!::localtime_r(&now, &local)) return {"0000-00-00 00:00:00 +0000", "00000000-000000"};
  char text[64];
  char compact[32];
  // 25 characters and 15 below, well within the buffers; strftime leaves their contents undefined
  // on overflow.
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %z", &local);
  std::strftime(compact, sizeof compact, "%Y%m%d-%H%M%S", &local);
  return {text, compact};
}

long process_id() { return static_cast<long>(::getpid()); }

}  // namespace qm590::platform
