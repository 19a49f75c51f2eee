// The sender thread on the memory line: frames on one schedule, the floor
// between writes, what it records, a failed line, and its pacing.

#include "link/byte_sender.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/realtime.h"
#include "platform/serial_line.h"

namespace qm590::link {
namespace {

using platform::Duration;
using platform::TimePoint;
using Kind = platform::LineEvent::Kind;

constexpr Duration byte_period{5'492'500};
constexpr Duration ms{1'000'000};
const BytePacing radio{.period = byte_period, .floor = byte_period * 9 / 10, .slack = platform::bios_tick_length};
const PacedSender::Options lockstep{.frames_ahead = 1, .real_time = false};

std::vector<uint8_t> frame_of(uint8_t first, std::size_t n = 36) {
  std::vector<uint8_t> f;
  for (std::size_t i = 0; i < n; ++i) f.push_back(static_cast<uint8_t>(first + i));
  return f;
}

// Queues `frames` frames as room allows, hearing of each as it is sent.
SendRecord send_frames(PacedSender& sender, std::size_t frames, std::size_t frame_bytes = 36) {
  std::size_t queued = 0, handled = 0;
  while (handled < frames) {
    const PacedSender::Progress p = sender.wait(handled, queued < frames);
    if (p.failed) break;
    handled = p.sent;
    if (p.room && queued < frames) sender.queue(frame_of(static_cast<uint8_t>(queued), frame_bytes)), ++queued;
  }
  return sender.finish();
}

TEST(PacedSender, FramesGoOutOnOneScheduleAndTheRecordSaysHow) {
  struct Case {
    const char* what;
    Duration slow;  // one write in ten takes this long
    Duration lateness;
    Duration shortest;
  };
  const Case cases[] = {
      {"quick writes: every byte on time", Duration{0}, Duration{0}, byte_period},
      // The byte after a slow write waits out the floor from its return:
      // 4 ms + 4.94325 ms after the slow one began, 3.45075 ms late.
      {"a slow write now and then", 4 * ms, Duration{3'450'750}, byte_period * 9 / 10},
  };
  for (const auto& c : cases) {
    platform::ManualClock clock;
    platform::MemoryLine line;
    std::vector<Duration> times(10, Duration{0});
    times[0] = c.slow;
    line.set_write_durations(times);
    const TimePoint start = clock.now();
    PacedSender sender(line, radio, lockstep);
    const SendRecord r = send_frames(sender, 20);

    const auto writes = line.events_of(Kind::write);
    ASSERT_EQ(writes.size(), 720u) << c.what;
    EXPECT_EQ(r.bytes, 720u) << c.what;
    EXPECT_EQ(r.frames, 20u) << c.what;
    EXPECT_FALSE(r.line_failed) << c.what;
    EXPECT_EQ(writes.front().time, start) << c.what;
    for (std::size_t k = 1; k < writes.size(); ++k)
      ASSERT_GE(writes[k].returned - writes[k - 1].returned, radio.floor) << c.what << ", byte " << k;
    // Caught up by the end: the last byte leaves on its own time.
    EXPECT_EQ(writes.back().time, start + 719 * byte_period) << c.what;
    EXPECT_EQ(r.largest_lateness, c.lateness) << c.what;
    EXPECT_EQ(r.shortest_gap, c.shortest) << c.what;
    EXPECT_EQ(r.first_return, writes.front().returned) << c.what;
    EXPECT_EQ(r.last_return, writes.back().returned) << c.what;
    EXPECT_EQ(r.mean_period(), (writes.back().returned - writes.front().returned) / 719) << c.what;
    // Frames in the order queued, whole.
    for (std::size_t k = 0; k < writes.size(); ++k)
      ASSERT_EQ(writes[k].byte, static_cast<uint8_t>(k / 36 + k % 36)) << c.what << ", byte " << k;
  }
}

TEST(PacedSender, AFailedLineEndsTheFramesAndCountsOnlyWholeOnes) {
  platform::ManualClock clock;
  platform::MemoryLine line;
  PacedSender sender(line, radio, lockstep);
  sender.queue(frame_of(0));
  PacedSender::Progress p = sender.wait(0, true);
  ASSERT_EQ(p.sent, 1u);
  line.hang_up();
  sender.queue(frame_of(0));
  p = sender.wait(1, true);
  EXPECT_TRUE(p.failed);
  EXPECT_FALSE(p.room);
  const SendRecord r = sender.finish();
  EXPECT_TRUE(r.line_failed);
  EXPECT_EQ(r.frames, 1u);
  EXPECT_EQ(r.bytes, 36u);
}

TEST(PacedSender, NothingBeginsAfterAStop) {
  platform::ManualClock clock;
  platform::MemoryLine line;
  PacedSender sender(line, radio, lockstep);
  sender.queue(frame_of(0));
  ASSERT_EQ(sender.wait(0, true).sent, 1u);
  sender.stop();
  sender.queue(frame_of(0));
  const SendRecord r = sender.finish();
  EXPECT_EQ(r.frames, 1u);
  EXPECT_EQ(line.written().size(), 36u);
}

// On the real clock, with frames queued ahead: quick bytes so that the test
// stays short; every frame arrives whole and in order.
TEST(PacedSender, FramesQueuedAheadAllGoOutInOrder) {
  platform::MemoryLine line;
  const BytePacing quick{.period = Duration{200'000}, .floor = Duration{180'000}, .slack = 50 * ms};
  PacedSender sender(line, quick, {.frames_ahead = 3, .real_time = false});
  const SendRecord r = send_frames(sender, 12, 8);
  EXPECT_EQ(r.frames, 12u);
  std::vector<uint8_t> expected;
  for (std::size_t k = 0; k < 12; ++k) {
    const auto f = frame_of(static_cast<uint8_t>(k), 8);
    expected.insert(expected.end(), f.begin(), f.end());
  }
  EXPECT_EQ(line.written(), expected);
  EXPECT_GE(r.shortest_gap, quick.floor);
}

// Notes on which thread the system was asked, and refuses or allows.
class ThreadNotingPacing final : public platform::PacingSystem {
 public:
  int fifo_error = 0;
  std::thread::id asked_on{};
  std::thread::id normal_on{};
  int set_fifo(int) override {
    asked_on = std::this_thread::get_id();
    return fifo_error;
  }
  void set_normal() override { normal_on = std::this_thread::get_id(); }
  int set_least_timer_slack() override { return 0; }
  int lock_range(const void*, std::size_t) override { return 0; }
  void unlock_range(const void*, std::size_t) override {}
  bool thread_stack(platform::MemoryRange&) override { return false; }
  int priority_limit() override { return 0; }
};

TEST(PacedSender, AsksForRealTimeOnItsOwnThreadOnly) {
  struct Case {
    const char* what;
    bool real_time;
    int fifo_error;
    bool granted;
    bool refused;
  };
  const Case cases[] = {
      {"allowed", true, 0, true, false},
      {"refused: sends anyway, and says why", true, EPERM, false, true},
      {"not asked for", false, 0, false, false},
  };
  for (const auto& c : cases) {
    ThreadNotingPacing fake;
    fake.fifo_error = c.fifo_error;
    platform::use_pacing_system(&fake);
    platform::ManualClock clock;
    platform::MemoryLine line;
    PacedSender sender(line, radio, {.frames_ahead = 1, .real_time = c.real_time});
    EXPECT_EQ(sender.pacing().real_time, c.granted) << c.what;
    EXPECT_EQ(!sender.pacing().refusal.empty(), c.refused) << c.what;
    const SendRecord r = send_frames(sender, 2);
    platform::use_pacing_system(nullptr);
    EXPECT_EQ(r.frames, 2u) << c.what;
    EXPECT_EQ(r.pacing.real_time, c.granted) << c.what;
    if (c.real_time) {
      EXPECT_NE(fake.asked_on, std::thread::id{}) << c.what;
      EXPECT_NE(fake.asked_on, std::this_thread::get_id()) << c.what;
    } else {
      EXPECT_EQ(fake.asked_on, std::thread::id{}) << c.what;
    }
    // Put back to normal on the thread that was raised, before it ended.
    EXPECT_EQ(fake.normal_on, c.granted ? fake.asked_on : std::thread::id{}) << c.what;
  }
}

}  // namespace
}  // namespace qm590::link
