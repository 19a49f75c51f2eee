/*
 * Runs edit_common_data on scripted keys and clicks and checks both the screens drawn and the
 * values left in the global programming_data.common. Each test sets the starting values, calls
 * run(), then reads the screens from shown or last(). Two levels of storing meet here: leaving the
 * editor with Esc undoes its switches, but times already stored by a sub-dialog stay, so a script
 * that ends in Esc can still change data.
 */
#include "editors/common_editor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/programming_data_print.h"
#include "support/settings_dialog_fixture.h"

namespace qm590 {
namespace {

using testing::Interior;
using testing::Step;

// Positions are rows and columns inside the window: row 0 is the title line and dialog row n
// stands on window row n + 1, so row 3 is clicked with click(4, 33).
constexpr Interior common_window{7, 3};
const Interior& w = common_window;

class CommonEditor : public testing::SettingsDialogTest {
 protected:
  void switches(int16_t battery_save, int16_t time_out_timer) {
    programming_data.common.battery_save = battery_save;
    programming_data.common.time_out_timer = time_out_timer;
  }
};

TEST_F(CommonEditor, OpensOnRowOneWithMarkersForTheSwitchesThatAreOn) {
  run(edit_common_data, {keys::esc});
  const platform::Screen& s = shown.front();
  EXPECT_EQ(w.text(s, 0, 18, 11), "COMMON DATA");
  EXPECT_EQ(w.text(s, 2, 3, 44), "Battery Save Timer  [space] :  OFF          ");
  EXPECT_EQ(w.text(s, 3, 3, 44), "Time-out Timer      [space] :  OFF          ");
  EXPECT_EQ(w.text(s, 4, 3, 44), "CTCSS Reverse Burst [space] :  OFF          ");
  // The label starts in column 3, so its 13 characters and 18 blanks put EDIT at 3 + 31 = 34, the
  // column where the ANI marker is clicked below. This marker is there with all three switches
  // OFF.
  EXPECT_EQ(w.text(s, 5, 3, 44), "ANI/EMERGENCY" + std::string(18, ' ') + "EDIT" + std::string(9, ' '));
  EXPECT_EQ(w.text(s, 8, 7, 34), "< OK >     < Cancel >     < Help >");
  // The value highlight runs from column 33 to 37: OFF in columns 34 to 36 and a blank on each
  // side.
  EXPECT_TRUE(w.swapped(s, 2, 3) && w.swapped(s, 2, 33) && w.swapped(s, 2, 37));
  EXPECT_FALSE(w.swapped(s, 3, 3) || w.swapped(s, 3, 33) || w.swapped(s, 5, 3));
  EXPECT_TRUE(w.button_highlighted(s, 8, 7));

  switches(on, on);
  programming_data.common.ctcss_reverse_burst = on;
  run(edit_common_data, {keys::esc});
  EXPECT_EQ(w.text(shown.front(), 2, 31, 14), ":  ON     EDIT");
  EXPECT_EQ(w.text(shown.front(), 3, 31, 14), ":  ON     EDIT");
  // Row 3 gets no EDIT marker even when it is ON.
  EXPECT_EQ(w.text(shown.front(), 4, 31, 14), ":  ON         ");
}

// Each script starts from the defaults (all three switches OFF, ON time 800,
// TX time-out 0.5, first delay 500) with the two switches given.
TEST_F(CommonEditor, SwitchesMarkersAndSubDialogs) {
  struct Case {
    const char* name;
    int16_t battery_save, time_out_timer;
    std::vector<Step> script;
    // Applied to a copy of the starting data to give the expected data; left empty, it means the
    // script must change nothing.
    std::function<void(CommonData&)> stored;
    const char* opened = nullptr;      // a dialog title that must have been shown
    const char* not_opened = nullptr;  // and one that must not
  };
  const std::string plus = "+";
  const Step row_3 = w.click(4, 33), battery_marker = w.click(2, 41), ani_marker = w.click(5, 34);
  // The first Tab goes from a row to OK although OK is already highlighted, so Cancel takes two
  // Tabs and Help three; a fourth returns to row 1. An open sub-dialog takes the keys until it is
  // closed, hence the paired Enter, Enter at the end of some scripts: the first closes the
  // sub-dialog, the second the editor.
  const Case cases[] = {
      {"Right on row 1 with the saver off opens nothing, nor a click where its marker would be",
       off,
       off,
       {keys::right, battery_marker, keys::esc},
       {},
       nullptr,
       "BATTERY SAVE"},
      {"Space turns the saver on and opens its dialog; Cancel there leaves it on",
       off,
       off,
       {keys::space, plus, keys::tab, keys::tab, keys::enter, keys::enter},
       [](CommonData& c) { c.battery_save = on; },
       "BATTERY SAVE"},
      {"times stored in the sub-dialog stay after Esc, the switch is restored",
       off,
       off,
       {keys::space, plus, keys::enter, keys::esc},
       [](CommonData& c) { c.battery_save_on_time = 850; }},
      {"Space turns the timer off; its times stay",
       off,
       on,
       {keys::down, keys::space, keys::enter},
       [](CommonData& c) { c.time_out_timer = off; },
       nullptr,
       "TIME-OUT TIMER"},
      {"Space on row 2 with the timer off opens TIME-OUT TIMER",
       off,
       off,
       {keys::down, keys::space, plus, keys::enter, keys::enter},
       [](CommonData& c) {
         // Space opens the sub-dialog, + takes 0.5 to 1.0, the first Enter stores that time and
         // the second keeps the switch.
         c.time_out_timer = on;
         c.tx_time_out_time = 1.0;
       }},
      {"Up from row 1 goes to row 4, where Right opens DTMF",
       off,
       off,
       {keys::up, keys::right, plus, keys::enter, keys::esc},
       [](CommonData& c) { c.first_delay = 550; },
       "DTMF"},
      {"Down from row 4 goes to row 1",
       off,
       off,
       {keys::up, keys::down, keys::space, keys::esc, keys::enter},
       [](CommonData& c) { c.battery_save = on; }},
      {"Space on row 4 does nothing", off, off, {keys::up, keys::space, keys::enter}, {}, nullptr, "DTMF"},
      {"Enter on row 3 right after opening stores and closes",
       off,
       off,
       {keys::down, keys::down, keys::space, keys::enter},
       [](CommonData& c) { c.ctcss_reverse_burst = on; }},
      {"after Tab to Cancel a click on a row keeps Cancel for Enter",
       off,
       off,
       {keys::tab, keys::tab, row_3, keys::space, keys::enter},
       {}},
      {"Tab round the buttons comes back to row 1 with OK",
       off,
       off,
       {keys::tab, keys::tab, keys::tab, keys::tab, keys::down, keys::down, keys::space, keys::enter},
       [](CommonData& c) { c.ctcss_reverse_burst = on; }},
      {"Shift+Tab from OK goes to row 1, from Cancel to OK",
       off,
       off,
       {keys::tab, keys::tab, keys::shift_tab, keys::shift_tab, keys::space, keys::esc, keys::enter},
       [](CommonData& c) { c.battery_save = on; }},
      {"Right on row 1 with the saver on opens BATTERY SAVE",
       on,
       off,
       {keys::right, plus, keys::enter, keys::esc},
       [](CommonData& c) { c.battery_save_on_time = 850; }},
      {"a click on the saver's marker opens BATTERY SAVE",
       on,
       off,
       {battery_marker, keys::down, plus, keys::enter, keys::enter},
       [](CommonData& c) { c.battery_save_off_time = 250; }},
      {"a click on the ANI marker opens DTMF",
       off,
       off,
       {ani_marker, plus, keys::enter, keys::enter},
       [](CommonData& c) { c.first_delay = 550; }},
      {"Help goes on in the dialog",
       off,
       off,
       {keys::down, keys::down, keys::space, keys::tab, keys::tab, keys::tab, keys::enter, keys::enter,
        keys::shift_tab, keys::shift_tab, keys::enter},
       [](CommonData& c) { c.ctcss_reverse_burst = on; },
       " EDIT         : Change values of Battery Save or"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier cases have written to the global data, so it is put back first; the switches must be
    // set after this or the defaults would overwrite them.
    set_defaults();
    switches(c.battery_save, c.time_out_timer);
    const CommonData before = programming_data.common;
    run(edit_common_data, c.script);
    CommonData expected = before;
    if (c.stored) c.stored(expected);
    EXPECT_EQ(programming_data.common, expected);
    if (c.opened) {
      EXPECT_TRUE(was_shown(c.opened)) << c.opened;
    }
    if (c.not_opened) {
      EXPECT_FALSE(was_shown(c.not_opened)) << c.not_opened;
    }
  }
}

TEST_F(CommonEditor, MarkersComeAndGoWithTheSwitches) {
  switches(off, on);
  // Space on row 1 goes through BATTERY SAVE (Esc there); Space on row 2
  // turns the timer off.
  run(edit_common_data, {keys::space, keys::esc, keys::down, keys::space, keys::esc});
  // One screen is kept for each key read: 0 for Space, 1 for the Esc inside BATTERY SAVE, 2 for
  // Down. Another key earlier in the script would shift this index.
  const platform::Screen& after_saver_on = shown[2];  // the screen Down found
  EXPECT_EQ(w.text(after_saver_on, 2, 33, 12), " ON     EDIT") << dump(after_saver_on);
  EXPECT_TRUE(w.swapped(after_saver_on, 2, 3)) << "row 1 is still current";
  EXPECT_TRUE(w.swapped(after_saver_on, 2, 33));
  EXPECT_FALSE(w.swapped(after_saver_on, 2, 41)) << "the marker is drawn normal again";
  // The blanks after OFF show that the old EDIT text was wiped from the row.
  EXPECT_EQ(w.text(last(), 3, 33, 12), " OFF        ");
  EXPECT_TRUE(w.swapped(last(), 3, 33));
}

TEST_F(CommonEditor, AfterAMarkerTheRowIsCurrent) {
  switches(on, off);
  run(edit_common_data, {w.click(2, 41), keys::esc, keys::esc});
  EXPECT_TRUE(w.swapped(last(), 2, 33)) << "row 1's value is highlighted";
  EXPECT_FALSE(w.swapped(last(), 2, 3)) << "its label stays normal";

  run(edit_common_data, {w.click(5, 34), keys::esc, keys::space, keys::esc});
  EXPECT_TRUE(w.swapped(last(), 5, 3)) << "row 4's label is highlighted";
  EXPECT_FALSE(w.swapped(last(), 2, 3));
  // was_shown() covers only the latest run; the run before it did open BATTERY SAVE.
  EXPECT_FALSE(was_shown("BATTERY SAVE")) << "Space on row 4 does nothing";
}

}  // namespace
}  // namespace qm590
