/*
 * Counts write attempts from 1: the failing one never reaches the memory line, while the signal
 * follows a byte already written.
 */
#include "support/scripted_line.h"

namespace qm590::testing {

bool ScriptedLine::write_byte(uint8_t byte) {
  ++writes_;
  if (writes_ == fail_at) {
    error_ = "input/output error";
    return false;
  }
  if (!memory.write_byte(byte)) return false;
  if (writes_ == signal_at) std::raise(signal);
  if (after_write) after_write(writes_);
  return true;
}

}  // namespace qm590::testing
