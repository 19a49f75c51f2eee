#pragma once
// A serial line as the driver uses it: line settings, the two modem control
// outputs, flushing, and single bytes in and out. The real line is a tty
// device (serial_device.h); the memory line serves the tests and records
// everything asked of it, each with its time on the platform clock.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"

namespace qm590::platform {

enum class Parity : uint8_t { none, even, odd };

struct LineSettings {
  uint32_t speed = 9600;  // bit/s
  uint8_t data_bits = 8;
  Parity parity = Parity::none;
  uint8_t stop_bits = 1;
  bool operator==(const LineSettings&) const = default;
};

enum class FlushQueue : uint8_t { input, output, both };

class SerialLine {
 public:
  virtual ~SerialLine() = default;
  // Each returns false when the line has failed; error() then says why.
  virtual bool configure(const LineSettings& settings) = 0;
  virtual bool set_modem_lines(bool dtr, bool rts) = 0;
  // Discards what has arrived (input) or not yet gone out (output).
  virtual bool flush(FlushQueue queue) = 0;
  virtual bool write_byte(uint8_t byte) = 0;
  // The next byte received, waiting for it until the deadline on the platform
  // clock; -1 when none came in time or the line has failed.
  virtual int read_byte(TimePoint deadline) = 0;
  const std::string& error() const { return error_; }

 protected:
  std::string error_;
};

// One thing asked of the memory line, at a time on the platform clock.
struct LineEvent {
  enum class Kind : uint8_t { configure, modem, flush, write };
  Kind kind;
  TimePoint time;
  LineSettings settings{};  // configure
  bool dtr = false;         // modem
  bool rts = false;         // modem
  FlushQueue queue{};       // flush
  uint8_t byte = 0;         // write
  TimePoint returned{};     // write: when the write came back to its caller
};

class MemoryLine final : public SerialLine {
 public:
  bool configure(const LineSettings& settings) override;
  bool set_modem_lines(bool dtr, bool rts) override;
  bool flush(FlushQueue queue) override;
  bool write_byte(uint8_t byte) override;
  int read_byte(TimePoint deadline) override;

  // Bytes from the other end: arriving at once, or at a time of their own.
  void feed(const std::vector<uint8_t>& bytes);
  void feed_at(TimePoint arrival, uint8_t byte);
  // From now on every call fails, as on a device that was unplugged.
  void hang_up();
  // The same once n bytes have been written.
  void hang_up_after_writes(std::size_t n) { hang_up_after_ = n; }
  // Each write takes this long on the clock, as a slow device's would.
  void set_write_duration(Duration d) { write_durations_ = {d}; }
  // Write n takes durations[n % size]: writes that are held up now and then.
  void set_write_durations(std::vector<Duration> durations) { write_durations_ = std::move(durations); }

  const std::vector<LineEvent>& events() const { return events_; }
  std::vector<LineEvent> events_of(LineEvent::Kind kind) const;
  std::vector<uint8_t> written() const;
  std::size_t unread() const { return incoming_.size(); }

 private:
  struct Arrival {
    TimePoint time;
    uint8_t byte;
  };
  bool record(LineEvent event);
  std::vector<LineEvent> events_;
  std::deque<Arrival> incoming_;
  bool hung_up_ = false;
  std::vector<Duration> write_durations_{Duration{0}};
  std::size_t writes_ = 0;
  std::size_t hang_up_after_ = SIZE_MAX;
};

}  // namespace qm590::platform
