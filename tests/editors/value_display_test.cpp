/*
 * Checks how field values are stepped, typed, turned into text and drawn, each test running a
 * table of cases through a loop. The first four tests call plain functions and compare what they
 * return or change. The ValueDisplay tests open a window on the headless screen, draw into it and
 * read the cells and their colours back.
 */
#include "editors/value_display.h"

#include <gtest/gtest.h>

#include "model/programming_data.h"
#include "support/headless_fixture.h"
#include "toolkit/window.h"

namespace qm590 {
namespace {

// A step that would leave the range lands on the opposite end, and the overshoot is not carried
// over: 2000 + 50 in the range 50 to 2000 gives 50. Down adds and Up subtracts on field numbers by
// the same rule.
TEST(StepValue, StepsAndWrapsAtBothEnds) {
  struct Case {
    const char* name;
    int event, value, minimum, maximum, step, expected;
  };
  const Case cases[] = {
      {"tone type + from 4", event_plus, 4, 1, 4, 1, 1},
      {"tone type - from 1", event_minus, 1, 1, 4, 1, 4},
      {"tone type + inside", event_plus, 2, 1, 4, 1, 3},
      {"CTCSS + from 50", event_plus, 50, 1, 50, 1, 1},
      {"DCS - from 1", event_minus, 1, 1, 104, 1, 104},
      {"on time + from 2000", event_plus, 2000, 50, 2000, 50, 50},
      {"off time - from 200", event_minus, 200, 200, 2000, 50, 2000},
      {"resume time + by 2", event_plus, 6, 2, 500, 2, 8},
      {"Down moves to the next field", event_down, 3, 1, 10, 1, 4},
      {"Down from the last field", event_down, 10, 1, 10, 1, 1},
      {"Up from the first field", event_up, 1, 1, 11, 1, 11},
      // A data file may hold any 16-bit value; the step still wraps to the other end.
      {"on time + from the largest file value", event_plus, 32767, 50, 2000, 50, 50},
      {"first delay - from the smallest file value", event_minus, -32768, 50, 2550, 50, 2550},
  };
  for (const Case& c : cases) {
    // step_value changes its argument in place, here as a 16-bit value. 32767 + 50 does not fit in
    // int16_t, so the last two rows fail if the result is narrowed before it is compared with the
    // limits.
    int16_t value = static_cast<int16_t>(c.value);
    step_value(c.event, value, static_cast<int16_t>(c.minimum), static_cast<int16_t>(c.maximum),
               static_cast<int16_t>(c.step));
    EXPECT_EQ(value, c.expected) << c.name;
  }
  // 8.5 + 0.5 passes the maximum and gives 0.5; then 0.5 - 0.5 falls below the minimum and gives
  // 8.5.
  double minutes = 8.5;
  step_value(event_plus, minutes, 0.5, 8.5, 0.5);
  EXPECT_DOUBLE_EQ(minutes, 0.5);
  step_value(event_minus, minutes, 0.5, 8.5, 0.5);
  EXPECT_DOUBLE_EQ(minutes, 8.5);
}

// Every value of every list is reached by typing it in full as it is shown,
// and with its leading zeros where it has some, however long the list.
TEST(TypedList, EveryValueIsReachedByItsText) {
  const int16_t tone_on[] = {80, 160, 300, 600, 1200};
  const struct {
    const char* name;
    TypedList list;
    // For an even grid this is (last - first) / step + 1: (2000 - 50) / 50 + 1 = 40, (500 - 2) / 2
    // + 1 = 250 and (8.5 - 0.5) / 0.5 + 1 = 17.
    std::size_t size;
    const char* first;
    const char* last;
  } lists[] = {
      {"CTCSS", tone_typed_list(tone_ctcss), 50, "67.0", "254.1"},
      {"DCS", tone_typed_list(tone_dcs_invert), 104, "23", "754"},
      {"ON time", grid_typed_list(50, 2000, 50), 40, "50", "2000"},
      {"RESUME time", grid_typed_list(2, 500, 2), 250, "2", "500"},
      {"TX time-out", minutes_typed_list(0.5, 8.5, 0.5), 17, ".5", "8.5"},
      {"tone on", values_typed_list(tone_on), 5, "80", "1200"},
  };
  for (const auto& l : lists) {
    SCOPED_TRACE(l.name);
    ASSERT_EQ(l.list.size(), l.size);
    EXPECT_EQ(l.list.front().front(), l.first);
    EXPECT_EQ(l.list.back().front(), l.last);
    // Index n must come back as n + 1. A value that also begins a later one, such as 100 before
    // 1000, must win when typed in full.
    for (std::size_t n = 0; n < l.list.size(); ++n)
      for (const std::string& text : l.list[n])
        EXPECT_EQ(typed_entry(l.list, text), static_cast<int>(n + 1)) << text;
  }
  EXPECT_TRUE(tone_typed_list(tone_none).empty());
}

// The typed text is matched against the start of the spellings, and the earliest entry wins. Among
// the DCS codes 2 gives 23 rather than 205, 02 gives 23 through 023, and 0754 gives nothing
// because no spelling begins with it. In minutes 0 finds .5 through 0.5, and 1. passes over 1 to
// reach 1.5.
TEST(TypedList, TheFirstValueThatBeginsWithTheText) {
  const TypedList dcs = tone_typed_list(tone_dcs_noninvert);
  const TypedList minutes = minutes_typed_list(0.5, 8.5, 0.5);
  const struct {
    const TypedList& list;
    const char* typed;
    const char* chosen;  // "": none
  } cases[] = {
      {dcs, "0", "23"},     {dcs, "02", "23"},   {dcs, "2", "23"},       {dcs, "20", "205"}, {dcs, "07", "71"},
      {dcs, "1", "114"},    {dcs, "9", ""},      {dcs, "2.", ""},        {dcs, "0754", ""},  {dcs, "", ""},
      {minutes, "0", ".5"}, {minutes, "1", "1"}, {minutes, "1.", "1.5"}, {minutes, "9", ""},
  };
  for (const auto& c : cases) {
    const int n = typed_entry(c.list, c.typed);
    // The test for 0 must come before n - 1, which would otherwise wrap to a huge index.
    EXPECT_EQ(n == 0 ? "" : c.list[static_cast<std::size_t>(n - 1)].front(), c.chosen) << c.typed;
  }
}

// Minutes are taken from real and the other kinds from value, so each row leaves the unused one at
// 0. An unknown value gives the last text for the on/off and ANI timing kinds, as 9 gives PTT
// ON/OFF, but a tone outside its list gives an empty string without the surrounding spaces.
TEST(ValueText, EveryKindAndItsOtherValue) {
  struct Case {
    int kind, value;
    double real;
    // In these rows the width cuts only the minutes: 2.25 in a width of 3 keeps two characters,
    // and 0.25 loses its zero and keeps just the point.
    int width;
    const char* text;
  };
  const Case cases[] = {
      {kind_integer_time, 800, 0, 4, " 800 "},
      {kind_integer_time, 6, 0, 4, " 6 "},
      {kind_minutes, 0, 0.5, 4, " .5 "},
      {kind_minutes, 0, 8.5, 4, " 8.5 "},
      {kind_minutes, 0, 1.5, 4, " 1.5 "},
      {kind_minutes, 0, 2.25, 3, " 2. "},  // cut to the width
      {kind_minutes, 0, 0.25, 3, " . "},   // below a minute: one less
      {kind_on_off, 1, 0, 3, " OFF "},
      {kind_on_off, 2, 0, 3, " ON "},
      {kind_on_off, 0, 0, 3, " ON "},
      {kind_on_off, 3, 0, 3, " ON "},
      {kind_ani_timing, 1, 0, 10, " ANI OFF "},
      {kind_ani_timing, 2, 0, 10, " PTT ON "},
      {kind_ani_timing, 3, 0, 10, " PTT OFF "},
      {kind_ani_timing, 4, 0, 10, " PTT ON/OFF "},
      {kind_ani_timing, 9, 0, 10, " PTT ON/OFF "},
      {kind_tone_type, 1, 0, 13, " NO TONE "},
      {kind_tone_type, 2, 0, 13, " CTCSS "},
      {kind_tone_type, 3, 0, 13, " DCS INVERT "},
      {kind_tone_type, 4, 0, 13, " DCS NONINVERT "},
      {kind_no_yes, 1, 0, 3, " NO "},
      {kind_no_yes, 2, 0, 3, " YES "},
      {kind_ani_emergency, 1, 0, 9, " OFF "},
      {kind_ani_emergency, 2, 0, 9, " ANI "},
      {kind_ani_emergency, 3, 0, 9, " EMERGENCY "},
      {kind_lock_out, 1, 0, 18, " OFF "},
      {kind_lock_out, 2, 0, 18, " BUSY LOCK OUT "},
      {kind_lock_out, 3, 0, 18, " TONE BUSY LOCK OUT "},
      {kind_ctcss_tone, 1, 0, 7, " 67.0 "},
      {kind_ctcss_tone, 13, 0, 7, " 100.0 "},
      {kind_ctcss_tone, 50, 0, 7, " 254.1 "},
      {kind_ctcss_tone, 51, 0, 7, ""},
      {kind_ctcss_tone, 0, 0, 7, ""},
      {kind_dcs_code, 1, 0, 7, " 23 "},
      {kind_dcs_code, 17, 0, 7, " 114 "},
      {kind_dcs_code, 104, 0, 7, " 754 "},
      {kind_dcs_code, 105, 0, 7, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(value_text(c.kind, c.value, c.real, c.width), c.text)
        << "kind " << c.kind << " value " << c.value << " real " << c.real;
  }
}

// A dialog window with the channel editor's place: interior row r, column c
// is screen row 5 + r, column 1 + c.
class ValueDisplay : public testing::HeadlessTest {
 protected:
  ValueDisplay() { ui_open_dialog_window(1, 6, 2, 22, 77); }
  static bool swapped(int row, int col) {
    const platform::Cell& c = cell(row, col);
    return c.fg == 7 && c.bg == 0;
  }
  static bool normal(int row, int col) {
    const platform::Cell& c = cell(row, col);
    return c.fg == 0 && c.bg == 7;
  }
};

// A width of 13 blanks 13 + 3 = 16 cells, and the X cells after them must stay. Only the text with
// its two surrounding spaces is swapped, so DCS INVERT takes 10 + 2 = 12 cells and the rest of the
// area keeps the window's colours.
TEST_F(ValueDisplay, BlanksTheAreaAndSwapsOnlyTheText) {
  struct Case {
    int mode, kind, width, value;
    double real;
    std::string area;  // the width + 3 cells and the cells after them
    int swapped_cells;
  };
  const Case cases[] = {
      {draw_highlighted, kind_tone_type, 13, 3, 0, " DCS INVERT     XXXX", 12},
      {draw_normal, kind_tone_type, 13, 3, 0, " DCS INVERT     XXXX", 0},
      {draw_highlighted, kind_ctcss_tone, 7, 51, 0, "          XXXX", 0},
      {draw_highlighted, kind_minutes, 4, 0, 0.5, " .5    XXXX", 4},
      {draw_highlighted, kind_minutes, 4, 0, 8.5, " 8.5   XXXX", 5},
      {draw_highlighted, kind_dcs_code, 7, 17, 0, " 114      XXXX", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " mode " + std::to_string(c.mode));
    ui_locate(4, 33);
    ui_print(-print_cut, std::string(c.area.size(), 'X'));
    draw_value_text(c.mode, c.kind, 4, 33, c.width, c.value, c.real);
    const int last = 34 + int(c.area.size()) - 1;
    EXPECT_EQ(row(9, 34, last), c.area);
    for (int col = 34; col <= last; ++col) {
      EXPECT_EQ(swapped(9, col), col < 34 + c.swapped_cells) << "column " << col;
      if (col >= 34 + c.swapped_cells) {
        EXPECT_TRUE(normal(9, col)) << "column " << col;
      }
    }
    const WindowRecord* w = ui_window(1);
    EXPECT_EQ(w->text_fore, 0);  // the window's colours are back
    EXPECT_EQ(w->text_back, 7);
  }
}

// In these rows the tone type matters only to fields 14 and 15 of the channel dialog, where both
// DCS types give DCS Code. No tone, or a field without a label, draws nothing.
TEST_F(ValueDisplay, FieldLabelsByDialogAndField) {
  struct Case {
    int dialog, field, tone_type;
    int row, col;      // inside the window
    const char* text;  // empty: nothing is drawn
  };
  const Case cases[] = {
      {dialog_channel_data, 14, tone_dcs_invert, 4, 51, "DCS Code"},
      {dialog_channel_data, 14, tone_ctcss, 4, 51, "RX Tone"},
      {dialog_channel_data, 15, tone_ctcss, 6, 51, "TX Tone"},
      {dialog_channel_data, 15, tone_dcs_noninvert, 6, 51, "DCS Code"},
      {dialog_channel_data, 11, 0, 13, 3, "Emergency Code"},
      {dialog_ani_emergency, 2, 0, 4, 8, "Tone On"},
      {dialog_time_out_timer, 2, 0, 3, 3, "TX Inhibit  Time"},
      {dialog_common_data, 12, 0, 5, 33, "EDIT"},
      {dialog_battery_save, 3, 0, 4, 3, "RESUME Time"},
      {dialog_channel_data, 14, tone_none, 0, 0, ""},
      {dialog_channel_data, 12, 0, 0, 0, ""},
      {dialog_battery_save, 4, 0, 0, 0, ""},
      {7, 1, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("dialog " + std::to_string(c.dialog) + " field " + std::to_string(c.field));
    // Highlighted comes first and the screen is not cleared in between, so the normal pass also
    // shows that drawing again takes the swap away.
    for (int mode : {draw_highlighted, draw_normal}) {
      const platform::Screen before = platform::screen();
      show_field_label(mode, c.dialog, c.field, int16_t(c.tone_type));
      if (*c.text == '\0') {
        EXPECT_TRUE(platform::screen() == before) << "something was drawn";
        continue;
      }
      // DCS Code at window row 4, column 51 takes screen row 9, columns 52 to 59, which leaves
      // column 60 to be checked as normal.
      const int r = 5 + c.row, first = 1 + c.col, n = int(std::string(c.text).size());
      EXPECT_EQ(row(r, first, first + n - 1), c.text);
      for (int col = first; col < first + n; ++col) {
        EXPECT_EQ(swapped(r, col), mode == draw_highlighted) << "column " << col;
      }
      EXPECT_TRUE(normal(r, first + n)) << "the cell after the label";
    }
  }
}

}  // namespace
}  // namespace qm590
