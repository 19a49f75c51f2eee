// The user's base folders: the journal's state home and ports.conf's config
// home come from one home, and a relative HOME or XDG_*_HOME is no base.

#include "platform/local_state.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qm590::platform {
namespace {

// Sets the variables for the test and puts back what stood before.
class Environment {
 public:
  Environment() {
    for (const char* name : names)
      if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
  }
  ~Environment() {
    for (const char* name : names) ::unsetenv(name);
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }
  static void set(const char* name, const char* value) {
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }

 private:
  static constexpr const char* names[] = {"HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME"};
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST(LocalState, BaseFoldersAreAbsoluteAndShareOneHome) {
  Environment environment;
  const passwd* pw = ::getpwuid(::getuid());
  ASSERT_NE(pw, nullptr);
  const std::string database = pw->pw_dir;
  ASSERT_EQ(database.front(), '/') << "the user database gives an absolute home";
  struct Case {
    const char* home;
    const char* state;
    const char* config;
    std::string state_home, config_home;
  };
  const Case cases[] = {
      {"/home/ann", nullptr, nullptr, "/home/ann/.local/state", "/home/ann/.config"},
      {"/home/ann/", nullptr, nullptr, "/home/ann/.local/state", "/home/ann/.config"},
      {"/home/ann", "/srv/state", "/srv/cfg", "/srv/state", "/srv/cfg"},
      // A relative base folder is ignored, for the home's.
      {"/home/ann", "state", "cfg", "/home/ann/.local/state", "/home/ann/.config"},
      {"/home/ann", "", "", "/home/ann/.local/state", "/home/ann/.config"},
      // A home that is no absolute path, or none: the user database's.
      {"ann", nullptr, nullptr, database + "/.local/state", database + "/.config"},
      {"", nullptr, nullptr, database + "/.local/state", database + "/.config"},
      {nullptr, "rel", nullptr, database + "/.local/state", database + "/.config"},
  };
  for (const Case& c : cases) {
    Environment::set("HOME", c.home);
    Environment::set("XDG_STATE_HOME", c.state);
    Environment::set("XDG_CONFIG_HOME", c.config);
    const std::string what = std::string("HOME=") + (c.home ? c.home : "(unset)");
    EXPECT_EQ(state_home(), c.state_home) << what;
    EXPECT_EQ(config_home(), c.config_home) << what;
  }
}

}  // namespace
}  // namespace qm590::platform
