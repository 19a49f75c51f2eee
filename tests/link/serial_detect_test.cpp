#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "link/serial_port.h"
#include "platform/clock.h"
#include "platform/serial_device.h"
#include "support/temp_dir.h"

namespace qm590::link {
namespace {

// What stands at a built-in candidate's path.
enum class Slot {
  uart,     // a terminal with a UART behind it
  plain,    // a terminal the kernel reports no UART for
  missing,  // no such device
  console,  // a UART that carries the system console
};

// What an option names: a pseudo-terminal, one that carries the console,
// a missing path or a device that is not a terminal.
const std::string pty = "<pty>";
const std::string console_pty = "<console pty>";
const std::string missing = "<missing>";
const std::string not_terminal = "/dev/null";

struct DetectCase {
  const char* name;
  std::string com1_option, com2_option;
  Slot com1a, com1b, com2a, com2b;
  int16_t mask, com1_base, com2_base;  // kept bases show as the preset 0x7777
};

void PrintTo(const DetectCase& c, std::ostream* os) { *os << c.name; }

constexpr int16_t kept = 0x7777;

class SerialDetect : public ::testing::TestWithParam<DetectCase> {
 protected:
  // The probe below looks at this fixture's members; no later test may reach it.
  void TearDown() override {
    serial_use_probe(default_port_probe());
    serial_configure_ports("none", "none");
  }

  // Every name on the console list or among the UARTs gets a pseudo-terminal.
  std::string device_for(Slot slot) {
    if (slot == Slot::missing) return (dir_.path() / "no-such-tty").string();
    auto& t = ptys_.emplace_back(std::make_unique<platform::PseudoTerminal>());
    EXPECT_TRUE(t->ok());
    const std::string path = t->slave_path();
    if (slot == Slot::uart || slot == Slot::console) uarts_.insert(path);
    if (slot == Slot::console) consoles_ += std::filesystem::path(path).filename().string() + " ";
    return path;
  }
  std::string option_device(const std::string& option) {
    if (option == pty) return device_for(Slot::plain);
    if (option == console_pty) return device_for(Slot::console);
    if (option == missing) return device_for(Slot::missing);
    return option;
  }

  testing::TempDir dir_;
  std::vector<std::unique_ptr<platform::PseudoTerminal>> ptys_;
  std::set<std::string> uarts_;
  std::string consoles_ = "tty0 ";
  std::vector<std::string> opened_;
};

TEST_P(SerialDetect, MapsDevicesToBases) {
  const DetectCase& c = GetParam();
  PortProbe probe = default_port_probe();
  probe.com1_candidates = {device_for(c.com1a), device_for(c.com1b)};
  probe.com2_candidates = {device_for(c.com2a), device_for(c.com2b)};
  const std::string com1 = option_device(c.com1_option);
  const std::string com2 = option_device(c.com2_option);
  dir_.write("active", consoles_ + "\n");
  probe.console_list = (dir_.path() / "active").string();
  probe.has_uart = [&](const std::string& d) {
    opened_.push_back(d);
    return uarts_.count(d) > 0;
  };
  probe.is_terminal = [&](const std::string& d) {
    opened_.push_back(d);
    return platform::tty_is_terminal(d);
  };
  serial_use_probe(probe);
  serial_configure_ports(com1, com2);

  int16_t mask = -1, com1_base = kept, com2_base = kept;
  serial_detect_ports(mask, com1_base, com2_base);

  EXPECT_EQ(mask, c.mask);
  EXPECT_EQ(com1_base, c.com1_base);
  EXPECT_EQ(com2_base, c.com2_base);

  // The device behind each base found: the option's device, else the
  // candidate in the position the base stands for.
  auto expected_device = [](int16_t base, const std::string& option, const std::array<std::string, 2>& candidates,
                            int16_t primary) {
    if (!option.empty()) return option;
    return candidates[base == primary ? 0 : 1];
  };
  if (com1_base != kept) {
    EXPECT_EQ(serial_device_for_base(com1_base),
              expected_device(com1_base, com1, probe.com1_candidates, com1_primary));
  }
  if (com2_base != kept) {
    EXPECT_EQ(serial_device_for_base(com2_base),
              expected_device(com2_base, com2, probe.com2_candidates, com2_primary));
  }

  // Nothing that carries the console was opened, and a port given by option
  // or found at its first candidate was not looked for further.
  for (const auto& d : opened_) {
    EXPECT_FALSE(platform::carries_console(d, platform::console_ttys(probe.console_list))) << d;
  }
  auto was_opened = [&](const std::string& d) {
    return std::find(opened_.begin(), opened_.end(), d) != opened_.end();
  };
  if (c.com1_option.empty() && com1_base == com1_primary) {
    EXPECT_FALSE(was_opened(probe.com1_candidates[1]));
  }
  for (const auto& d : probe.com1_candidates) {
    EXPECT_FALSE(!c.com1_option.empty() && was_opened(d)) << d;
  }
  for (const auto& d : probe.com2_candidates) {
    EXPECT_FALSE(!c.com2_option.empty() && was_opened(d)) << d;
  }
}

using S = Slot;
INSTANTIATE_TEST_SUITE_P(
    Cases, SerialDetect,
    ::testing::Values(
        DetectCase{"both_first", "", "", S::uart, S::uart, S::uart, S::uart, 3, com1_primary, com2_primary},
        DetectCase{"second_com1_first_com2", "", "", S::missing, S::uart, S::uart, S::missing, 3, com1_secondary,
                   com2_primary},
        DetectCase{"only_com2_second", "", "", S::plain, S::plain, S::missing, S::uart, 2, kept, com2_secondary},
        DetectCase{"console_skipped_for_second", "", "", S::console, S::uart, S::missing, S::missing, 1,
                   com1_secondary, kept},
        DetectCase{"console_and_nothing_else", "", "", S::console, S::missing, S::missing, S::console, 0, kept,
                   kept},
        DetectCase{"none_hides_uarts", "none", "none", S::uart, S::uart, S::uart, S::uart, 0, kept, kept},
        DetectCase{"option_device", pty, "none", S::uart, S::uart, S::uart, S::uart, 1, com1_primary, kept},
        DetectCase{"option_com2_with_builtin_com1", "", pty, S::uart, S::missing, S::uart, S::uart, 3,
                   com1_primary, com2_primary},
        DetectCase{"missing_option_no_fallback", missing, not_terminal, S::uart, S::uart, S::uart, S::uart, 0,
                   kept, kept},
        DetectCase{"console_option_refused", console_pty, pty, S::missing, S::missing, S::missing, S::missing, 2,
                   kept, com2_primary}),
    [](const ::testing::TestParamInfo<DetectCase>& c) { return std::string(c.param.name); });

TEST(SerialCalibrate, FixesTheDelayUnitWithoutWaiting) {
  platform::ManualClock clock;
  const auto before = clock.now();
  EXPECT_EQ(serial_calibrate(), delay_units_per_tick);
  EXPECT_EQ(loops_per_tick, delay_units_per_tick);
  EXPECT_EQ(clock.now(), before);
}

// A device the operator named that detection cannot take is absent, and the
// reason is kept for the message that says the port is unavailable.
TEST(SerialDetectProblem, SaysWhyADeviceGivenByOptionIsNotTaken) {
  testing::TempDir dir;
  const std::string missing_path = (dir.path() / "ttyUSB9").string();
  platform::PseudoTerminal terminal;
  ASSERT_TRUE(terminal.ok());
  const struct {
    std::string com1, com2, problem;
  } cases[] = {
      {missing_path, "none", missing_path + ": no such device"},
      {"none", "/dev/null", "/dev/null: not a serial device"},
      {terminal.slave_path(), "none", ""},
      {"none", "none", ""},
  };
  for (const auto& c : cases) {
    serial_configure_ports(c.com1, c.com2);
    int16_t mask = -1, com1_base = 0, com2_base = 0;
    serial_detect_ports(mask, com1_base, com2_base);
    EXPECT_EQ(serial_port_problem(), c.problem) << c.com1 << " " << c.com2;
    EXPECT_EQ(mask, c.problem.empty() && c.com1 != "none" ? 1 : 0) << c.com1 << " " << c.com2;
  }
  serial_configure_ports("none", "none");
}

// /dev/console is another name for the console's tty: refused by its
// numbers, and never handed to the probe that would open it.
TEST(SerialDetectProblem, TheConsoleUnderAnotherNameIsNeverOpened) {
  if (!std::filesystem::exists("/sys/class/tty/console/dev")) GTEST_SKIP() << "no console in sysfs";
  std::vector<std::string> asked;
  PortProbe probe = default_port_probe();
  probe.is_terminal = [&](const std::string& d) {
    asked.push_back(d);
    return false;
  };
  probe.terminal_problem = [&](const std::string& d) {
    asked.push_back(d);
    return std::string();
  };
  serial_use_probe(probe);
  serial_configure_ports("/dev/console", "none");
  int16_t mask = -1, com1 = 0, com2 = 0;
  serial_detect_ports(mask, com1, com2);
  EXPECT_EQ(mask, 0);
  EXPECT_EQ(serial_port_problem(), "/dev/console: system console: never used");
  EXPECT_TRUE(asked.empty());
  serial_use_probe(default_port_probe());
  serial_configure_ports("none", "none");
}

}  // namespace
}  // namespace qm590::link
