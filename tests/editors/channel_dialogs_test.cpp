/*
 * Runs the copy and go-to channel dialogs on scripted keys and compares the result, the stored
 * data and the drawn screens with what a case expects. A case first rebuilds the global
 * programming data, the shown channel and the channel count, then queues its keys, because the
 * dialog call returns once the script has closed the dialog. The copy table describes the outcome
 * as a change to a snapshot of the data, so whatever a case does not change must come out
 * untouched. Screens come from a recorder attached before the dialog opens.
 */
#include "editors/channel_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/defaults.h"
#include "support/headless_fixture.h"
#include "support/key_script.h"
#include "support/programming_data_print.h"
#include "support/screen_recorder.h"

namespace qm590 {
namespace {

// Channel 2 holds EMERGENCY with a code, channel 3 a plain channel; band U.
ProgrammingData base_data(int16_t emergency_channel) {
  // The global is reset before it is copied, so nothing an earlier case stored gets into the new
  // data. The result is a copy; start() assigns it back.
  set_defaults();
  ProgrammingData d = programming_data;
  d.band = band_u;
  d.common.time_out_timer = on;
  ChannelRecord& two = d.channels[2];
  two.rx_frequency = 450.5;
  two.tx_frequency = 455.5;
  two.rx_tone_type = two.tx_tone_type = tone_ctcss;
  two.rx_tone_index = two.tx_tone_index = 5;
  two.ani_emergency = ani_emergency_emergency;
  two.emergency_code = fixed_text("123", emergency_code_length);
  two.priority_mark = 2;
  ChannelRecord& three = d.channels[3];
  three.rx_frequency = 460.0;
  three.lock_out = busy_lock_out;
  three.tag_text = fixed_text("AB", tag_text_length);
  d.emergency_channel = emergency_channel;
  return d;
}

// The editor's working copy of channel 1: a valid channel with EMERGENCY.
ChannelWorkingCopy shown_channel() {
  ChannelWorkingCopy w;
  w.rx_text = "440.0125";
  w.tx_text = "445.0000";
  w.rx_tone_type = tone_dcs_invert;
  w.rx_tone_index = 7;
  w.tx_time_out_timer = on;
  w.ani_emergency = ani_emergency_emergency;
  w.emergency_code = "9*";
  w.tag_text = "XYZ";
  w.priority_mark = 3;
  return w;
}

// A copied channel loses EMERGENCY. The code becomes a full field of blanks, not an empty string,
// because records are compared whole. The parameter is by value, so the source record in the
// expected data keeps its code.
ChannelRecord stored_without_emergency(ChannelRecord r) {
  r.ani_emergency = ani_emergency_off;
  r.emergency_code = std::string(emergency_code_length, ' ');
  return r;
}

// The shown channel as a copy stores it.
ChannelRecord shown_channel_record() {
  // The shown channel has EMERGENCY with code "9*", and neither is set here: the copy is expected
  // to drop both. Fields left out keep the defaults of ChannelRecord, and the frequency texts
  // become numbers, "440.0125" being stored as 440.0125.
  ChannelRecord r;
  r.rx_frequency = 440.0125;
  r.tx_frequency = 445.0;
  r.rx_tone_type = tone_dcs_invert;
  r.rx_tone_index = 7;
  r.tx_time_out_timer = on;
  r.tag_text = fixed_text("XYZ", tag_text_length);
  r.priority_mark = 3;
  return r;
}

// One run of the copy dialog. Either function may be null: without working_change the working copy
// is shown_channel() as it stands, without expected_change the data must not change at all.
struct CopyCase {
  const char* name;
  int16_t emergency_channel;
  int16_t shown_channel;
  std::function<void(ChannelWorkingCopy&)> working_change;
  std::vector<std::string> keys;
  // 0 when the shown channel is not affected, also after a cancel; 1 when the target is the shown
  // channel, whose working copy is then out of date; 2 when the shown channel was the source and
  // its working copy was refused.
  int result;
  // The field at fault when the result is 2: 1 for the RX frequency, 5 for the TX Time-out Timer.
  // Otherwise 0.
  int failing_field;
  std::string range;  // how the prompts end
  std::string alert;  // the first line of an alert the case shows, or ""
  std::function<void(ProgrammingData&)> expected_change;
};

// These stand above copy_cases because objects in one source file are initialised in order of
// definition, and the table copies the strings at start-up.
const std::string enter = keys::enter, down = keys::down, up = keys::up, esc = keys::esc;

// In the keys, {"2", down, "13", enter} types the source, moves to the target, types it and
// accepts. Where a number is refused, a further Enter closes the alert and Esc then leaves the
// dialog, which is still open. After a refused working copy there is no Esc: the dialog closes by
// itself with result 2.
const std::vector<CopyCase> copy_cases = {
    {"stored channel onto channel 13",
     0,
     1,
     nullptr,
     {"2", down, "13", enter},
     0,
     0,
     "[1..13]",
     "",
     [](ProgrammingData& d) { d.channels[13] = stored_without_emergency(d.channels[2]); }},
    {"EMERGENCY is not copied and the designation stays",
     2,
     1,
     nullptr,
     {"2", down, "6", enter},
     0,
     0,
     "[1..12]",
     "",
     [](ProgrammingData& d) { d.channels[6] = stored_without_emergency(d.channels[2]); }},
    {"13 while channel A copies channel 4",
     4,
     1,
     nullptr,
     {"2", down, "13", enter, enter, esc},
     0,
     0,
     "[1..12]",
     "Invalid Channel",
     nullptr},
    {"13 while the shown channel 4 is about to become the emergency channel",
     0,
     4,
     [](ChannelWorkingCopy& w) { w.emergency_flag = on; },
     {"2", down, "13", enter, enter, esc},
     0,
     0,
     "[1..12]",
     "Invalid Channel",
     nullptr},
    {"a blank number", 0, 1, nullptr, {down, enter, esc}, 0, 0, "[1..13]", "Invalid Input", nullptr},
    {"channel 0", 0, 1, nullptr, {"0", enter, enter, esc}, 0, 0, "[1..13]", "Invalid Channel", nullptr},
    {"an invalid number keeps Up in its field",
     0,
     1,
     nullptr,
     {"0", up, enter, "3", down, "7", enter},
     0,
     0,
     "[1..13]",
     "Invalid Channel",
     [](ProgrammingData& d) { d.channels[7] = d.channels[3]; }},
    {"the shown channel out of range is refused",
     0,
     1,
     [](ChannelWorkingCopy& w) { w.rx_text = "600.0000"; },
     {"1", down, "5", enter, enter},
     2,
     1,
     "[1..13]",
     "RX frequency is out of range [402-512] MHz",
     nullptr},
    {"the shown channel's timer is checked",
     0,
     1,
     [](ChannelWorkingCopy& w) { w.tx_text = "000.0000"; },
     {"1", down, "5", enter, enter},
     2,
     5,
     "[1..13]",
     "You cannot select TX Time-out Timer",
     nullptr},
    {"the shown channel onto the emergency channel",
     5,
     1,
     nullptr,
     {"1", down, "5", enter},
     0,
     0,
     "[1..12]",
     "",
     [](ProgrammingData& d) {
       // Channel 5 takes a record without EMERGENCY from the working copy, so it also stops being
       // the emergency channel. The next case differs: a stored channel copied onto channel 5
       // leaves the designation at 5.
       d.channels[5] = shown_channel_record();
       d.emergency_channel = 0;
     }},
    {"a stored channel onto the emergency channel",
     5,
     1,
     nullptr,
     {"3", down, "5", enter},
     0,
     0,
     "[1..12]",
     "",
     [](ProgrammingData& d) { d.channels[5] = d.channels[3]; }},
    {"a stored channel onto the shown channel",
     0,
     1,
     nullptr,
     {"3", down, "1", enter},
     1,
     0,
     "[1..13]",
     "",
     [](ProgrammingData& d) { d.channels[1] = d.channels[3]; }},
    {"a channel onto itself", 0, 1, nullptr, {"3", down, "3", enter}, 0, 0, "[1..13]", "", nullptr},
    {"Tab to OK",
     0,
     1,
     nullptr,
     {"3", down, "7", keys::tab, enter},
     0,
     0,
     "[1..13]",
     "",
     [](ProgrammingData& d) { d.channels[7] = d.channels[3]; }},
    {"Tab to Cancel", 0, 1, nullptr, {"3", down, "7", keys::tab, keys::tab, enter}, 0, 0, "[1..13]", "", nullptr},
    {"Shift+Tab from Cancel back to OK",
     0,
     1,
     nullptr,
     {"3", down, "7", keys::tab, keys::tab, keys::shift_tab, enter},
     0,
     0,
     "[1..13]",
     "",
     [](ProgrammingData& d) { d.channels[7] = d.channels[3]; }},
    {"Esc", 0, 1, nullptr, {"3", down, "7", esc}, 0, 0, "[1..13]", "", nullptr},
};

// TearDown puts the defaults back once a test ends, not between the cases of a table, so a loop
// has to call start() for its next case.
class ChannelDialogs : public testing::HeadlessTest {
 protected:
  void TearDown() override { set_defaults(); }
  void start(int16_t emergency, int16_t shown) {
    programming_data = base_data(emergency);
    current_channel = shown;
    // Must follow the assignment above, since the count depends on the emergency channel: 13
    // without one, 12 when it is, say, channel 2.
    update_channel_count();
  }
  // The first screen shown with the text on a row, or nullptr.
  static const platform::Screen* first_showing(const testing::ScreenRecorder& shown, const std::string& text) {
    for (const platform::Screen& s : shown.screens())
      for (int r = 1; r <= platform::screen_rows; ++r)
        if (s.text(r).find(text) != std::string::npos) return &s;
    return nullptr;
  }
};

TEST_F(ChannelDialogs, CopyCases) {
  for (const CopyCase& c : copy_cases) {
    SCOPED_TRACE(c.name);
    start(c.emergency_channel, c.shown_channel);
    ChannelWorkingCopy working = shown_channel();
    if (c.working_change) c.working_change(working);
    // Taken before the dialog runs; a case without expected_change therefore demands that a
    // refusal or a cancel stores nothing.
    ProgrammingData expected = programming_data;
    if (c.expected_change) c.expected_change(expected);
    // Worked out from the designation expected afterwards. When channel 5 loses it, the prompt
    // still reads [1..12] but the count must end at 13.
    const int16_t expected_count = channel_count_for(expected.emergency_channel);

    // A terminal of its own for the case, so keys left over by a failed one cannot reach the next.
    platform::HeadlessTerminal script;
    testing::ScreenRecorder shown(script);
    testing::queue_keys(script, c.keys);
    // No case expects -1, so the check below also proves that the dialog sets the field when
    // nothing failed.
    int failing_field = -1;
    EXPECT_EQ(copy_channel_dialog(working, failing_field), c.result);
    EXPECT_EQ(failing_field, c.failing_field);
    EXPECT_EQ(programming_data, expected);
    EXPECT_EQ(channel_count, expected_count);
    EXPECT_EQ(current_channel, c.shown_channel);
    // Together with the next check this means that the dialog used exactly the keys of the script,
    // neither closing early nor waiting for more.
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_FALSE(script.starved());
    EXPECT_EQ(ui_current_window(), 0) << "the dialog stayed open";

    // Interior row r, column c of the dialog is screen row 7 + r, column 17 + c.
    ASSERT_FALSE(shown.screens().empty());
    // The assertion above leaves the test when nothing was drawn, since front() on an empty list
    // is undefined.
    const platform::Screen& first = shown.screens().front();
    // The prompt starts in column 21 and its fixed part is 19 characters wide. With "[1..13]" the
    // last column is 21 + 19 + 7 - 1 = 46, and text() includes that column.
    const int prompt_end = 21 + 19 + int(c.range.size()) - 1;
    EXPECT_EQ(first.text(9, 21, prompt_end), "Copy from CHANNEL  " + c.range);
    EXPECT_EQ(first.text(12, 21, prompt_end), "     to   CHANNEL  " + c.range);
    EXPECT_EQ(first.text(8, 51, 55), "┌───┐");
    EXPECT_EQ(first.text(13, 51, 55), "└───┘");
    EXPECT_EQ(first.text(15, 27, 32), "< OK >");
    EXPECT_EQ(first.at(15, 27).fg, 15) << "OK is highlighted";
    EXPECT_EQ(first.text(15, 38, 47), "< Cancel >");
    if (!c.alert.empty()) {
      EXPECT_NE(first_showing(shown, c.alert), nullptr) << "no alert " << c.alert;
    }
  }
}

TEST_F(ChannelDialogs, ChannelNumberAlertPlace) {
  start(0, 1);
  testing::ScreenRecorder shown(term);
  term.key(keys::enter);  // OK with a blank number
  term.key(keys::enter);  // closes the alert
  term.key(keys::esc);
  EXPECT_EQ(go_to_channel_dialog(off), 0);
  const platform::Screen* alert = first_showing(shown, "Invalid Input");
  ASSERT_NE(alert, nullptr);
  // Rows 9 to 12, columns 50 to 69, the text centred on the first row.
  EXPECT_EQ(alert->text(8, 49, 70), "┌────────────────────┐");
  // The 20 columns hold 13 characters; of the 7 blanks left over, 3 go to the left and 4 to the
  // right.
  EXPECT_EQ(alert->text(9, 50, 69), "   Invalid Input    ");
  EXPECT_EQ(alert->text(12, 50, 69), "     < Cancel >     ");
  EXPECT_EQ(alert->text(13, 49, 70), "└────────────────────┘");
}

TEST_F(ChannelDialogs, GoTo) {
  struct Case {
    const char* name;
    int16_t emergency;
    // Passed to the dialog as an argument. YES lowers the range to 12 even though the stored data
    // names no emergency channel yet.
    int16_t flag;
    std::vector<std::string> keys;
    // 1 when a channel was chosen and current_channel has moved to it, 0 when the dialog was left
    // without a choice.
    int result;
    int16_t channel_after;
    std::string range;
  };
  // Tab runs from the field to OK, to Cancel and back to the field, so two Tabs before Enter
  // cancel and three let a digit be typed again. Enter in the field accepts the number.
  const Case cases[] = {
      {"go to 7", 0, off, {"7", enter}, 1, 7, "[1..13]"},
      {"go to 13", 0, off, {"13", enter}, 1, 13, "[1..13]"},
      {"Esc", 0, off, {"7", esc}, 0, 1, "[1..13]"},
      {"13 refused while channel A copies channel 4", 4, off, {"13", enter, enter, esc}, 0, 1, "[1..12]"},
      {"13 refused with the flag YES", 0, on, {"13", enter, enter, esc}, 0, 1, "[1..12]"},
      {"Enter on Cancel", 0, off, {"7", keys::tab, keys::tab, enter}, 0, 1, "[1..13]"},
      {"Tab round to the field", 0, off, {keys::tab, keys::tab, keys::tab, "5", enter}, 1, 5, "[1..13]"},
      {"Shift+Tab from OK keeps OK", 0, off, {keys::tab, keys::shift_tab, "5", enter}, 1, 5, "[1..13]"},
      {"Down does not check here", 0, off, {down, "5", enter}, 1, 5, "[1..13]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Needed in each round, because an accepted case leaves current_channel on another channel.
    start(c.emergency, 1);
    platform::HeadlessTerminal script;
    testing::ScreenRecorder shown(script);
    testing::queue_keys(script, c.keys);
    EXPECT_EQ(go_to_channel_dialog(c.flag), c.result);
    EXPECT_EQ(current_channel, c.channel_after);
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_FALSE(script.starved());
    ASSERT_FALSE(shown.screens().empty());
    // Interior row r, column c is screen row 7 + r, column 21 + c.
    EXPECT_EQ(shown.screens().front().text(9, 25, 25 + 14 + int(c.range.size()) - 1), "Go to channel " + c.range);
    EXPECT_EQ(shown.screens().front().text(8, 51, 55), "┌───┐");
  }
}

}  // namespace
}  // namespace qm590
