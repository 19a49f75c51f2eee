#include "model/entry_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/defaults.h"
#include "model/programming_data.h"
#include "support/headless_fixture.h"
#include "support/screen_recorder.h"

namespace qm590 {
namespace {

TEST(TextNumber, IsTheNumberTheTextBeginsWith) {
  const std::pair<const char*, double> cases[] = {
      {"450.0125", 450.0125}, {"  45.5", 45.5},  {"45_.____", 45.0}, {"000.0000", 0.0},
      {"", 0.0},              {"_", 0.0},        {"A12", 0.0},       {".5", 0.5},
      {"12A", 12.0},          {"-3", -3.0},      {"7  ", 7.0},       {".", 0.0},
  };
  for (auto [text, value] : cases) EXPECT_DOUBLE_EQ(text_number(text), value) << '"' << text << '"';
}

TEST(FindBadCodeCharacter, RefusesLettersPastDAndMarks) {
  const std::pair<const char*, int> cases[] = {
      {"12A*#", 0},
      {"0123456789ABCD*#", 0},
      {"", 0},
      {"   ", 0},
      {"12E", 3},
      {"1.2", 2},
      {"Z1E", 3},   // the letters are looked for from E on, not by position
      {"!E", 2},    // any letter before any mark
      {"1~", 2},
      {"e", 0},     // only capitals are refused; the code fields type capitals
  };
  for (auto [code, position] : cases) EXPECT_EQ(find_bad_code_character(code), position) << code;
}

TEST(CheckFrequency, KeepsToTheBandAndLearnsIt) {
  struct Case {
    int16_t band_before;
    const char* text;
    int result;
    int16_t band_after;
  };
  const Case cases[] = {
      {band_unset, "150.0", 0, band_v},
      {band_unset, "450.0125", 0, band_u},
      {band_unset, "138", 0, band_v},
      {band_unset, "175.0001", 1, band_unset},
      {band_unset, "300.0", 1, band_unset},
      {band_v, "450.0", 1, band_v},
      {band_v, "175.0", 0, band_v},
      {band_u, "402.0", 0, band_u},
      {band_u, "512.0", 0, band_u},
      {band_u, "401.9999", 1, band_u},
      {band_u, "512.0001", 1, band_u},
      {band_u, "150.0", 1, band_u},
      {band_unset, "000.0000", 0, band_unset},
      {band_u, "000.0000", 0, band_u},
      {band_v, "", 0, band_v},
  };
  for (const Case& c : cases) {
    programming_data.band = c.band_before;
    EXPECT_EQ(check_frequency(c.text), c.result) << c.text << " in band " << c.band_before;
    EXPECT_EQ(programming_data.band, c.band_after) << c.text << " in band " << c.band_before;
  }
  set_defaults();
}

// The working copy's six values; the defaults are those of an empty channel.
struct Values {
  int16_t rx_tone_type = tone_none, tx_tone_type = tone_none;
  int16_t time_out = off, inhibit = off, lock_out = lock_out_off, ani = ani_emergency_off;
};

struct Rect {
  int row1 = 0, col1 = 0, row2 = 0, col2 = 0;
};

struct FieldCase {
  const char* name;
  int field;
  Values v;
  const char* text;
  int16_t band_before = band_unset;
  int16_t common_time_out = off;
  int16_t ani_timing = ani_timing_off;
  std::vector<std::string> lines;  // empty: the field passes
  Rect rect;
  int16_t band_after = band_unset;
};

const Values ctcss_rx{tone_ctcss};
const Values time_out_on{tone_none, tone_none, on};
const Values inhibit_on{tone_none, tone_none, off, on};
const Values both_timers_on{tone_none, tone_none, on, on};

const std::vector<FieldCase> field_cases = {
    {"150.0 sets band V", 1, {}, "150.0", band_unset, off, ani_timing_off, {}, {}, band_v},
    {"450.0 then fails in band V", 3, {}, "450.0", band_v, off, ani_timing_off,
     {"TX frequency is out of range [138-175] MHz"}, {10, 31, 13, 77}, band_v},
    {"300.0 leaves the band unknown", 1, {}, "300.0", band_unset, off, ani_timing_off,
     {"RX frequency is out of range [402-512] MHz"}, {8, 31, 11, 77}, band_unset},
    {"RX 402.0 in band U", 1, {}, "402.0", band_u, off, ani_timing_off, {}, {}, band_u},
    {"RX 512.0 in band U", 1, {}, "512.0", band_u, off, ani_timing_off, {}, {}, band_u},
    {"RX 401.9999 in band U", 1, {}, "401.9999", band_u, off, ani_timing_off,
     {"RX frequency is out of range [402-512] MHz"}, {8, 31, 11, 77}, band_u},
    {"TX 512.0001 in band U", 3, {}, "512.0001", band_u, off, ani_timing_off,
     {"TX frequency is out of range [402-512] MHz"}, {10, 31, 13, 77}, band_u},
    {"RX 450 in band V", 1, {}, "450.0", band_v, off, ani_timing_off,
     {"RX frequency is out of range [138-175] MHz"}, {8, 31, 11, 77}, band_v},
    {"TX out of range before a band", 3, {}, "600.0", band_unset, off, ani_timing_off,
     {"TX frequency is out of range [402-512] MHz"}, {10, 31, 13, 77}, band_unset},
    {"RX zero in band V", 1, {}, "000.0000", band_v, off, ani_timing_off, {}, {}, band_v},
    {"TX zero in band U", 3, {}, "000.0000", band_u, off, ani_timing_off, {}, {}, band_u},
    {"RX zero before a band", 1, {}, "000.0000", band_unset, off, ani_timing_off, {}, {},
     band_unset},

    {"RX tone without RX frequency", 2, ctcss_rx, "000.0000", band_u, off, ani_timing_off,
     {"You cannot select RX tone type", "while RX frequency equals zero"}, {9, 31, 13, 68},
     band_u},
    {"RX tone with RX frequency", 2, ctcss_rx, "450.0", band_u, off, ani_timing_off, {}, {},
     band_u},
    {"TX tone below 1 MHz", 4, {tone_none, tone_dcs_invert}, "0.5", band_u, off, ani_timing_off,
     {"You cannot select TX tone type", "while TX frequency equals zero"}, {11, 31, 15, 68},
     band_u},

    {"time-out with the common timer OFF", 5, time_out_on, "450.0", band_u, off, ani_timing_off,
     {"You cannot select TX Time-out Timer for this",
      "channel if Time-out Timer in Common Data is OFF"},
     {12, 19, 16, 70}, band_u},
    {"the common timer rule comes first", 5, time_out_on, "000.0000", band_u, off,
     ani_timing_off,
     {"You cannot select TX Time-out Timer for this",
      "channel if Time-out Timer in Common Data is OFF"},
     {12, 19, 16, 70}, band_u},
    {"time-out without TX frequency", 5, time_out_on, "000.0000", band_u, on, ani_timing_off,
     {"You cannot select TX Time-out Timer", "while TX frequency equals zero"}, {12, 28, 16, 70},
     band_u},
    {"time-out allowed", 5, time_out_on, "450.0", band_u, on, ani_timing_off, {}, {}, band_u},

    {"inhibit with the common timer OFF", 6, both_timers_on, "450.0", band_u, off,
     ani_timing_off,
     {"You cannot select TX Inhibit timer for this channel",
      "if Time-out Timer in Common Data is OFF"},
     {13, 18, 17, 74}, band_u},
    {"inhibit without TX frequency before the time-out rule", 6, inhibit_on, "000.0000", band_u,
     on, ani_timing_off, {"You cannot select TX Inhibit timer", "while TX frequency equals zero"},
     {13, 29, 17, 70}, band_u},
    {"inhibit without time-out", 6, inhibit_on, "450.0", band_u, on, ani_timing_off,
     {"You cannot select TX Inhibit Timer", "while TX Time-out Timer is OFF"}, {13, 29, 17, 70},
     band_u},
    {"inhibit allowed", 6, both_timers_on, "450.0", band_u, on, ani_timing_off, {}, {}, band_u},

    {"tone busy lock-out without RX tone", 7, {tone_none, tone_none, off, off, tone_busy_lock_out},
     "", band_u, off, ani_timing_off,
     {"You cannot select TONE BUSY LOCK OUT", "while RX Tone Type is OFF"}, {14, 34, 18, 76},
     band_u},
    {"tone busy lock-out with CTCSS", 7, {tone_ctcss, tone_none, off, off, tone_busy_lock_out}, "",
     band_u, off, ani_timing_off, {}, {}, band_u},
    {"busy lock-out without RX tone", 7, {tone_none, tone_none, off, off, busy_lock_out}, "",
     band_u, off, ani_timing_off, {}, {}, band_u},

    {"ANI while ANI timing is OFF", 10, {tone_none, tone_none, off, off, lock_out_off,
                                        ani_emergency_ani},
     "", band_u, off, ani_timing_off, {"You cannot select ANI while ANI", "in DTMF is OFF"},
     {16, 29, 20, 77}, band_u},
    {"ANI with ANI timing", 10, {tone_none, tone_none, off, off, lock_out_off, ani_emergency_ani},
     "", band_u, off, ani_timing_ptt_on, {}, {}, band_u},
    {"EMERGENCY while ANI timing is OFF", 10,
     {tone_none, tone_none, off, off, lock_out_off, ani_emergency_emergency}, "", band_u, off,
     ani_timing_off, {}, {}, band_u},

    {"code 12A*#", 11, {}, "12A*#", band_u, off, ani_timing_off, {}, {}, band_u},
    {"code 12E", 11, {}, "12E", band_u, off, ani_timing_off,
     {"Invalid Emergency Code", "Emergency code should only contain 0-9, A-D, *, #"},
     {19, 24, 23, 77}, band_u},
    {"code 1.2", 11, {}, "1.2", band_u, off, ani_timing_off,
     {"Invalid Emergency Code", "Emergency code should only contain 0-9, A-D, *, #"},
     {19, 24, 23, 77}, band_u},
    {"empty code", 11, {}, "", band_u, off, ani_timing_off, {}, {}, band_u},

    {"field 8 has no rule", 8, {tone_none, tone_none, on, on, tone_busy_lock_out,
                                ani_emergency_ani},
     "000.0000", band_u, off, ani_timing_off, {}, {}, band_u},
    {"field 12 has no rule", 12, {tone_ctcss}, "1.2", band_u, off, ani_timing_off, {}, {},
     band_u},
};

class CheckChannelField : public testing::HeadlessTest {
 protected:
  void TearDown() override { set_defaults(); }
};

// The text of a screen row's columns without the blanks around it.
std::string trimmed(const platform::Screen& s, int row, int col1, int col2) {
  std::string t = s.text(row, col1, col2);
  const auto first = t.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return t.substr(first, t.find_last_not_of(' ') - first + 1);
}

TEST_F(CheckChannelField, RulesMessagesAndAlertPlaces) {
  for (const FieldCase& c : field_cases) {
    SCOPED_TRACE(c.name);
    set_defaults();
    programming_data.band = c.band_before;
    programming_data.common.time_out_timer = c.common_time_out;
    programming_data.common.ani_transmit_timing = c.ani_timing;
    const platform::Screen before = platform::screen();
    testing::ScreenRecorder shown(term);
    if (!c.lines.empty()) term.key(keys::enter);  // closes the alert
    const int result = check_channel_field(c.field, c.v.rx_tone_type, c.v.tx_tone_type,
                                           c.v.time_out, c.v.inhibit, c.v.lock_out, c.v.ani,
                                           c.text);
    EXPECT_EQ(programming_data.band, c.band_after);
    EXPECT_TRUE(platform::screen() == before) << "the screen beneath was not restored";
    EXPECT_EQ(term.pending(), 0u);
    EXPECT_FALSE(term.starved());
    if (c.lines.empty()) {
      EXPECT_EQ(result, 0);
      EXPECT_TRUE(shown.screens().empty()) << "an alert opened";
      continue;
    }
    EXPECT_NE(result, 0);
    ASSERT_FALSE(shown.screens().empty()) << "no alert waited for its answer";
    const platform::Screen& alert = shown.screens().front();
    const Rect& r = c.rect;
    // The frame lies one cell outside the rectangle.
    EXPECT_EQ(alert.text(r.row1 - 1, r.col1 - 1, r.col1 - 1), "┌");
    EXPECT_EQ(alert.text(r.row2 + 1, r.col2 + 1, r.col2 + 1), "┘");
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(trimmed(alert, r.row1 + int(i), r.col1, r.col2), c.lines[i]);
    }
    EXPECT_EQ(trimmed(alert, r.row1 + int(c.lines.size()), r.col1, r.col2), "");
    EXPECT_EQ(trimmed(alert, r.row2, r.col1, r.col2), "< OK >");
  }
}

}  // namespace
}  // namespace qm590
