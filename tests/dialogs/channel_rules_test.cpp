// The channel rules on the screen: the alert of a refused field, where it
// lies, and clearing with its question and wait box.

#include "dialogs/channel_rules.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialogs/wait_box.h"
#include "model/defaults.h"
#include "model/entry_rules.h"
#include "model/programming_data.h"
#include "support/full_data.h"
#include "support/headless_fixture.h"
#include "support/programming_data_print.h"
#include "support/screen_recorder.h"
#include "toolkit/window.h"

namespace qm590 {
namespace {

using testing::fill_with_data;

class Clearing : public testing::HeadlessTest {
 protected:
  // The recorder attaches to the fixture's terminal, which the base class has already built when
  // this member is initialised.
  testing::ScreenRecorder shown{term};
};

// Each row starts from a fresh screen and filled data, queues its keys and makes one call. The
// outcome is then read from the data, the globals, the recorded screens and the key queue.
TEST_F(Clearing, ClearChannels) {
  struct Case {
    const char* what;
    int16_t mode;
    int16_t current;
    std::vector<std::string> keys;
    // 1 means the data was cleared, 0 that the question was declined.
    int16_t result;
    // Channel numbers expected to equal a default ChannelRecord afterwards; the others must match
    // their earlier contents. An empty set means no channel may change.
    std::set<int> cleared;
    // The filled data has channel 5 as emergency channel and a count of 12, as the Cancel rows
    // show. Once channel 5 is cleared, alone or with the rest, the emergency channel is 0 and the
    // count 13. Clearing all also moves the current channel from 7 to 1, while clearing one
    // channel leaves it in place.
    int16_t emergency, count, current_after;
    const char* question;  // the first line of the box, or nullptr for none
  };
  const std::set<int> all = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
  // The blank before the question mark belongs to the text, since the screen row is searched for
  // this exact string.
  const char* all_question = "Do you really want to erase data of all channel ?";
  // The first three rows ask the same question and differ in the answer: Enter takes OK, Esc
  // declines, and Tab moves to Cancel before Enter presses it.
  const Case cases[] = {
      {"all, OK", clear_all_asking, 7, {keys::enter}, 1, all, 0, 13, 1, all_question},
      {"all, Cancel by Esc", clear_all_asking, 7, {keys::esc}, 0, {}, 5, 12, 7, all_question},
      {"all, the Cancel button", clear_all_asking, 7, {keys::tab, keys::enter}, 0, {}, 5, 12, 7, all_question},
      {"the emergency channel itself",
       clear_current_asking,
       5,
       {keys::enter},
       1,
       {5},
       0,
       13,
       5,
       "Do you really want to erase data of CHANNEL 5 ?"},
      {"another channel keeps the emergency channel",
       clear_current_asking,
       7,
       {keys::enter},
       1,
       {7},
       5,
       12,
       7,
       "Do you really want to erase data of CHANNEL 7 ?"},
      {"channel A is named by its number",
       clear_current_asking,
       13,
       {keys::enter},
       1,
       {13},
       5,
       12,
       13,
       "Do you really want to erase data of CHANNEL 13 ?"},
      {"one channel, Cancel",
       clear_current_asking,
       7,
       {keys::esc},
       0,
       {},
       5,
       12,
       7,
       "Do you really want to erase data of CHANNEL 7 ?"},
      {"all, silently", clear_all_silently, 7, {}, 1, all, 0, 13, 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui_init();
    // Without this, screens recorded for the previous row could satisfy last_showing or spoil the
    // check that no window opened.
    shown.clear();
    fill_with_data();
    // A copy by value, taken after the filling and before the call, so it is the reference for
    // what must survive.
    const ProgrammingData before = programming_data;
    current_channel = c.current;
    // -5 marks the handle as untouched. Zero would not do, because show_wait_box itself leaves 0
    // when it gets no window.
    wait_box_window = -5;
    for (const auto& k : c.keys) term.key(k);

    EXPECT_EQ(clear_channels(c.mode), c.result);

    for (int ch = 1; ch <= channel_total; ++ch) {
      // The conditional yields a temporary copy in both branches, and binding it to a const
      // reference keeps it alive to the end of the loop body.
      const ChannelRecord& expected = c.cleared.count(ch) ? ChannelRecord{} : before.channels[ch];
      EXPECT_EQ(programming_data.channels[ch], expected) << "channel " << ch;
    }
    EXPECT_EQ(programming_data.emergency_channel, c.emergency);
    EXPECT_EQ(channel_count, c.count);
    EXPECT_EQ(current_channel, c.current_after);
    EXPECT_EQ(programming_data.band, before.band);
    EXPECT_EQ(programming_data.common, before.common);
    // Handle 0 means that no window is open, so question and wait box are both closed again.
    // wait_box_window keeps its 1 after clearing all, so it does not tell whether the box is still
    // open.
    EXPECT_EQ(ui_current_window(), 0);
    // Only clearing all after the question shows the wait box.
    EXPECT_EQ(wait_box_window, c.mode == clear_all_asking && c.result == 1 ? 1 : -5);
    if (c.question) {
      const platform::Screen* asked = shown.last_showing(c.question);
      // A null pointer has to end the test here, because the next lines read through it.
      ASSERT_NE(asked, nullptr);
      // The box lies on rows 8..11, columns 15..65; the question is centred on its first row.
      EXPECT_EQ(asked->text(7, 14, 14), "┌");
      EXPECT_EQ(asked->text(12, 66, 66), "┘");
      // The row is searched rather than compared, since the blanks around the centred question
      // vary with its length.
      std::string first_row = asked->text(8, 15, 65);
      EXPECT_NE(first_row.find(c.question), std::string::npos) << first_row;
      EXPECT_NE(asked->text(11, 15, 65).find("< OK >"), std::string::npos);
      EXPECT_NE(asked->text(11, 15, 65).find("< Cancel >"), std::string::npos);
      // Clearing all shows its wait box after the question.
      EXPECT_EQ(shown.last_showing("....Erasing data....") != nullptr,
                c.mode == clear_all_asking && c.result == 1);
    } else {
      EXPECT_TRUE(shown.screens().empty()) << "no window at all";
    }
    // A leftover key would mean that the question was not asked or took fewer keys than the row
    // supplies.
    EXPECT_EQ(term.pending(), 0u);
  }
  EXPECT_FALSE(term.starved());
}

// With ten windows open the question gets no window and so no answer. That counts as Cancel: the
// result is 0 and the data stays as it was.
TEST_F(Clearing, AQuestionThatCannotBeShownDeclines) {
  for (int h = 1; h <= 10; ++h) ui_open_dialog_window(h, 3, 2, 4, 10);
  fill_with_data();
  const ProgrammingData before = programming_data;
  EXPECT_EQ(clear_channels(clear_all_asking), 0);
  EXPECT_EQ(programming_data, before);
  // No key was queued, so this also shows that the call did not wait for one.
  EXPECT_FALSE(term.starved());
}

// The working copy's six values; the defaults are those of an empty channel.
struct Values {
  // Rows fill these by position, so the order matters: {tone_none, tone_none, on} sets time_out
  // and leaves inhibit, lock_out and ani at their defaults.
  int16_t rx_tone_type = tone_none, tx_tone_type = tone_none;
  int16_t time_out = off, inhibit = off, lock_out = lock_out_off, ani = ani_emergency_off;
};

// Interior of an alert, both ends included. It stays zero and unread for rows whose field passes.
struct Rect {
  int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
};

struct FieldCase {
  const char* name;
  int field;
  Values v;
  // The text handed to the rule: a frequency for fields 1 to 6, the emergency code for field 11.
  // Fields 2 and 4 to 6 weigh their own setting against that frequency, and for a TX tone even 0.5
  // counts as zero.
  const char* text;
  int16_t band_before = band_unset;
  // The common data is consulted by the rules of fields 5 and 6, which need this timer on, and of
  // field 10, which needs an ANI timing for ANI.
  int16_t common_time_out = off;
  int16_t ani_timing = ani_timing_off;
  std::vector<std::string> lines;  // empty: the field passes
  Rect rect;
  // It differs from band_before in one row, where 150.0 is accepted while no band is set.
  int16_t band_after = band_unset;
};

const Values ctcss_rx{tone_ctcss};
const Values time_out_on{tone_none, tone_none, on};
// Inhibit without the channel's own time-out is refused even when the common timer is on and a TX
// frequency is present.
const Values inhibit_on{tone_none, tone_none, off, on};
const Values both_timers_on{tone_none, tone_none, on, on};

// The limits belong to the range: in band U 402.0 and 512.0 pass, while 401.9999 and 512.0001 are
// refused. Zero passes with or without a band and sets none. Where two rules fail, the first gives
// the message: for field 5 the common timer comes before the TX frequency, for field 6 the TX
// frequency before the channel's time-out. The alert moves down with the field, from top row 8 for
// field 1 to 13 for field 6.
const std::vector<FieldCase> field_cases = {
    {"150.0 sets band V", 1, {}, "150.0", band_unset, off, ani_timing_off, {}, {}, band_v},
    {"450.0 then fails in band V",
     3,
     {},
     "450.0",
     band_v,
     off,
     ani_timing_off,
     {"TX frequency is out of range [138-175] MHz"},
     {10, 31, 13, 77},
     band_v},
    {"300.0 leaves the band unknown",
     1,
     {},
     "300.0",
     band_unset,
     off,
     ani_timing_off,
     {"RX frequency is out of range [402-512] MHz"},
     {8, 31, 11, 77},
     band_unset},
    {"RX 402.0 in band U", 1, {}, "402.0", band_u, off, ani_timing_off, {}, {}, band_u},
    {"RX 512.0 in band U", 1, {}, "512.0", band_u, off, ani_timing_off, {}, {}, band_u},
    {"RX 401.9999 in band U",
     1,
     {},
     "401.9999",
     band_u,
     off,
     ani_timing_off,
     {"RX frequency is out of range [402-512] MHz"},
     {8, 31, 11, 77},
     band_u},
    {"TX 512.0001 in band U",
     3,
     {},
     "512.0001",
     band_u,
     off,
     ani_timing_off,
     {"TX frequency is out of range [402-512] MHz"},
     {10, 31, 13, 77},
     band_u},
    {"RX 450 in band V",
     1,
     {},
     "450.0",
     band_v,
     off,
     ani_timing_off,
     {"RX frequency is out of range [138-175] MHz"},
     {8, 31, 11, 77},
     band_v},
    {"TX out of range before a band",
     3,
     {},
     "600.0",
     band_unset,
     off,
     ani_timing_off,
     {"TX frequency is out of range [402-512] MHz"},
     {10, 31, 13, 77},
     band_unset},
    {"RX zero in band V", 1, {}, "000.0000", band_v, off, ani_timing_off, {}, {}, band_v},
    {"TX zero in band U", 3, {}, "000.0000", band_u, off, ani_timing_off, {}, {}, band_u},
    {"RX zero before a band", 1, {}, "000.0000", band_unset, off, ani_timing_off, {}, {}, band_unset},

    {"RX tone without RX frequency",
     2,
     ctcss_rx,
     "000.0000",
     band_u,
     off,
     ani_timing_off,
     {"You cannot select RX tone type", "while RX frequency equals zero"},
     {9, 31, 13, 68},
     band_u},
    {"RX tone with RX frequency", 2, ctcss_rx, "450.0", band_u, off, ani_timing_off, {}, {}, band_u},
    {"TX tone below 1 MHz",
     4,
     {tone_none, tone_dcs_invert},
     "0.5",
     band_u,
     off,
     ani_timing_off,
     {"You cannot select TX tone type", "while TX frequency equals zero"},
     {11, 31, 15, 68},
     band_u},

    {"time-out with the common timer OFF",
     5,
     time_out_on,
     "450.0",
     band_u,
     off,
     ani_timing_off,
     {"You cannot select TX Time-out Timer for this", "channel if Time-out Timer in Common Data is OFF"},
     {12, 19, 16, 70},
     band_u},
    {"the common timer rule comes first",
     5,
     time_out_on,
     "000.0000",
     band_u,
     off,
     ani_timing_off,
     {"You cannot select TX Time-out Timer for this", "channel if Time-out Timer in Common Data is OFF"},
     {12, 19, 16, 70},
     band_u},
    {"time-out without TX frequency",
     5,
     time_out_on,
     "000.0000",
     band_u,
     on,
     ani_timing_off,
     {"You cannot select TX Time-out Timer", "while TX frequency equals zero"},
     {12, 28, 16, 70},
     band_u},
    {"time-out allowed", 5, time_out_on, "450.0", band_u, on, ani_timing_off, {}, {}, band_u},

    {"inhibit with the common timer OFF",
     6,
     both_timers_on,
     "450.0",
     band_u,
     off,
     ani_timing_off,
     {"You cannot select TX Inhibit timer for this channel", "if Time-out Timer in Common Data is OFF"},
     {13, 18, 17, 74},
     band_u},
    {"inhibit without TX frequency before the time-out rule",
     6,
     inhibit_on,
     "000.0000",
     band_u,
     on,
     ani_timing_off,
     {"You cannot select TX Inhibit timer", "while TX frequency equals zero"},
     {13, 29, 17, 70},
     band_u},
    {"inhibit without time-out",
     6,
     inhibit_on,
     "450.0",
     band_u,
     on,
     ani_timing_off,
     {"You cannot select TX Inhibit Timer", "while TX Time-out Timer is OFF"},
     {13, 29, 17, 70},
     band_u},
    {"inhibit allowed", 6, both_timers_on, "450.0", band_u, on, ani_timing_off, {}, {}, band_u},

    {"tone busy lock-out without RX tone",
     7,
     {tone_none, tone_none, off, off, tone_busy_lock_out},
     "",
     band_u,
     off,
     ani_timing_off,
     {"You cannot select TONE BUSY LOCK OUT", "while RX Tone Type is OFF"},
     {14, 34, 18, 76},
     band_u},
    {"tone busy lock-out with CTCSS",
     7,
     {tone_ctcss, tone_none, off, off, tone_busy_lock_out},
     "",
     band_u,
     off,
     ani_timing_off,
     {},
     {},
     band_u},
    {"busy lock-out without RX tone",
     7,
     {tone_none, tone_none, off, off, busy_lock_out},
     "",
     band_u,
     off,
     ani_timing_off,
     {},
     {},
     band_u},

    {"ANI while ANI timing is OFF",
     10,
     {tone_none, tone_none, off, off, lock_out_off, ani_emergency_ani},
     "",
     band_u,
     off,
     ani_timing_off,
     {"You cannot select ANI while ANI", "in DTMF is OFF"},
     {16, 29, 20, 77},
     band_u},
    {"ANI with ANI timing",
     10,
     {tone_none, tone_none, off, off, lock_out_off, ani_emergency_ani},
     "",
     band_u,
     off,
     ani_timing_ptt_on,
     {},
     {},
     band_u},
    {"EMERGENCY while ANI timing is OFF",
     10,
     {tone_none, tone_none, off, off, lock_out_off, ani_emergency_emergency},
     "",
     band_u,
     off,
     ani_timing_off,
     {},
     {},
     band_u},

    {"code 12A*#", 11, {}, "12A*#", band_u, off, ani_timing_off, {}, {}, band_u},
    {"code 12E",
     11,
     {},
     "12E",
     band_u,
     off,
     ani_timing_off,
     {"Invalid Emergency Code", "Emergency code should only contain 0-9, A-D, *, #"},
     {19, 24, 23, 77},
     band_u},
    {"code 1.2",
     11,
     {},
     "1.2",
     band_u,
     off,
     ani_timing_off,
     {"Invalid Emergency Code", "Emergency code should only contain 0-9, A-D, *, #"},
     {19, 24, 23, 77},
     band_u},
    {"empty code", 11, {}, "", band_u, off, ani_timing_off, {}, {}, band_u},

    {"field 8 has no rule",
     8,
     {tone_none, tone_none, on, on, tone_busy_lock_out, ani_emergency_ani},
     "000.0000",
     band_u,
     off,
     ani_timing_off,
     {},
     {},
     band_u},
    {"field 12 has no rule", 12, {tone_ctcss}, "1.2", band_u, off, ani_timing_off, {}, {}, band_u},
};

class CheckChannelField : public testing::HeadlessTest {
 protected:
  // The rows change the band and the common data in the global programming data, so the defaults
  // go back for whichever test runs next.
  void TearDown() override { set_defaults(); }
};

// The text of a screen row's columns without the blanks around it.
std::string trimmed(const platform::Screen& s, int row, int col1, int col2) {
  std::string t = s.text(row, col1, col2);
  const auto first = t.find_first_not_of(' ');
  // A row of blanks has to leave here, because substr with npos as its start throws
  // std::out_of_range.
  if (first == std::string::npos) return "";
  // For "  ab " the first character is at 2 and the last at 3, so 3 - 2 + 1 = 2 characters are
  // taken.
  return t.substr(first, t.find_last_not_of(' ') - first + 1);
}

TEST_F(CheckChannelField, RulesMessagesAndAlertPlaces) {
  for (const FieldCase& c : field_cases) {
    SCOPED_TRACE(c.name);
    // This has to precede the row's own settings, which it would otherwise overwrite.
    set_defaults();
    programming_data.band = c.band_before;
    programming_data.common.time_out_timer = c.common_time_out;
    programming_data.common.ani_transmit_timing = c.ani_timing;
    const platform::Screen before = platform::screen();
    // A new recorder for each row starts empty, so front() further down is this row's alert.
    testing::ScreenRecorder shown(term);
    if (!c.lines.empty()) term.key(keys::enter);  // closes the alert
    // An Enter is waiting only in rows that expect a message. An unexpected alert therefore shows
    // up as a starved terminal, and a missing one as a pending key.
    const int result = check_channel_field(c.field, c.v.rx_tone_type, c.v.tx_tone_type, c.v.time_out, c.v.inhibit,
                                           c.v.lock_out, c.v.ani, c.text);
    EXPECT_EQ(programming_data.band, c.band_after);
    EXPECT_TRUE(platform::screen() == before) << "the screen beneath was not restored";
    EXPECT_EQ(term.pending(), 0u);
    EXPECT_FALSE(term.starved());
    if (c.lines.empty()) {
      EXPECT_EQ(result, 0);
      EXPECT_TRUE(shown.screens().empty()) << "an alert opened";
      continue;
    }
    // A refusal is some non-zero value; the test does not fix which one.
    EXPECT_NE(result, 0);
    // front() needs a recorded screen, so a missing alert ends the test here.
    ASSERT_FALSE(shown.screens().empty()) << "no alert waited for its answer";
    const platform::Screen& alert = shown.screens().front();
    const Rect& r = c.rect;
    // The frame lies one cell outside the rectangle.
    EXPECT_EQ(alert.text(r.row1 - 1, r.col1 - 1, r.col1 - 1), "┌");
    EXPECT_EQ(alert.text(r.row2 + 1, r.col2 + 1, r.col2 + 1), "┘");
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(trimmed(alert, r.row1 + int(i), r.col1, r.col2), c.lines[i]);
    }
    // Text lines, an empty row and the button fill the rectangle in that order. Two lines from row
    // 9 leave row 11 empty and put OK on row 13.
    EXPECT_EQ(trimmed(alert, r.row1 + int(c.lines.size()), r.col1, r.col2), "");
    EXPECT_EQ(trimmed(alert, r.row2, r.col1, r.col2), "< OK >");
  }
}

}  // namespace
}  // namespace qm590
