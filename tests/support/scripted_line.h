#pragma once
// A memory line on which a signal comes, or which goes away, at a given
// write: a stop asked (Ctrl-C, SIGTERM, SIGHUP) or a device unplugged in the
// middle of a block, on the thread that sends.

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "platform/serial_line.h"

namespace qm590::testing {

class ScriptedLine final : public platform::SerialLine {
 public:
  std::size_t signal_at = 0;  // the write after which `signal` is raised (0: none)
  int signal = SIGINT;
  std::size_t fail_at = 0;  // the write that fails (0: none)
  // Called on the sending thread after each write that went out, with its
  // number (from 1): a test may hold the sender there.
  std::function<void(std::size_t)> after_write{};

  bool configure(const platform::LineSettings& s) override { return memory.configure(s); }
  bool set_modem_lines(bool dtr, bool rts) override { return memory.set_modem_lines(dtr, rts); }
  bool flush(platform::FlushQueue q) override { return memory.flush(q); }
  bool write_byte(uint8_t byte) override;
  int read_byte(platform::TimePoint deadline) override { return memory.read_byte(deadline); }

  platform::MemoryLine memory;

 private:
  std::size_t writes_ = 0;
};

}  // namespace qm590::testing
