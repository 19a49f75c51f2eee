/*
 * Checks the two timer dialogs on two levels. The first tests call the stepping functions directly
 * on a local CommonData and need no screen; the rest feed keys, clicks and pauses to
 * edit_battery_save and edit_time_out_timer through run(), then look at the drawn screens and at
 * programming_data.common. Steps are drawn as the keys arrive, but only OK leaves them in the
 * global data. Typed digits also depend on the time between keys, so the tests that type them
 * create a ManualClock before calling run().
 */
#include "editors/timer_dialogs.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/clock.h"
#include "support/programming_data_print.h"
#include "support/settings_dialog_fixture.h"
#include "toolkit/general.h"

namespace qm590 {
namespace {

// A step that leaves the range jumps to the other end, and a value is not first rounded to the
// grid. ON runs from 50 to 2000 and OFF from 200 to 2000 in steps of 50, RESUME from 2 to 500 in
// steps of 2. So 825 goes to 875, while 1975 would give 2025 and becomes 50.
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
    // Taken once the starting value is in, so that after the same value is put back below, a
    // remaining difference must lie in another member.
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

using testing::Interior;
using testing::Step;

constexpr Interior battery_save_window{9, 34};
constexpr Interior time_out_window{10, 32};

class TimerDialog : public testing::SettingsDialogTest {};

TEST_F(TimerDialog, BatterySaveOpensOnItsFirstFieldWithOkHighlighted) {
  // 825 is off the grid of 50 and must be shown as it is, since opening the dialog does not adjust
  // it.
  programming_data.common.battery_save_on_time = 825;
  run(edit_battery_save, {keys::esc});
  const platform::Screen& s = shown.front();
  const Interior& w = battery_save_window;
  EXPECT_EQ(w.text(s, 0, 15, 12), "BATTERY SAVE");
  EXPECT_EQ(w.text(s, 2, 3, 36), "ON Time        [+/-] :  825    msec.");
  EXPECT_EQ(w.text(s, 3, 3, 36), "OFF Time       [+/-] :  200    msec.");
  EXPECT_EQ(w.text(s, 4, 3, 35), "RESUME Time    [+/-] :  6      sec.");
  EXPECT_EQ(w.text(s, 7, 5, 34), "< OK >     < Cancel >     < Help >");
  EXPECT_TRUE(w.swapped(s, 2, 3)) << "the label of field 1";
  // 825 fills columns 27 to 29 and the highlight adds one blank on each side, 26 to 30. It follows
  // the width of the number, so column 31 is already normal.
  EXPECT_TRUE(w.swapped(s, 2, 26) && w.swapped(s, 2, 30)) << "the value of field 1, blanks included";
  EXPECT_FALSE(w.swapped(s, 2, 31)) << "only the value's text is highlighted";
  EXPECT_FALSE(w.swapped(s, 3, 3) || w.swapped(s, 3, 27));
  EXPECT_TRUE(w.button_highlighted(s, 7, 5));
  EXPECT_FALSE(w.button_highlighted(s, 7, 16));
}

TEST_F(TimerDialog, TimeOutTimerOpensOnItsFirstFieldWithOkHighlighted) {
  run(edit_time_out_timer, {keys::esc});
  const platform::Screen& s = shown.front();
  const Interior& w = time_out_window;
  EXPECT_EQ(w.text(s, 0, 16, 14), "TIME-OUT TIMER");
  // Half a minute is drawn without its leading zero. The text .5 fills columns 30 and 31, so the
  // highlight ends at 32.
  EXPECT_EQ(w.text(s, 2, 3, 37), "TX Time-out Time  [+/-] :  .5    min.");
  EXPECT_EQ(w.text(s, 3, 3, 37), "TX Inhibit  Time  [+/-] :  6     sec.");
  EXPECT_EQ(w.text(s, 6, 7, 36), "< OK >      < Cancel >      < Help >");
  EXPECT_TRUE(w.swapped(s, 2, 3) && w.swapped(s, 2, 29) && w.swapped(s, 2, 32));
  EXPECT_FALSE(w.swapped(s, 2, 33));
  EXPECT_TRUE(w.button_highlighted(s, 6, 7));
}

// Each script runs on the defaults: ON 800, OFF 200, RESUME 6 ms/s; TX
// time-out 0.5 min, TX inhibit 6 s.
TEST_F(TimerDialog, KeysStepTheFieldsAndOnlyOkStores) {
  struct Case {
    const char* name;
    void (*dialog)();
    std::vector<Step> script;
    std::function<void(CommonData&)> stored;  // what OK leaves changed
  };
  const Interior& b = battery_save_window;
  const Interior& t = time_out_window;
  const std::string plus = "+", minus = "-";
  // Tab goes from a field to OK, then Cancel, Help and back to field 1. Shift+Tab from OK also
  // lands on field 1, even when Tab had left field 2. Enter runs the highlighted button from a
  // field too, so a script can step and store without any Tab.
  const Case cases[] = {
      {"steps in each field, then Enter on OK",
       edit_battery_save,
       {plus, keys::down, minus, keys::down, plus, plus, keys::enter},
       [](CommonData& c) {
         // 800 + 50 is 850; OFF starts at its lowest value, 200, so - wraps it to 2000; two steps
         // take RESUME from 6 to 10.
         c.battery_save_on_time = 850;
         c.battery_save_off_time = 2000;
         c.battery_save_resume_time = 10;
       }},
      {"Esc drops the steps", edit_battery_save, {plus, plus, keys::esc}, {}},
      {"Enter on Cancel drops them", edit_battery_save, {plus, keys::tab, keys::tab, keys::enter}, {}},
      {"a click on Cancel drops them", edit_battery_save, {plus, b.click(7, 17)}, {}},
      {"Up from field 1 wraps to field 3",
       edit_battery_save,
       {keys::up, plus, keys::enter},
       [](CommonData& c) { c.battery_save_resume_time = 8; }},
      {"Down from field 3 wraps to field 1",
       edit_battery_save,
       {keys::up, keys::down, plus, keys::enter},
       [](CommonData& c) { c.battery_save_on_time = 850; }},
      {"a click on a field takes the focus, a click on OK stores",
       edit_battery_save,
       {b.click(3, 26), plus, b.click(7, 6)},
       [](CommonData& c) { c.battery_save_off_time = 250; }},
      {"+ and Up do nothing on a button",
       edit_battery_save,
       {plus, keys::tab, plus, keys::up, keys::enter},
       [](CommonData& c) { c.battery_save_on_time = 850; }},
      {"Tab around the buttons comes back to field 1 with OK highlighted",
       edit_battery_save,
       {keys::tab, keys::tab, keys::tab, keys::tab, minus, keys::enter},
       [](CommonData& c) { c.battery_save_on_time = 750; }},
      {"Shift+Tab on a field stays",
       edit_battery_save,
       {keys::shift_tab, plus, keys::enter},
       [](CommonData& c) { c.battery_save_on_time = 850; }},
      {"Shift+Tab takes focus and highlight back from Cancel to OK",
       edit_battery_save,
       {plus, keys::tab, keys::tab, keys::shift_tab, keys::enter},
       [](CommonData& c) { c.battery_save_on_time = 850; }},
      {"Shift+Tab from OK goes to field 1",
       edit_battery_save,
       {keys::down, keys::tab, keys::shift_tab, plus, keys::enter},
       [](CommonData& c) { c.battery_save_on_time = 850; }},
      {"time-out: steps in both fields",
       edit_time_out_timer,
       {plus, keys::down, minus, keys::enter},
       [](CommonData& c) {
         c.tx_time_out_time = 1.0;
         c.tx_inhibit_time = 4;
       }},
      {"time-out: Up from field 1 wraps to field 2",
       edit_time_out_timer,
       {keys::up, minus, keys::enter},
       [](CommonData& c) { c.tx_inhibit_time = 4; }},
      {"time-out: a click on field 2",
       edit_time_out_timer,
       {t.click(3, 29), plus, keys::enter},
       [](CommonData& c) { c.tx_inhibit_time = 8; }},
      {"time-out: Esc drops the steps", edit_time_out_timer, {minus, keys::esc}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_defaults();
    const CommonData before = programming_data.common;
    run(c.dialog, c.script);
    CommonData expected = before;
    if (c.stored) c.stored(expected);
    EXPECT_EQ(programming_data.common, expected);
  }
}

TEST_F(TimerDialog, StepsAreDrawnHighlightedAsTheyHappen) {
  // 1975 + 50 passes 2000 and wraps to 50, so the blanks after the new value also show that the
  // longer old number was wiped.
  programming_data.common.battery_save_on_time = 1975;
  run(edit_battery_save, {"+", keys::esc});
  const Interior& w = battery_save_window;
  EXPECT_EQ(w.text(last(), 2, 26, 7), " 50    ") << "2025 is past the top";
  EXPECT_TRUE(w.swapped(last(), 2, 28));
  EXPECT_EQ(programming_data.common.battery_save_on_time, 1975);

  // 8.5 + 0.5 passes the top and wraps to 0.5.
  programming_data.common.tx_time_out_time = 8.5;
  run(edit_time_out_timer, {"+", keys::esc});
  EXPECT_EQ(time_out_window.text(last(), 2, 29, 7), " .5    ");
}

// Digits (and the point for minutes) choose the first value of the field's
// range and step that begins with them. Each script runs on the defaults
// and ends with Enter on OK.
TEST_F(TimerDialog, TypedTimes) {
  struct Case {
    const char* name;
    void (*dialog)();
    std::vector<Step> script;
    std::function<void(CommonData&)> stored;
    // Keys refused during the script, one beep each.
    int beeps;
  };
  const std::string down = keys::down;
  // With 1500 between the keys the earlier digit is dropped, so 1 then 5 gives 50; with 1400 the 5
  // still joins the 1 and gives 150.
  const Step pause = Step::pause(1500);
  // Each accepted key chooses again from all the text typed so far. In ON time 1 gives 100 and 15
  // gives 150; 3, 30 and 300 all give 300, and as no time begins with 3000 the last two zeros of
  // 30000 are each refused. A refused key leaves the value chosen before it. In RESUME 7 gives 70,
  // because 7 itself is odd, and a second 7 is refused: 77 is odd too and 770 is above 500.
  const Case cases[] = {
      {"ON time 150", edit_battery_save, {"15"}, [](CommonData& c) { c.battery_save_on_time = 150; }, 0},
      {"ON time 2000 in full",
       edit_battery_save,
       {"2000"},
       [](CommonData& c) { c.battery_save_on_time = 2000; },
       0},
      {"ON time: 9 is 900", edit_battery_save, {"9"}, [](CommonData& c) { c.battery_save_on_time = 900; }, 0},
      {"ON time: a fifth digit is refused",
       edit_battery_save,
       {"30000"},
       [](CommonData& c) { c.battery_save_on_time = 300; },
       2},
      {"ON time: 0 begins no time", edit_battery_save, {"0"}, {}, 1},
      {"OFF time: 1 is 1000, below 200 there is none",
       edit_battery_save,
       {down, "1"},
       [](CommonData& c) { c.battery_save_off_time = 1000; },
       0},
      {"RESUME time: 5 is 50, on the grid of 2",
       edit_battery_save,
       {down, down, "5"},
       [](CommonData& c) { c.battery_save_resume_time = 50; },
       0},
      {"RESUME time: odd 7 is refused after 7",
       edit_battery_save,
       {down, down, "77"},
       [](CommonData& c) { c.battery_save_resume_time = 70; },
       1},
      {"a pause starts afresh",
       edit_battery_save,
       {"1", pause, "5"},
       [](CommonData& c) { c.battery_save_on_time = 50; },
       0},
      {"a shorter pause does not",
       edit_battery_save,
       {"1", Step::pause(1400), "5"},
       [](CommonData& c) { c.battery_save_on_time = 150; },
       0},
      {"+ after typing steps from the typed value",
       edit_battery_save,
       {"15", "+"},
       [](CommonData& c) { c.battery_save_on_time = 200; },
       0},
      {"TX time-out 1.5 with its point",
       edit_time_out_timer,
       {"1."},
       [](CommonData& c) { c.tx_time_out_time = 1.5; },
       0},
      {"TX time-out 8", edit_time_out_timer, {"8"}, [](CommonData& c) { c.tx_time_out_time = 8.0; }, 0},
      {"TX time-out .5 or 0.5",
       edit_time_out_timer,
       {"4", pause, "0.5"},
       [](CommonData& c) { c.tx_time_out_time = 0.5; },
       0},
      {"TX time-out: 9 begins no time",
       edit_time_out_timer,
       {"2", "9"},
       [](CommonData& c) { c.tx_time_out_time = 2.0; },
       1},
      {"TX inhibit 500", edit_time_out_timer, {down, "500"}, [](CommonData& c) { c.tx_inhibit_time = 500; }, 0},
  };
  // Must exist while run() works through a script, because whether two digits belong together
  // depends on the time between them.
  platform::ManualClock clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_defaults();
    const CommonData before = programming_data.common;
    // Beeps of earlier cases are already in the count, so only the difference belongs to this
    // script.
    const int beeps = term.beeps();
    // The table is const, so the closing Enter is added to a copy. It runs OK, which is
    // highlighted from the start; without it nothing typed would be stored.
    std::vector<Step> script = c.script;
    script.emplace_back(keys::enter);
    run(c.dialog, script);
    CommonData expected = before;
    if (c.stored) c.stored(expected);
    EXPECT_EQ(programming_data.common, expected);
    EXPECT_EQ(term.beeps() - beeps, c.beeps);
  }
}

TEST_F(TimerDialog, ATypedTimeIsDrawnHighlighted) {
  platform::ManualClock clock;
  // 1, 17 and 175 choose 100, 1700 and 1750 in turn. The four digits fill columns 27 to 30, so the
  // highlight has to grow with the number to cover column 30.
  run(edit_battery_save, {"175", keys::esc});
  EXPECT_EQ(battery_save_window.text(last(), 2, 26, 7), " 1750  ");
  EXPECT_TRUE(battery_save_window.swapped(last(), 2, 30));
  // The point rules out the whole minute 7.0, so the first value that fits is 7.5.
  run(edit_time_out_timer, {"7.", keys::esc});
  EXPECT_EQ(time_out_window.text(last(), 2, 29, 7), " 7.5   ");
}

// Enter runs the highlighted button even while a field is current. With Help
// highlighted, BATTERY SAVE first draws the current field normal; TIME-OUT
// TIMER leaves it highlighted.
TEST_F(TimerDialog, EnterOnHelpFromAFieldDiffersBetweenTheDialogs) {
  struct Case {
    void (*dialog)();
    Interior window;
    int value_col;
    const char* help_line;
    bool field_stays_highlighted;
  };
  const Case cases[] = {
      {edit_battery_save, battery_save_window, 26, " OK     : Save current values of battery save", false},
      {edit_time_out_timer, time_out_window, 29, " OK     : Save current values of time-out", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.help_line);
    const Interior& w = c.window;
    // Tab to Help, a click on field 2 (the highlight stays on Help), Enter
    // shows the help, Enter closes it.
    run(c.dialog, {keys::tab, keys::tab, keys::tab, w.click(3, c.value_col), keys::enter, keys::enter, keys::esc});
    // ASSERT leaves the whole test here, so the highlight is not judged on a screen where the help
    // never opened.
    ASSERT_TRUE(was_shown(c.help_line)) << "the help topic of the dialog";
    // last() is the screen the final Esc found, drawn after the help was closed.
    EXPECT_EQ(w.swapped(last(), 3, 3), c.field_stays_highlighted) << dump(last());
    EXPECT_EQ(w.swapped(last(), 3, c.value_col), c.field_stays_highlighted);
  }
}

}  // namespace
}  // namespace qm590
