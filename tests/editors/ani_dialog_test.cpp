#include "editors/ani_dialog.h"

#include <gtest/gtest.h>

#include "toolkit/general.h"

namespace qm590 {
namespace {

constexpr int on_field = ani_tone_on_field;
constexpr int off_field = ani_tone_off_field;

// From each valid pair (off equal to on, or the next lower time), "+" and "-"
// on either field, worked out by hand from the lists and the pairing rules.
TEST(TonePairing, EveryValidPairStepsToAValidPair) {
  struct Case {
    int16_t on, off;
    int field, event;
    int16_t new_on, new_off;
  };
  const Case cases[] = {
      // Tone On "+": doubled, 320 taken as 300, past 1200 back to 80.
      {80, 40, on_field, event_plus, 160, 80},
      {80, 80, on_field, event_plus, 160, 80},
      {160, 80, on_field, event_plus, 300, 160},
      {160, 160, on_field, event_plus, 300, 160},
      {300, 160, on_field, event_plus, 600, 300},
      {300, 300, on_field, event_plus, 600, 300},
      {600, 300, on_field, event_plus, 1200, 600},
      {600, 600, on_field, event_plus, 1200, 600},
      {1200, 600, on_field, event_plus, 80, 40},
      {1200, 1200, on_field, event_plus, 80, 40},
      // Tone On "-": halved, 150 taken as 160, below 80 round to 1200.
      {80, 40, on_field, event_minus, 1200, 600},
      {80, 80, on_field, event_minus, 1200, 600},
      {160, 80, on_field, event_minus, 80, 80},
      {160, 160, on_field, event_minus, 80, 40},
      {300, 160, on_field, event_minus, 160, 160},
      {300, 300, on_field, event_minus, 160, 80},
      {600, 300, on_field, event_minus, 300, 300},
      {600, 600, on_field, event_minus, 300, 160},
      {1200, 600, on_field, event_minus, 600, 600},
      {1200, 1200, on_field, event_minus, 600, 300},
      // Tone Off "+": past 1200 back to 40.
      {80, 40, off_field, event_plus, 80, 80},
      {80, 80, off_field, event_plus, 160, 160},
      {160, 80, off_field, event_plus, 160, 160},
      {160, 160, off_field, event_plus, 300, 300},
      {300, 160, off_field, event_plus, 300, 300},
      {300, 300, off_field, event_plus, 600, 600},
      {600, 300, off_field, event_plus, 600, 600},
      {600, 600, off_field, event_plus, 1200, 1200},
      {1200, 600, off_field, event_plus, 1200, 1200},
      {1200, 1200, off_field, event_plus, 80, 40},
      // Tone Off "-": below 40 round to 1200.
      {80, 40, off_field, event_minus, 1200, 1200},
      {80, 80, off_field, event_minus, 80, 40},
      {160, 80, off_field, event_minus, 80, 40},
      {160, 160, off_field, event_minus, 160, 80},
      {300, 160, off_field, event_minus, 80, 80},
      {300, 300, off_field, event_minus, 300, 160},
      {600, 300, off_field, event_minus, 160, 160},
      {600, 600, off_field, event_minus, 600, 300},
      {1200, 600, off_field, event_minus, 300, 300},
      {1200, 1200, off_field, event_minus, 1200, 600},
  };
  for (const Case& c : cases) {
    int16_t on = c.on, off = c.off;
    const bool other_changed = change_tone(c.field, c.event, on, off);
    const std::string name = "(" + std::to_string(c.on) + ", " + std::to_string(c.off) + ") " +
                             (c.field == on_field ? "Tone On " : "Tone Off ") +
                             (c.event == event_plus ? "+" : "-");
    EXPECT_EQ(on, c.new_on) << name;
    EXPECT_EQ(off, c.new_off) << name;
    const bool expected_change = c.field == on_field ? c.new_off != c.off : c.new_on != c.on;
    EXPECT_EQ(other_changed, expected_change) << name;
  }
}

TEST(TonePairing, TimesOutsideTheListsStepButPairWithNothing) {
  struct Case {
    const char* name;
    int16_t on, off;
    int field, event;
    int16_t new_on, new_off;
  };
  const Case cases[] = {
      {"85 halves to 42, the even neighbour", 160, 85, off_field, event_minus, 160, 42},
      {"87 halves to 44, the even neighbour", 160, 87, off_field, event_minus, 160, 44},
      {"301 halves to 150, taken as 160", 301, 300, on_field, event_minus, 160, 80},
      {"45 halves below 40 and wraps", 160, 45, off_field, event_minus, 1200, 1200},
      {"a doubled time not in a list leaves the other", 100, 300, on_field, event_plus, 200, 300},
      {"a large time wraps without overflow", 30000, 80, on_field, event_plus, 80, 80},
  };
  for (const Case& c : cases) {
    int16_t on = c.on, off = c.off;
    change_tone(c.field, c.event, on, off);
    EXPECT_EQ(on, c.new_on) << c.name;
    EXPECT_EQ(off, c.new_off) << c.name;
  }
}

}  // namespace
}  // namespace qm590
