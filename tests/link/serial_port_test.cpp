#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/serial_port.h"
#include "platform/clock.h"
#include "platform/serial_line.h"

namespace qm590::link {
namespace {

using platform::Duration;
using platform::LineEvent;
using platform::LineSettings;
using platform::Parity;
using platform::TimePoint;
using Kind = LineEvent::Kind;

// Worked by hand from the 54.925 ms tick.
constexpr Duration short_pause{6'865'625};      // tick / 8
constexpr Duration command_pause{123'581'250};  // 18 short pauses
constexpr Duration byte_period{5'492'500};      // tick / 10
constexpr Duration tick = platform::bios_tick_length;

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

class SerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    serial_calibrate();
    serial_use_line(&line);
  }
  void TearDown() override { serial_use_line(nullptr); }

  // The tick boundary n changes after t.
  static TimePoint tick_changes_after(TimePoint t, int n) {
    return TimePoint(tick * (t.time_since_epoch() / tick + n));
  }

  // The port takes the line the test gave last, under the name "test line".
  int16_t open_box() {
    const int16_t r = port.open("test line");
    return r == serial_ok ? port.set_up_box() : r;
  }
  int16_t open_radio() {
    const int16_t r = port.open("test line");
    return r == serial_ok ? port.set_up_radio() : r;
  }

  platform::ManualClock clock;
  platform::MemoryLine line;
  RadioPort port;
};

TEST_F(SerialPortTest, BoxSetUpSendsTheThreeCommandLinesOnTheirPauses) {
  line.set_write_duration(Duration{2'000'000});  // the pauses count from deadlines, not from writes
  const TimePoint start = clock.now();
  ASSERT_EQ(open_box(), serial_ok);

  EXPECT_EQ(line.written(), bytes("X\rL:05000000658A80040385\rR:0000000000\r"));
  // Pauses after each character, in command pauses: "X" 1, CR 4; every
  // character of the L line 1 and its CR 10; every character of the R line 1.
  std::vector<int> pauses = {1, 4};
  pauses.insert(pauses.end(), 22, 1);
  pauses.push_back(10);
  pauses.insert(pauses.end(), 13, 1);
  const auto writes = line.events_of(Kind::write);
  ASSERT_EQ(writes.size(), pauses.size());
  TimePoint expected = start;
  for (std::size_t i = 0; i < writes.size(); ++i) {
    EXPECT_EQ(writes[i].time, expected) << "character " << i;
    expected += pauses[i] * command_pause;
  }
  EXPECT_EQ(clock.now(), start + 50 * command_pause);  // about 6.2 s

  // Set up before the first character; the box's answers so far dropped before "R".
  const auto& ev = line.events();
  ASSERT_GE(ev.size(), 3u);
  EXPECT_EQ(ev[0].kind, Kind::configure);
  EXPECT_EQ(ev[0].settings, (LineSettings{4800, 8, Parity::none, 1}));
  EXPECT_EQ(ev[1].kind, Kind::modem);
  EXPECT_TRUE(ev[1].dtr);
  EXPECT_FALSE(ev[1].rts);
  EXPECT_EQ(ev[2].kind, Kind::flush);
  const auto flushes = line.events_of(Kind::flush);
  ASSERT_EQ(flushes.size(), 2u);
  EXPECT_EQ(flushes[1].time, start + 37 * command_pause);
  EXPECT_EQ(writes[25].byte, 'R');
  EXPECT_EQ(writes[25].time, flushes[1].time);
}

TEST_F(SerialPortTest, RadioSetUpSwitchesFormatAndPausesOnce) {
  ASSERT_EQ(open_box(), serial_ok);
  const std::size_t box_events = line.events().size();
  const TimePoint start = clock.now();
  ASSERT_EQ(open_radio(), serial_ok);
  const std::vector<LineEvent> ev(line.events().begin() + box_events, line.events().end());
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0].kind, Kind::configure);
  EXPECT_EQ(ev[0].settings, (LineSettings{9600, 8, Parity::even, 2}));
  EXPECT_EQ(ev[1].kind, Kind::modem);
  EXPECT_TRUE(ev[1].dtr && !ev[1].rts);
  EXPECT_EQ(ev[2].kind, Kind::flush);
  EXPECT_EQ(ev[2].queue, platform::FlushQueue::input);
  EXPECT_EQ(clock.now(), start + short_pause);
}

TEST_F(SerialPortTest, PassBytesFollowOneScheduleWithoutDrift) {
  ASSERT_EQ(open_radio(), serial_ok);
  // A write that takes a while does not push the schedule, as long as its
  // return keeps the floor to the next byte.
  line.set_write_duration(Duration{500'000});
  const TimePoint start = clock.now();
  constexpr int pass = 484 * 36;
  for (int k = 0; k < pass; ++k) port.send_byte(static_cast<int16_t>(0x1200 + k));
  const auto writes = line.events_of(Kind::write);
  ASSERT_EQ(writes.size(), static_cast<std::size_t>(pass));
  for (int k = 0; k < pass; ++k) {
    ASSERT_EQ(writes[k].time, start + k * byte_period) << "byte " << k;
    ASSERT_EQ(writes[k].byte, static_cast<uint8_t>(k)) << "byte " << k;  // the low 8 bits
  }
  EXPECT_EQ(clock.now(), start + pass * byte_period);  // 95.7 s, exact
}

TEST_F(SerialPortTest, LateBytesKeepTheScheduleUnlessHeldUp) {
  struct Case {
    const char* what;
    Duration hold_up;       // before byte 5
    Duration byte5, byte6;  // their times after the start
  };
  const Case cases[] = {
      {"a little late: byte 6 on time", Duration{500'000}, 5 * byte_period + Duration{500'000}, 6 * byte_period},
      {"late by a millisecond: byte 6 nine tenths of a period after", Duration{1'000'000},
       5 * byte_period + Duration{1'000'000}, 5 * byte_period + Duration{1'000'000} + byte_period * 9 / 10},
      {"nearly a period late: byte 6 nine tenths of a period after", Duration{5'000'000},
       5 * byte_period + Duration{5'000'000}, 5 * byte_period + Duration{5'000'000} + byte_period * 9 / 10},
      {"held up past a tick: the schedule starts again", tick + Duration{1}, 5 * byte_period + tick + Duration{1},
       6 * byte_period + tick + Duration{1}},
  };
  for (const auto& c : cases) {
    platform::MemoryLine fresh;
    serial_use_line(&fresh);
    ASSERT_EQ(open_radio(), serial_ok);
    const TimePoint start = clock.now();
    for (int k = 0; k < 7; ++k) {
      if (k == 5) clock.advance(c.hold_up);
      port.send_byte(0x55);
    }
    const auto writes = fresh.events_of(Kind::write);
    EXPECT_EQ(writes[5].time - start, c.byte5) << c.what;
    EXPECT_EQ(writes[6].time - start, c.byte6) << c.what;
  }
}

TEST_F(SerialPortTest, NoTwoBytesCloserThanTheFloorFromReturnToReturn) {
  constexpr Duration floor = byte_period * 9 / 10;  // 4.94325 ms
  constexpr Duration ms{1'000'000};
  struct Case {
    const char* what;
    Duration slow;  // one write in `every` takes this long
    int every;
  };
  const Case cases[] = {
      {"a write held up now and then", 4 * ms, 10},
      {"one write in three slow", 1 * ms, 3},
      {"a write held up past a byte pause", 7 * ms, 20},
  };
  for (const auto& c : cases) {
    platform::MemoryLine fresh;
    serial_use_line(&fresh);
    ASSERT_EQ(open_radio(), serial_ok);
    std::vector<Duration> write_times(static_cast<std::size_t>(c.every), Duration{0});
    write_times[0] = c.slow;
    fresh.set_write_durations(write_times);
    const TimePoint start = clock.now();
    constexpr int n = 300;
    for (int k = 0; k < n; ++k) port.send_byte(0x55);
    const auto writes = fresh.events_of(Kind::write);
    ASSERT_EQ(writes.size(), static_cast<std::size_t>(n)) << c.what;
    for (std::size_t k = 1; k < writes.size(); ++k)
      ASSERT_GE(writes[k].returned - writes[k - 1].returned, floor) << c.what << ", byte " << k;
    // Each hold-up leaves room to catch up before the next: the last byte
    // left on its own time.
    EXPECT_EQ(writes.back().time, start + (n - 1) * byte_period) << c.what;
  }
}

TEST_F(SerialPortTest, SyncWaitStateMachine) {
  struct Case {
    const char* what;
    std::vector<uint8_t> stream;
    int16_t result;
  };
  const Case cases[] = {
      {"the sequence", {0x60, 0x70, 0x80}, 1},
      {"junk first", {0x00, 0xFF, 0x80, 0x70, 0x61, 0x60, 0x70, 0x80}, 1},
      {"a second 0x60 is a mismatch in the middle state", {0x60, 0x60, 0x70, 0x80}, 0},
      {"a 0x60 after 0x70 is not a new start", {0x60, 0x70, 0x60, 0x70, 0x80}, 0},
      {"a late 0x70 is not a new middle", {0x60, 0x70, 0x70, 0x80}, 0},
      {"nothing", {}, 0},
  };
  for (const auto& c : cases) {
    platform::MemoryLine fresh;
    serial_use_line(&fresh);
    ASSERT_EQ(open_radio(), serial_ok);
    fresh.feed(c.stream);
    fresh.feed({0xA5});  // what follows the sequence: the first image byte
    const TimePoint start = clock.now();
    EXPECT_EQ(port.wait_sync(), c.result) << c.what;
    if (c.result == 1) {
      EXPECT_EQ(clock.now(), start) << c.what;
      EXPECT_EQ(port.receive_byte(), 0xA5) << c.what;
    } else {
      EXPECT_EQ(clock.now(), tick_changes_after(start, 1501)) << c.what;
      EXPECT_EQ(fresh.unread(), 0u) << c.what;
    }
  }
}

TEST_F(SerialPortTest, SyncTimeOutIsSharedByAllBytes) {
  ASSERT_EQ(open_radio(), serial_ok);
  const TimePoint start = clock.now();
  // A byte that never completes the sequence every 10 ticks, far past the time-out.
  for (int i = 1; i <= 200; ++i) line.feed_at(start + i * 10 * tick, i % 2 ? 0x60 : 0x70);
  EXPECT_EQ(port.wait_sync(), 0);
  EXPECT_EQ(clock.now(), tick_changes_after(start, 1501));  // 82.4 s
  // The sequence arriving just before the 1501st change still counts.
  platform::MemoryLine late;
  serial_use_line(&late);
  ASSERT_EQ(open_radio(), serial_ok);
  const TimePoint s = clock.now();
  for (uint8_t b : bytes("\x60\x70\x80")) late.feed_at(tick_changes_after(s, 1501) - Duration{1}, b);
  EXPECT_EQ(port.wait_sync(), 1);
}

TEST_F(SerialPortTest, ReceiveWaitsAHundredAndOneTickChanges) {
  ASSERT_EQ(open_radio(), serial_ok);
  struct Case {
    const char* what;
    Duration before_limit;  // arrival relative to the 101st change; 0 = no byte
    uint8_t byte;
    int16_t result;
    bool timed_out;
  };
  const Case cases[] = {
      {"silent line", Duration{0}, 0, 0, true},
      {"just in time", Duration{-1}, 0x80, 0x80, false},
      {"a zero byte reads like a time-out, and is told apart", Duration{-tick}, 0x00, 0, false},
      {"too late", Duration{1}, 0x80, 0, true},
  };
  for (const auto& c : cases) {
    const TimePoint start = clock.now();
    const TimePoint limit = tick_changes_after(start, 101);
    if (c.before_limit != Duration{0}) line.feed_at(limit + c.before_limit, c.byte);
    EXPECT_EQ(port.receive_byte(), c.result) << c.what;
    EXPECT_EQ(port.timed_out(), c.timed_out) << c.what;
    const TimePoint expected = c.before_limit < Duration{0} ? limit + c.before_limit : limit;
    EXPECT_EQ(clock.now(), expected) << c.what;
    // A byte that came too late is the next one read.
    if (c.before_limit > Duration{0}) {
      EXPECT_EQ(port.receive_byte(), c.byte) << c.what;
    }
  }
}

TEST_F(SerialPortTest, ModemLinesAndFormatsThroughAWholeSession) {
  ASSERT_EQ(open_box(), serial_ok);
  ASSERT_EQ(open_radio(), serial_ok);
  for (int i = 0; i < 40; ++i) port.send_byte(0x60);
  line.feed({0x60, 0x70, 0x80, 1, 2});
  EXPECT_EQ(port.wait_sync(), 1);
  EXPECT_FALSE(port.timed_out());
  EXPECT_EQ(port.receive_byte(), 1);
  // Nothing ever raises RTS or drops DTR, and only the two formats are set.
  for (const auto& e : line.events_of(Kind::modem)) EXPECT_TRUE(e.dtr && !e.rts);
  const auto formats = line.events_of(Kind::configure);
  ASSERT_EQ(formats.size(), 2u);
  EXPECT_EQ(formats[1].settings, (LineSettings{9600, 8, Parity::even, 2}));
}

TEST_F(SerialPortTest, AFailedLineEndsEveryWaitAtOnce) {
  line.hang_up();
  const TimePoint start = clock.now();
  EXPECT_EQ(open_box(), serial_line_failed);
  EXPECT_EQ(port.error_message(), "test line: the line was hung up");
  EXPECT_FALSE(port.line_ok());
  EXPECT_EQ(port.wait_sync(), 0);
  EXPECT_TRUE(port.timed_out());
  EXPECT_EQ(port.receive_byte(), 0);
  EXPECT_TRUE(port.timed_out());
  port.send_byte(0x41);
  EXPECT_EQ(clock.now(), start);
}

}  // namespace
}  // namespace qm590::link
