#include "platform/local_state.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>

namespace qm590::platform {

std::string state_home() {
  const char* state = std::getenv("XDG_STATE_HOME");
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

}  // namespace qm590::platform
