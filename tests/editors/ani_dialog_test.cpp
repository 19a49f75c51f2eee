/*
 * Tests the dialog for DTMF and ANI settings at two levels. change_tone is called directly with
 * tables of on and off times, because the two are stepped as a pair. The dialog itself is driven
 * by scripts of keys and clicks through run, and judged by the screens recorded during the script
 * and by programming_data.common afterwards. It edits a working copy: OK stores it, while Esc and
 * Cancel drop it. The code line exists only while a timing other than ANI OFF is chosen, which
 * changes both the field order and the check made on leaving the code.
 */
#include "editors/ani_dialog.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/clock.h"
#include "support/programming_data_print.h"
#include "support/settings_dialog_fixture.h"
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
  // The stepped time decides and the partner moves only if it no longer fits. After a Tone On
  // step, an off time that does not fit becomes the next lower one: (160, 160) "-" gives (80, 40),
  // but (160, 80) "-" keeps its 80. After a Tone Off step, an on time that does not fit becomes
  // equal to it: (300, 160) "-" gives (80, 80). An off time of 40 has no equal in the Tone On list
  // and pairs with 80.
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
    // change_tone alters both times in place, so it works on copies and the row keeps the starting
    // pair for the checks.
    int16_t on = c.on, off = c.off;
    const bool other_changed = change_tone(c.field, c.event, on, off);
    const std::string name = "(" + std::to_string(c.on) + ", " + std::to_string(c.off) + ") " +
                             (c.field == on_field ? "Tone On " : "Tone Off ") +
                             (c.event == event_plus ? "+" : "-");
    EXPECT_EQ(on, c.new_on) << name;
    EXPECT_EQ(off, c.new_off) << name;
    // The result tells whether the time of the other field moved, so a Tone On step is judged by
    // the off time and the reverse. For (160, 80) "-" on Tone On the off time stays 80 and the
    // result is false.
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
  // An odd time halves to the even neighbour: 42.5 becomes 42 and 43.5 becomes 44. In the last row
  // 30000 doubled is 60000, more than an int16_t can hold, so the doubled value must not be
  // squeezed into 16 bits before it is compared with 1200.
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
    // The result is left aside here; these rows fix the two times.
    change_tone(c.field, c.event, on, off);
    EXPECT_EQ(on, c.new_on) << c.name;
    EXPECT_EQ(off, c.new_off) << c.name;
  }
}

using testing::Interior;
using testing::Step;

// Rows and columns in the dialog tests are relative to this place, with row 0 being the one that
// carries the title.
constexpr Interior dtmf_window{12, 25};
const char* const code_message = "Invalid ANI Code";

class AniDialog : public testing::SettingsDialogTest {
 protected:
  // The base class is built first, so this changes one value on top of the defaults it has set.
  AniDialog() {
    // Defaults: first delay 500, tones (160, 80), ANI OFF, code " ".
    programming_data.common.dtmf_flag = 2;  // carried, never changed here
  }
};

TEST_F(AniDialog, OpensWithTheCodeLineOnlyWhileTheCodeIsSent) {
  run(edit_ani_settings, {keys::esc});
  const platform::Screen& s = shown.front();
  const Interior& w = dtmf_window;
  EXPECT_EQ(w.text(s, 0, 23, 4), "DTMF");
  EXPECT_EQ(w.text(s, 2, 3, 43), "First Delay          [+/-]   :  500   msec.");
  EXPECT_EQ(w.text(s, 3, 3, 12), "DTMF Timing:");
  EXPECT_EQ(w.text(s, 4, 3, 43), "     Tone On         [+/-]   :  160   msec.");
  EXPECT_EQ(w.text(s, 5, 3, 43), "     Tone Off        [+/-]   :  80    msec.");
  EXPECT_EQ(w.text(s, 6, 3, 42), "ANI Transmit Timing  [+/-]   :  ANI OFF   ");
  // While the timing is ANI OFF, the row of the code line is blank instead of showing an empty
  // code.
  EXPECT_EQ(w.text(s, 7, 1, 54), std::string(54, ' '));
  EXPECT_EQ(w.text(s, 9, 7, 38), "< OK >       < Cancel >       < Help >");
  // Field 1 has the focus at the start, with both its label and its value highlighted; OK is the
  // highlighted button.
  EXPECT_TRUE(w.swapped(s, 2, 3) && w.swapped(s, 2, 34));
  EXPECT_TRUE(w.button_highlighted(s, 9, 7));

  programming_data.common.ani_transmit_timing = ani_timing_ptt_off;
  programming_data.common.ani_code = "12A*#";
  run(edit_ani_settings, {keys::esc});
  // The second run records anew, so the screen is fetched again with front() instead of through
  // the reference taken after the first run.
  EXPECT_EQ(w.text(shown.front(), 6, 34, 10), " PTT OFF  ");
  EXPECT_EQ(w.text(shown.front(), 7, 3, 45), "ANI code  :  12A*#" + std::string(27, ' '));
}

TEST_F(AniDialog, TheCodeLineComesAndGoesWithTheTiming) {
  programming_data.common.ani_code = "4711";
  const Interior& w = dtmf_window;
  // To the timing, "+" to PTT ON, Down to the code, type, Up to the timing,
  // "-" to ANI OFF (the line goes), Down wraps to field 1 now, "+" there.
  run(edit_ani_settings, {keys::up, "+", keys::down, "9", keys::up, "-", keys::down, "+", keys::esc});
  // This is the screen right after "+" on the timing, before the 9 is typed, so the code still
  // reads 4711.
  const platform::Screen* with_line = first_showing("ANI code  : ");
  ASSERT_NE(with_line, nullptr);
  EXPECT_EQ(w.text(*with_line, 7, 16, 4), "4711") << "the line shows the working code";
  EXPECT_EQ(w.text(last(), 7, 1, 54), std::string(54, ' ')) << "the line is gone";
  // One "+" adds 50 to the default of 500. It would have gone into another field if Down still
  // counted the hidden code line.
  EXPECT_EQ(w.text(last(), 2, 34, 6), " 550  ") << "Down from the timing went to field 1";
  EXPECT_EQ(programming_data.common.ani_code, "4711") << "Esc stores nothing";

  // Back on with "+": the code typed before Up is the working code now.
  run(edit_ani_settings, {keys::up, "+", keys::down, "9", keys::up, "-", "+", keys::enter});
  // The cursor enters the code at its start, so the 9 lands in front of 4711. It outlives hiding
  // and showing the line because the line is redrawn from the working copy.
  EXPECT_EQ(w.text(last(), 7, 16, 5), "94711");
  EXPECT_EQ(programming_data.common.ani_transmit_timing, ani_timing_ptt_on);
  EXPECT_EQ(programming_data.common.ani_code, "94711");
}

TEST_F(AniDialog, OkStoresTheWorkingCopy) {
  struct Case {
    const char* name;
    int16_t timing;
    const char* code;
    std::vector<Step> script;
    // Turns a copy of the earlier settings into the expected ones. An empty function means that
    // nothing is stored.
    std::function<void(CommonData&)> stored;
  };
  const Interior& w = dtmf_window;
  // The click in the third row puts the cursor on the first 5, so three Deletes empty the code.
  // From a field, two Tabs reach Cancel and three reach Help; two Shift-Tabs lead from Help back
  // to OK.
  const Case cases[] = {
      {"each field stepped",
       ani_timing_off,
       " ",
       {"+", keys::down, "+", keys::down, "-", keys::down, "-", keys::enter},
       [](CommonData& c) {
         c.first_delay = 550;
         c.tone_on = 80;  // (160, 80) to (300, 160), then Tone Off "-" to (80, 80)
         c.tone_off = 80;
         c.ani_transmit_timing = ani_timing_ptt_on_off;  // "-" from ANI OFF
         c.ani_code = " ";
       }},
      {"a code of DTMF characters as typed",
       ani_timing_ptt_on,
       " ",
       {keys::up, "12a*#", keys::enter},
       [](CommonData& c) { c.ani_code = "12A*#"; }},
      {"an emptied code as a single blank",
       ani_timing_ptt_on,
       "555",
       {w.click(7, 16), keys::del, keys::del, keys::del, keys::enter},
       [](CommonData& c) { c.ani_code = " "; }},
      {"an empty code without the line as a single blank",
       ani_timing_off,
       "",
       {keys::enter},
       [](CommonData& c) { c.ani_code = " "; }},
      {"first delay wraps at 2550",
       ani_timing_off,
       " ",
       {"-", keys::enter},
       [](CommonData& c) { c.first_delay = 450; }},
      {"Cancel drops everything",
       ani_timing_ptt_on,
       "1",
       {"+", keys::up, "2", keys::tab, keys::tab, keys::enter},
       {}},
      {"help goes on in the dialog",
       ani_timing_off,
       " ",
       {"+", keys::tab, keys::tab, keys::tab, keys::enter, keys::esc, keys::shift_tab, keys::shift_tab,
        keys::enter},
       [](CommonData& c) { c.first_delay = 550; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A row that ends in OK changes the global data, so the next one has to start from the
    // defaults again.
    set_defaults();
    programming_data.common.ani_transmit_timing = c.timing;
    programming_data.common.ani_code = c.code;
    const CommonData before = programming_data.common;
    run(edit_ani_settings, c.script);
    CommonData expected = before;
    // Calling an empty std::function throws std::bad_function_call, hence the test before the
    // call.
    if (c.stored) c.stored(expected);
    // The whole record is compared, so a change to a setting the script does not mention fails as
    // well.
    EXPECT_EQ(programming_data.common, expected);
  }
  // The help row stands last in the table; its screens are the ones still recorded here.
  EXPECT_TRUE(was_shown(" space  : Toggle.")) << "the help of topic 6";
}

// The range is 50 to 2550 in steps of 50: "+" on 2550 gives 50, and the second run starts from
// that stored 50 and steps back to 2550.
TEST_F(AniDialog, FirstDelayWrapsBothWays) {
  programming_data.common.first_delay = 2550;
  run(edit_ani_settings, {"+", keys::enter});
  EXPECT_EQ(programming_data.common.first_delay, 50);
  run(edit_ani_settings, {"-", keys::enter});
  EXPECT_EQ(programming_data.common.first_delay, 2550);
}

TEST_F(AniDialog, ThePairedToneIsRedrawnWhenItChanges) {
  programming_data.common.tone_on = 300;
  programming_data.common.tone_off = 300;
  const Interior& w = dtmf_window;
  run(edit_ani_settings, {keys::down, "+", "+", keys::esc});
  // One screen is recorded per key, taken before the key acts: index 0 for Down, 1 for the first
  // "+", 2 for the second. At 600 the off time of 300 still fits and stays; at 1200 it does not
  // and is redrawn as 600.
  const platform::Screen& after_one = shown[2];  // the screen the second "+" found
  EXPECT_EQ(w.text(after_one, 4, 34, 7), " 600   ");
  EXPECT_EQ(w.text(after_one, 5, 34, 7), " 300   ");
  EXPECT_EQ(w.text(last(), 4, 34, 7), " 1200  ");
  EXPECT_EQ(w.text(last(), 5, 34, 7), " 600   ");
  EXPECT_TRUE(w.swapped(last(), 4, 34)) << "the stepped value stays highlighted";
  EXPECT_FALSE(w.swapped(last(), 5, 34)) << "the paired one is drawn normal";
}

// Typed times: the first delay on its grid, the tone times from their lists,
// paired as a step pairs them. On the defaults (500, 160, 80), then OK.
TEST_F(AniDialog, TypedTimes) {
  struct Case {
    const char* name;
    std::vector<Step> script;
    int16_t first_delay, tone_on, tone_off;
    // Beeps expected for digits that no time of the field begins with, or for a field that takes
    // none.
    int beeps;
  };
  const std::string down = keys::down;
  // Digits choose a time that begins with them, so 25 gives 250 although 2500 and 2550 begin the
  // same way. A 4 is refused on Tone On and accepted on Tone Off, because 40 is in the list of off
  // times only. Without the pause, 1 and 6 would be read together as 160; after it, the 6 stands
  // alone and gives 600.
  const Case cases[] = {
      {"first delay 250", {"25"}, 250, 160, 80, 0},
      {"first delay 2550 in full", {"2550"}, 2550, 160, 80, 0},
      {"first delay: 0 begins none", {"0"}, 500, 160, 80, 1},
      {"tone on 600 pairs tone off to 300", {down, "6"}, 500, 600, 300, 0},
      {"tone on 1200 after 1", {down, "12"}, 500, 1200, 600, 0},
      {"tone on: 4 begins none", {down, "4"}, 500, 160, 80, 1},
      {"tone off 40 pairs tone on to 80", {down, down, "4"}, 500, 80, 40, 0},
      {"tone off 160 keeps tone on 160", {down, down, "16"}, 500, 160, 160, 0},
      {"a pause starts afresh", {down, "1", Step::pause(1500), "6"}, 500, 600, 300, 0},
      {"the ANI transmit timing takes no digits", {keys::up, "2"}, 500, 160, 80, 1},
  };
  // Created before the runs and kept for the whole table, so how quickly the digits follow one
  // another does not depend on the speed of the machine.
  platform::ManualClock clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_defaults();
    // The terminal's count runs on from row to row, so the difference is what belongs to this one.
    const int beeps = term.beeps();
    std::vector<Step> script = c.script;
    // Every script ends in OK, so the results can be read from the stored data.
    script.emplace_back(keys::enter);
    run(edit_ani_settings, script);
    const CommonData& common = programming_data.common;
    EXPECT_EQ(common.first_delay, c.first_delay);
    EXPECT_EQ(common.tone_on, c.tone_on);
    EXPECT_EQ(common.tone_off, c.tone_off);
    EXPECT_EQ(common.ani_transmit_timing, ani_timing_off);
    EXPECT_EQ(term.beeps() - beeps, c.beeps);
  }
}

TEST_F(AniDialog, ATypedToneRedrawsItsPair) {
  platform::ManualClock clock;
  const Interior& w = dtmf_window;
  // The 3 selects 300. The off time of 80 does not fit it and becomes 160, the next lower time.
  run(edit_ani_settings, {keys::down, "3", keys::esc});
  EXPECT_EQ(w.text(last(), 4, 34, 7), " 300   ");
  EXPECT_EQ(w.text(last(), 5, 34, 7), " 160   ");
  EXPECT_TRUE(w.swapped(last(), 4, 34)) << "the typed value stays highlighted";
  EXPECT_FALSE(w.swapped(last(), 5, 34)) << "the paired one is drawn normal";
}

// A code with a character no DTMF code holds is refused on Up, Down and OK,
// with the message each time, until it is corrected.
TEST_F(AniDialog, AnInvalidCodeIsRefusedOnUpDownAndOk) {
  programming_data.common.ani_transmit_timing = ani_timing_ptt_on;
  const Interior& w = dtmf_window;
  // Up wraps to the code; "9E"; Up, Down and OK each show the message and
  // keep the code field (Right and Delete still edit it); then Down to field
  // 1, "+", OK.
  run(edit_ani_settings, {keys::up, "9E", keys::up, keys::enter, keys::down, keys::enter, keys::enter, keys::enter,
                          keys::right, keys::del, keys::down, "+", keys::enter});
  // One screen for each refused key: Up, Down and OK. The Enter after each closes the message, and
  // a further alert would raise the count.
  EXPECT_EQ(screens_showing(code_message), 3);
  EXPECT_TRUE(was_shown("ANI code should only contain 0-9, A-D, *, #"));
  // After a refusal the cursor is back at the start of the code, so Right passes the 9 and Delete
  // removes the E. The code is then accepted and Down can leave the field.
  EXPECT_EQ(programming_data.common.ani_code, "9");
  EXPECT_EQ(programming_data.common.first_delay, 550);
  EXPECT_EQ(programming_data.common.dtmf_flag, 2);

  // OK from another field with a refused code puts the focus on the code.
  programming_data.common.ani_code = "1.2";
  // The first Enter presses OK from field 1, the second closes the message. Delete then acts on
  // the code without any key to move there, which shows where the focus went.
  run(edit_ani_settings, {keys::enter, keys::enter, keys::del, keys::esc});
  EXPECT_TRUE(w.swapped(last(), 7, 3)) << "the code label is highlighted";
  EXPECT_FALSE(w.swapped(last(), 2, 3)) << "field 1 is drawn normal";
  EXPECT_TRUE(w.button_highlighted(last(), 9, 7)) << "OK is highlighted again";
  EXPECT_EQ(w.text(last(), 7, 16, 3), ".2 ") << "Delete edits the code";
  // The edited working copy is dropped by Esc, so the stored code stays as it was, though the
  // dialog would refuse it on OK.
  EXPECT_EQ(programming_data.common.ani_code, "1.2");
}

}  // namespace
}  // namespace qm590
