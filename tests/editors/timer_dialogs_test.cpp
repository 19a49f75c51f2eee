#include "editors/timer_dialogs.h"

#include <gtest/gtest.h>

#include "toolkit/general.h"

namespace qm590 {
namespace {

TEST(TimerStepping, BatterySaveTimesWrapAndKeepTheirOffset) {
  struct Case {
    const char* name;
    int field;
    int16_t CommonData::*time;
    int16_t value;
    int event;
    int16_t expected;
  };
  const Case cases[] = {
      {"ON + from the top", 1, &CommonData::battery_save_on_time, 2000, event_plus, 50},
      {"ON - from the bottom", 1, &CommonData::battery_save_on_time, 50, event_minus, 2000},
      {"ON + inside", 1, &CommonData::battery_save_on_time, 800, event_plus, 850},
      {"ON off the grid keeps its offset", 1, &CommonData::battery_save_on_time, 825, event_plus, 875},
      {"ON off the grid past the top", 1, &CommonData::battery_save_on_time, 1975, event_plus, 50},
      {"OFF - from the bottom", 2, &CommonData::battery_save_off_time, 200, event_minus, 2000},
      {"OFF + from the top", 2, &CommonData::battery_save_off_time, 2000, event_plus, 200},
      {"OFF - down to the bottom", 2, &CommonData::battery_save_off_time, 250, event_minus, 200},
      {"RESUME + from the top", 3, &CommonData::battery_save_resume_time, 500, event_plus, 2},
      {"RESUME - from the bottom", 3, &CommonData::battery_save_resume_time, 2, event_minus, 500},
      {"RESUME steps by 2", 3, &CommonData::battery_save_resume_time, 6, event_plus, 8},
  };
  for (const Case& c : cases) {
    CommonData working;
    working.*c.time = c.value;
    const CommonData others = working;
    step_battery_save_field(c.field, c.event, working);
    EXPECT_EQ(working.*c.time, c.expected) << c.name;
    working.*c.time = c.value;
    EXPECT_EQ(working, others) << c.name << ": another value changed";
  }
}

TEST(TimerStepping, TimeOutTimesWrapAtTheirOwnThresholds) {
  struct Case {
    const char* name;
    double value;
    int event;
    double expected;
  };
  const Case minutes[] = {
      {"+ from the top", 8.5, event_plus, 0.5},
      {"- from the bottom", 0.5, event_minus, 8.5},
      {"+ inside", 4.0, event_plus, 4.5},
      {"- inside", 1.0, event_minus, 0.5},
      {"off the grid: 0.4 is not below the threshold", 0.9, event_minus, 0.4},
      {"off the grid below 0.4", 0.7, event_minus, 8.5},
      {"off the grid past the top", 8.2, event_plus, 0.5},
      {"off the grid keeps its offset", 2.25, event_plus, 2.75},
  };
  for (const Case& c : minutes) {
    CommonData working;
    working.tx_time_out_time = c.value;
    step_time_out_field(1, c.event, working);
    EXPECT_DOUBLE_EQ(working.tx_time_out_time, c.expected) << c.name;
    EXPECT_EQ(working.tx_inhibit_time, CommonData{}.tx_inhibit_time) << c.name;
  }

  struct InhibitCase {
    int16_t value;
    int event;
    int16_t expected;
  };
  const InhibitCase inhibit[] = {{500, event_plus, 2}, {2, event_minus, 500}, {6, event_minus, 4}};
  for (const InhibitCase& c : inhibit) {
    CommonData working;
    working.tx_inhibit_time = c.value;
    step_time_out_field(2, c.event, working);
    EXPECT_EQ(working.tx_inhibit_time, c.expected) << c.value;
    EXPECT_DOUBLE_EQ(working.tx_time_out_time, CommonData{}.tx_time_out_time) << c.value;
  }
}

}  // namespace
}  // namespace qm590

