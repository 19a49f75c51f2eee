/*
 * Checks the rules that decide whether typed text is accepted: reading a number, finding a refused
 * code character, keeping a frequency to one band, pairing tone types and asking for a missing
 * code. Most are plain tables of input and result. The band and the ANI code live in the global
 * programming_data, so the tests that change them set their starting state first.
 */
#include "model/entry_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "model/defaults.h"
#include "model/programming_data.h"

namespace qm590 {
namespace {

TEST(TextNumber, IsTheNumberTheTextBeginsWith) {
  const std::pair<const char*, double> cases[] = {
      {"450.0125", 450.0125}, {"  45.5", 45.5}, {"45_.____", 45.0}, {"000.0000", 0.0}, {"", 0.0},    {"_", 0.0},
      {"A12", 0.0},           {".5", 0.5},      {"12A", 12.0},      {"-3", -3.0},      {"7  ", 7.0}, {".", 0.0},
  };
  for (auto [text, value] : cases) EXPECT_DOUBLE_EQ(text_number(text), value) << '"' << text << '"';
}

TEST(FindBadCodeCharacter, RefusesLettersPastDAndMarks) {
  // Positions count from 1 and 0 means accepted, so "12E" gives 3. In "Z1E" the search for E
  // succeeds at position 3 before Z is tried, which is why the result is not 1.
  const std::pair<const char*, int> cases[] = {
      {"12A*#", 0}, {"0123456789ABCD*#", 0},
      {"", 0},      {"   ", 0},
      {"12E", 3},   {"1.2", 2},
      {"Z1E", 3},              // the letters are looked for from E on, not by position
      {"!E", 2},               // any letter before any mark
      {"1~", 2},    {"e", 0},  // only capitals are refused; the code fields type capitals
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
  // An accepted frequency sets the band only when none is set: 150.0 gives band_v, after which
  // 450.0 would be refused. A refusal leaves the band as it was. Zero and empty text pass in the
  // tested bands without choosing one.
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
  // The loop leaves its last band in the global data, which would otherwise reach later tests in
  // the same process.
  set_defaults();
}

TEST(ToneTypesCombine, OnlyCtcssWithDcsIsRefused) {
  // rx by tx: NO TONE, CTCSS, DCS INVERT, DCS NONINVERT.
  const bool combines[4][4] = {
      {true, true, true, true},
      {true, true, false, false},
      {true, false, true, true},
      {true, false, true, true},
  };
  for (int16_t rx = 1; rx <= 4; ++rx)
    for (int16_t tx = 1; tx <= 4; ++tx)
      EXPECT_EQ(tone_types_combine(rx, tx), combines[rx - 1][tx - 1]) << rx << " " << tx;
}

TEST(SignallingRefusal, AskForTheCodeThatTheSignallingSends) {
  set_defaults();
  // A blank counts as no code, just as the three blanks in the first call below do.
  programming_data.common.ani_code = " ";
  EXPECT_STREQ(signalling_refusal(ani_emergency_emergency, "   ").text, "Please enter the EMERGENCY code");
  EXPECT_FALSE(signalling_refusal(ani_emergency_emergency, " 12").refused());
  EXPECT_STREQ(signalling_refusal(ani_emergency_ani, "12").text,
               "Please enter the ANI code in the|Common Data menu before select ANI|");
  programming_data.common.ani_code = "7";
  EXPECT_FALSE(signalling_refusal(ani_emergency_ani, "").refused());
  EXPECT_FALSE(signalling_refusal(ani_emergency_off, "").refused());
}

}  // namespace
}  // namespace qm590
