#pragma once
// The start-up settings of the run, kept in display.cfg: the monitor type and
// the serial port that Program and Read use. Start-up reads them, the SetUp
// menu changes them, the exit writes them.

#include <cstdint>

namespace qm590 {

inline constexpr int16_t monitor_monochrome = 0;
inline constexpr int16_t monitor_colour = -1;

struct AppConfig {
  int16_t monitor = monitor_monochrome;  // 0 monochrome, -1 colour
  int16_t com_port = 0;                  // 0 none, 1 COM1, 2 COM2
  bool operator==(const AppConfig&) const = default;
};

extern AppConfig app_config;

// What port detection found at start-up, kept for the whole run.
extern int16_t com1_base;  // 0 when COM1 is absent
extern int16_t com2_base;  // 0 when COM2 is absent
extern int16_t port_mask;  // 0 none, 1 COM1, 2 COM2, 3 both

}  // namespace qm590
