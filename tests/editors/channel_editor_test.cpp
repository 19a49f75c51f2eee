/*
 * Plays key and mouse scripts through the channel editor and checks both the screens it drew and
 * the data it stored. A test prepares the global programming data, hands edit() a script that ends
 * by closing the editor, and then reads the global data and the recorded screens. The editor works
 * on a copy of the shown channel: OK and the paging keys store it after checking it, while Esc
 * drops it. Many cases therefore end in Enter to look at stored values, or in Esc to look at the
 * screen alone.
 */
#include "editors/channel_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "model/defaults.h"
#include "model/entry_rules.h"
#include "model/programming_data.h"
#include "model/value_text.h"
#include "platform/clock.h"
#include "support/headless_fixture.h"
#include "support/key_script.h"
#include "support/programming_data_print.h"
#include "support/screen_recorder.h"

namespace qm590 {
namespace {

const std::string enter = keys::enter, esc = keys::esc, tab = keys::tab, up = keys::up, down = keys::down,
                  left = keys::left, right = keys::right, page_down = keys::page_down, page_up = keys::page_up,
                  space = keys::space;

// Mostly used to reach a field by counting Downs. Field 1 is on interior row 3, and n Downs from
// it reach row 3 + n in the left column: 7 land on the emergency channel flag in row 10, 9 on
// ANI/Emergency in row 12. The count n must not be negative, as the cast would turn it into a huge
// size.
std::vector<std::string> repeat(const std::string& key, int n) {
  return std::vector<std::string>(static_cast<std::size_t>(n), key);
}

// Joins scripts without changing either operand, the left one being a copy. A bare braced list
// cannot stand to the right of an operator, which is why the tests spell out
// std::vector<std::string>{...}.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A record with just the two frequencies in MHz; tones, timers, marks and texts keep their
// defaults.
ChannelRecord channel(double rx, double tx) {
  ChannelRecord r;
  r.rx_frequency = rx;
  r.tx_frequency = tx;
  return r;
}

// The editor window's interior row r, column c is screen row 5 + r, column 1 + c.
constexpr int screen_row(int r) { return 5 + r; }
constexpr int screen_col(int c) { return 1 + c; }

// The constructor prepares band U and the common time-out timer for one test. A loop that calls
// set_defaults() between its cases undoes that and has to set again what its cases depend on.
class ChannelEditor : public testing::HeadlessTest {
 protected:
  ChannelEditor() {
    set_defaults();
    programming_data.band = band_u;
    programming_data.common.time_out_timer = on;
  }
  ~ChannelEditor() override { set_defaults(); }

  // Runs the editor on a key script from current_channel; the screens it
  // showed stay in `shown`.
  void edit(const std::vector<std::string>& keys) {
    // The keys go behind those already waiting in the terminal, so a test may queue clicks, typed
    // text or pauses first and pass the closing keys here. The script must close the editor, since
    // edit_channels() returns after that.
    testing::queue_keys(term, keys);
    testing::ScreenRecorder recorder(term);
    edit_channels();
    // The recorder ends with this function, so its screens are copied out. A second edit()
    // replaces them, which makes pointers from first_showing() and references from last() invalid.
    shown = recorder.screens();
    EXPECT_EQ(term.pending(), 0u) << "keys left over";
    EXPECT_FALSE(term.starved()) << "the editor waited past the script";
    EXPECT_EQ(ui_current_window(), 0) << "a window stayed open";
  }

  static std::string dump(const platform::Screen& s) {
    std::string out = "\n";
    for (int r = 1; r <= platform::screen_rows; ++r) out += s.text(r) + "\n";
    return out;
  }
  // The first screen on which a row shows the text, or nullptr.
  const platform::Screen* first_showing(const std::string& text) const {
    // Screens are searched in the order they were shown and row by row, so a text that is split
    // over two rows is not found.
    for (const platform::Screen& s : shown)
      for (int r = 1; r <= platform::screen_rows; ++r)
        if (s.text(r).find(text) != std::string::npos) return &s;
    return nullptr;
  }
  // The last screen recorded while the editor was still open, not the one restored beneath it. At
  // least one screen must have been recorded, as back() on an empty list is undefined.
  const platform::Screen& last() const { return shown.back(); }

  // The text at an interior place of the editor on a screen.
  static std::string at(const platform::Screen& s, int r, int c, int length) {
    // text() includes its last column, hence the - 1: row 3, column 3, length 29 reads screen row
    // 8, columns 4 to 32.
    return s.text(screen_row(r), screen_col(c), screen_col(c) + length - 1);
  }
  // True when the cell has the colours of a highlighted field. It looks at one cell, so pass the
  // column where the label or value begins.
  static bool swapped(const platform::Screen& s, int r, int c) {
    const platform::Cell& cell = s.at(screen_row(r), screen_col(c));
    return cell.fg == 7 && cell.bg == 0;
  }
  // A button is highlighted when its "<" has the highlight colour.
  static bool highlighted(const platform::Screen& s, int r, int c) {
    return s.at(screen_row(r), screen_col(c)).fg == 15;
  }

  std::vector<platform::Screen> shown;
};

TEST_F(ChannelEditor, OpensOnChannelOneWithOkHighlighted) {
  // Held by value: the comparison after edit() needs the screen as it was before the window
  // covered it.
  const platform::Screen before = platform::screen();
  const ProgrammingData data = programming_data;
  edit({esc});
  ASSERT_FALSE(shown.empty());
  const platform::Screen& s = shown.front();
  EXPECT_EQ(at(s, 0, 30, 14), " CHANNEL DATA ");
  EXPECT_EQ(at(s, 1, 58, 9), "CHANNEL 1");
  EXPECT_EQ(at(s, 3, 3, 29), "RX Frequency                :");
  EXPECT_EQ(at(s, 12, 3, 29), "ANI/Emergency      [+/-]    :");
  EXPECT_EQ(at(s, 3, 34, 8), "000.0000");
  EXPECT_EQ(at(s, 5, 34, 8), "000.0000");
  EXPECT_EQ(at(s, 4, 33, 9), " NO TONE ");
  EXPECT_EQ(at(s, 10, 33, 4), " NO ");
  EXPECT_TRUE(swapped(s, 3, 3)) << "field 1 is highlighted";
  EXPECT_FALSE(swapped(s, 4, 3));
  EXPECT_EQ(at(s, 16, 6, 6), "< OK >");
  EXPECT_TRUE(highlighted(s, 16, 6));
  EXPECT_FALSE(highlighted(s, 16, 16)) << "Cancel";
  EXPECT_EQ(at(s, 17, 34, 23), "< Page Down: Next Ch. >");
  EXPECT_TRUE(platform::screen() == before) << "the screen beneath is back";
  EXPECT_EQ(programming_data, data);
}

TEST_F(ChannelEditor, ChannelWithoutRxFrequencyIsStoredEmpty) {
  ChannelRecord loaded;  // RX 0, the rest as a data file may hold it
  loaded.tx_frequency = 455.0;
  loaded.lock_out = busy_lock_out;
  loaded.tx_low_power = on;
  loaded.priority_mark = 2;
  loaded.tag_text = fixed_text("AB", tag_text_length);
  programming_data.channels[1] = loaded;
  // CTCSS on RX (copied to TX), TX Time-out Timer ON, then OK.
  edit({down, "+", down, down, down, space, enter});
  // An RX frequency of 0 makes the channel empty, and OK then stores a default record. The loaded
  // TX frequency, tag and marks go, and so do the tone and timer chosen in this session.
  EXPECT_EQ(programming_data.channels[1], ChannelRecord{});
  EXPECT_EQ(programming_data.emergency_channel, 0);
}

// Emptying a channel may clear the emergency designation when it is that channel's own, but must
// not take it from another channel, even with the flag set to YES on the empty one.
TEST_F(ChannelEditor, EmptyChannelDropsOnlyItsOwnDesignation) {
  struct Case {
    const char* name;
    int16_t emergency_before;
    int16_t emergency_after;
    int16_t count_after;
  };
  const Case cases[] = {
      {"channel 1 held it", 1, 0, 13},
      // The flag YES on an empty channel 1 does not take it from channel 3.
      {"channel 3 holds it", 3, 3, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_defaults();
    programming_data.channels[1] = channel(450.0, 450.0);
    programming_data.channels[3] = channel(460.0, 460.0);
    programming_data.channels[3].ani_emergency = ani_emergency_emergency;
    programming_data.channels[3].emergency_code = fixed_text("77", emergency_code_length);
    programming_data.emergency_channel = c.emergency_before;
    update_channel_count();
    // A copy, not a reference, so that the comparison at the end notices a change to channel 3.
    const ChannelRecord three = programming_data.channels[3];
    // RX emptied; the flag set YES when it is NO (the alert's OK); then OK.
    std::vector<std::string> keys = {"0000000"};
    // When channel 1 is the emergency channel its flag already reads YES and Space would turn it
    // off, so these keys are for the other case. The seven digits typed before fill 000.0000; the
    // point is not typed.
    if (c.emergency_before != 1) keys = keys + repeat(down, 7) + std::vector<std::string>{space, enter};
    edit(keys + std::vector<std::string>{enter});
    EXPECT_EQ(programming_data.channels[1], ChannelRecord{});
    EXPECT_EQ(programming_data.emergency_channel, c.emergency_after);
    EXPECT_EQ(channel_count, c.count_after);
    EXPECT_EQ(programming_data.channels[3], three);
  }
}

TEST_F(ChannelEditor, RxFrequencyIsCopiedToAnEmptyTxOnce) {
  // 450.0125 and Down; back up, 460.0000 and Down; OK.
  edit({"4500125", down, up, "4600000", down, enter});
  EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const platform::Screen& s) {
    return at(s, 5, 34, 8) == "450.0125";
  })) << "TX never showed the RX text";
  EXPECT_DOUBLE_EQ(programming_data.channels[1].rx_frequency, 460.0);
  // The first Down finds TX empty and copies 450.0125. The second finds it filled, so 460.0 stays
  // in RX alone.
  EXPECT_DOUBLE_EQ(programming_data.channels[1].tx_frequency, 450.0125);
  EXPECT_EQ(programming_data.band, band_u);
}

TEST_F(ChannelEditor, FirstRxToneIsCopiedToTxOnce) {
  programming_data.channels[1] = channel(450.0, 450.0);
  // RX CTCSS, its tone two up (71.9 Hz), back and Down: TX takes it. Then RX
  // NO TONE and CTCSS again (67.0 Hz), leaving with Down: TX keeps 71.9 Hz.
  edit({down, "+", right, "+", "+", left, down, up, "-", "+", down, enter});
  const ChannelRecord& r = programming_data.channels[1];
  EXPECT_EQ(r.rx_tone_type, tone_ctcss);
  // Stepping through NO TONE resets the tone, so CTCSS starts again at index 1, 67.0 Hz.
  EXPECT_EQ(r.rx_tone_index, 1);
  EXPECT_EQ(r.tx_tone_type, tone_ctcss);
  // Two steps up from index 1, copied when RX was first left. The later RX tone does not replace
  // it.
  EXPECT_EQ(r.tx_tone_index, 3);
  // The label is drawn for TX once TX has CTCSS, so the first screen with it is the one right
  // after the copy.
  const platform::Screen* copied = first_showing("TX Tone  [+/-] :");
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(at(*copied, 6, 33, 7), " CTCSS ");
  EXPECT_EQ(at(*copied, 6, 68, 6), " 71.9 ");
}

TEST_F(ChannelEditor, ChannelShownWithATxToneIsNotCopiedOnto) {
  ChannelRecord r = channel(450.0, 450.0);
  r.tx_tone_type = tone_dcs_invert;
  r.tx_tone_index = 9;
  programming_data.channels[1] = r;
  // RX CTCSS sets TX to NO TONE (no mixed pair), and leaving RX copies nothing.
  edit({down, "+", down, enter});
  EXPECT_EQ(programming_data.channels[1].rx_tone_type, tone_ctcss);
  // TX reads NO TONE when RX is left, yet nothing is copied, because the channel was shown with a
  // TX tone. The test before this one starts without tones and does get the copy.
  EXPECT_EQ(programming_data.channels[1].tx_tone_type, tone_none);
}

TEST_F(ChannelEditor, ToneTypeSteppingAndItsSideEffects) {
  struct Case {
    const char* name;
    int16_t rx_type, rx_index, tx_type, tx_index;
    std::vector<std::string> keys;  // from field 1
    int16_t rx_type_after, rx_index_after, tx_type_after, tx_index_after;
  };
  const std::vector<std::string> to_tx = repeat(down, 3);
  // The numbers are tone types: 1 NO TONE, 2 CTCSS, 3 DCS INVERT, 4 DCS NONINVERT. RX limits what
  // TX can step to: with RX CTCSS, + on TX goes 1, 2, 1; with RX DCS it goes 1, 3, 4, 1. Changing
  // between CTCSS and DCS on RX resets its index to 1, while 3 to 4 keeps it. The lists wrap from
  // 50 to 1 for CTCSS and from 1 to 104 for DCS.
  const Case cases[] = {
      {"TX + with RX CTCSS: CTCSS", 2, 5, 1, 1, to_tx + repeat("+", 1), 2, 5, 2, 1},
      {"TX + with RX CTCSS: then NO TONE", 2, 5, 1, 1, to_tx + repeat("+", 2), 2, 5, 1, 1},
      {"TX + with RX DCS: DCS INVERT", 3, 5, 1, 1, to_tx + repeat("+", 1), 3, 5, 3, 1},
      {"TX + with RX DCS: DCS NONINVERT", 3, 5, 1, 1, to_tx + repeat("+", 2), 3, 5, 4, 1},
      {"TX + with RX DCS: NO TONE", 3, 5, 1, 1, to_tx + repeat("+", 3), 3, 5, 1, 1},
      {"TX - with RX DCS from DCS INVERT stays", 3, 5, 3, 8, to_tx + repeat("-", 1), 3, 5, 3, 8},
      {"TX - without RX tone wraps to DCS NONINVERT", 1, 1, 1, 1, to_tx + repeat("-", 1), 1, 1, 4, 1},
      {"TX DCS INVERT to NONINVERT keeps the code", 1, 1, 3, 9, to_tx + repeat("+", 1), 1, 1, 4, 9},
      {"RX CTCSS to DCS drops a CTCSS TX", 2, 5, 2, 7, {down, "+"}, 3, 1, 1, 7},
      {"RX DCS INVERT to NONINVERT keeps the code", 3, 9, 1, 1, {down, "+"}, 4, 9, 1, 1},
      {"RX CTCSS to NO TONE resets the tone", 2, 5, 1, 1, {down, "-"}, 1, 1, 1, 1},
      {"RX NO TONE - wraps to DCS NONINVERT", 1, 1, 1, 1, {down, "-"}, 4, 1, 1, 1},
      {"RX tone steps and wraps", 2, 50, 2, 50, {down, right, "+"}, 2, 1, 2, 50},
      {"TX DCS code steps back and wraps", 3, 1, 3, 1, {down, down, down, right, "-"}, 3, 1, 3, 104},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_defaults();
    programming_data.band = band_u;
    ChannelRecord r = channel(450.0, 455.0);
    r.rx_tone_type = c.rx_type;
    r.rx_tone_index = c.rx_index;
    r.tx_tone_type = c.tx_type;
    r.tx_tone_index = c.tx_index;
    programming_data.channels[1] = r;
    // Enter runs OK from the current field without moving off it. That is why RX stepped from NO
    // TONE to DCS NONINVERT leaves TX at NO TONE here: the copy to TX comes with leaving the RX
    // field.
    edit(c.keys + std::vector<std::string>{enter});
    const ChannelRecord& after = programming_data.channels[1];
    EXPECT_EQ(after.rx_tone_type, c.rx_type_after);
    EXPECT_EQ(after.rx_tone_index, c.rx_index_after);
    EXPECT_EQ(after.tx_tone_type, c.tx_type_after);
    EXPECT_EQ(after.tx_tone_index, c.tx_index_after);
  }
}

// Keys typed into a tone field, each group after a pause (in ms) on the
// program's clock.
struct Typed {
  // Time that passes before the keys, 0 for none. The cases put the limit between 1400 ms, which
  // still continues the number, and 1500 ms, which begins a new one.
  int pause_ms;
  std::string keys;
};

TEST_F(ChannelEditor, TypedTonesAndCodes) {
  struct Case {
    const char* name;
    int16_t tone_type, index;     // both ways, as the channel is shown
    // Also tells the loop which way is checked: a path equal to rx_tone means RX, otherwise TX.
    std::vector<std::string> to;  // from field 1 to the field typed into
    std::vector<Typed> typed;
    const char* shown;  // the value drawn at the field afterwards
    int beeps;
  };
  const std::vector<std::string> rx_tone = {down, right}, tx_tone = {down, down, down, right};
  // Typed digits choose the first value in the list that begins with them. From code 23, "7"
  // selects 71 and a further "5" makes it 75, which 754 alone matches; after a long pause the "5"
  // stands by itself and selects 51. A key that fits no value beeps and leaves both the value and
  // the digits so far, so "78" then ends at 754 with one beep.
  const Case cases[] = {
      {"DCS 754 at once", tone_dcs_invert, 1, rx_tone, {{0, "754"}}, " 754 ", 0},
      {"DCS with its leading zero", tone_dcs_invert, 9, rx_tone, {{0, "02"}}, " 23 ", 0},
      {"DCS as shown, first of the list", tone_dcs_noninvert, 9, rx_tone, {{0, "7"}}, " 71 ", 0},
      {"DCS 75 is already 754", tone_dcs_invert, 1, rx_tone, {{0, "75"}}, " 754 ", 0},
      {"no DCS code begins with 9", tone_dcs_invert, 5, rx_tone, {{0, "9"}}, " 32 ", 1},
      {"a refused key keeps what was typed", tone_dcs_invert, 1, rx_tone, {{0, "78"}, {0, "5"}}, " 754 ", 1},
      {"the point is no part of a DCS code", tone_dcs_invert, 1, rx_tone, {{0, "2."}}, " 23 ", 1},
      {"a pause between two digits starts afresh", tone_dcs_invert, 1, rx_tone, {{0, "7"}, {1500, "5"}}, " 51 ", 0},
      {"a shorter pause does not", tone_dcs_invert, 1, rx_tone, {{0, "7"}, {1400, "5"}}, " 754 ", 0},
      {"the TX DCS code", tone_dcs_invert, 1, tx_tone, {{0, "754"}}, " 754 ", 0},
      {"CTCSS 127.3", tone_ctcss, 1, rx_tone, {{0, "127"}}, " 127.3 ", 0},
      {"CTCSS 67.0", tone_ctcss, 20, rx_tone, {{0, "6"}}, " 67.0 ", 0},
      {"CTCSS with its point", tone_ctcss, 1, rx_tone, {{0, "69.4"}}, " 69.4 ", 0},
      {"the table holds 69.4, not 69.3", tone_ctcss, 1, rx_tone, {{0, "69.3"}}, " 69.4 ", 1},
      {"no CTCSS tone begins with 3", tone_ctcss, 13, rx_tone, {{0, "3"}}, " 100.0 ", 1},
      {"CTCSS after a pause", tone_ctcss, 1, rx_tone, {{0, "12"}, {1500, "7"}}, " 71.9 ", 0},
      {"+ between digits starts afresh", tone_ctcss, 1, rx_tone, {{0, "12+7"}}, " 71.9 ", 0},
      {"the TX tone", tone_ctcss, 1, tx_tone, {{0, "254"}}, " 254.1 ", 0},
  };
  platform::ManualClock clock;  // the pauses move it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_defaults();
    programming_data.band = band_u;
    ChannelRecord r = channel(450.0, 455.0);
    r.rx_tone_type = r.tx_tone_type = c.tone_type;
    r.rx_tone_index = r.tx_tone_index = c.index;
    programming_data.channels[1] = r;
    // Queued here and not passed to edit(), because the pauses have to lie between keys. Nothing
    // is read until edit() starts the editor.
    testing::queue_keys(term, c.to);
    for (const Typed& t : c.typed) {
      if (t.pause_ms > 0) term.pause(std::chrono::milliseconds(t.pause_ms));
      term.type(t.keys);
    }
    // The terminal is shared by the cases and its beep count runs on, so the difference is
    // compared.
    const int beeps = term.beeps();
    const bool rx = c.to == rx_tone;
    edit({enter});
    EXPECT_EQ(term.beeps() - beeps, c.beeps);
    const platform::Screen& s = last();
    // Eight columns are read and cut to the length of the expected text. Its closing blank
    // matters: " 71 " would not match a value that merely begins with 71.
    EXPECT_EQ(at(s, rx ? 4 : 6, 68, 8).substr(0, std::string(c.shown).size()), c.shown) << dump(s);
    EXPECT_TRUE(swapped(s, rx ? 4 : 6, 68)) << "the value stays highlighted";
    EXPECT_EQ(at(s, rx ? 4 : 6, 51, 16),
              c.tone_type == tone_ctcss ? (rx ? "RX Tone  [+/-] :" : "TX Tone  [+/-] :") : "DCS Code [+/-] :");
    const ChannelRecord& after = programming_data.channels[1];
    const int kind = c.tone_type == tone_ctcss ? kind_ctcss_tone : kind_dcs_code;
    const int16_t typed_index = rx ? after.rx_tone_index : after.tx_tone_index;
    // The stored index is turned back into text, which checks the choice without writing table
    // positions into the cases.
    EXPECT_EQ(" " + trimmed_value_text(kind, typed_index) + " ", c.shown) << "stored";
    // The channel was shown with tones both ways, so a tone typed for one way must leave the other
    // at its starting index.
    EXPECT_EQ(rx ? after.tx_tone_index : after.rx_tone_index, c.index) << "the other way";
    EXPECT_EQ(after.rx_tone_type, c.tone_type);
    EXPECT_EQ(after.tx_tone_type, c.tone_type);
  }
  EXPECT_FALSE(term.starved());
}

// A typed tone is chosen as a stepped one: on a channel shown without tones
// it serves both ways. Digits on a tone type still type nothing.
TEST_F(ChannelEditor, TypedRxToneIsCopiedToTxAndToneTypesTypeNothing) {
  programming_data.channels[1] = channel(450.0, 450.0);
  const int beeps = term.beeps();
  // RX Tone Type: 7 beeps, + gives CTCSS; RX Tone 127.3; Down leaves it for
  // TX Frequency, Down again to TX Tone Type: 5 beeps; Right to the TX tone,
  // which took 127.3: 3 begins no tone and beeps.
  edit({down, "7", "+", right, "127", down, down, "5", right, "3", enter});
  EXPECT_EQ(term.beeps() - beeps, 3);
  EXPECT_EQ(at(last(), 4, 33, 7), " CTCSS ");
  EXPECT_EQ(at(last(), 6, 68, 7), " 127.3 ");
  const ChannelRecord& r = programming_data.channels[1];
  EXPECT_EQ(r.rx_tone_type, tone_ctcss);
  EXPECT_EQ(trimmed_value_text(kind_ctcss_tone, r.rx_tone_index), "127.3");
  EXPECT_EQ(r.tx_tone_type, tone_ctcss);
  EXPECT_EQ(r.tx_tone_index, r.rx_tone_index);
}

TEST_F(ChannelEditor, RxDcsOverCtcssTxClearsTheTxTone) {
  ChannelRecord r = channel(450.0, 455.0);
  // The index keeps its default. Stepping RX from CTCSS to DCS would leave a mixed pair, so TX has
  // to give up its CTCSS.
  r.rx_tone_type = r.tx_tone_type = tone_ctcss;
  programming_data.channels[1] = r;
  edit({down, "+", esc});
  const platform::Screen& s = last();
  EXPECT_EQ(at(s, 4, 33, 12), " DCS INVERT ");
  EXPECT_EQ(at(s, 4, 51, 16), "DCS Code [+/-] :");
  EXPECT_EQ(at(s, 4, 68, 4), " 23 ");
  // The blanks after the name are part of the check: they show that the longer highlight or an
  // older value was not left behind.
  EXPECT_EQ(at(s, 6, 33, 18), " NO TONE          ");
  // Columns 51 to 75 cover the tone label and the value at column 68, both of which must be wiped
  // once TX has no tone.
  EXPECT_EQ(at(s, 6, 51, 25), std::string(25, ' '));
}

TEST_F(ChannelEditor, EmergencyIsOnlyReachedOnTheEmergencyChannel) {
  programming_data.channels[1] = channel(450.0, 450.0);
  programming_data.common.ani_transmit_timing = ani_timing_ptt_on;
  // Without a common ANI code OK would refuse the choice of ANI, and the script would not end the
  // editor.
  programming_data.common.ani_code = "123";
  // Three "+" on ANI/Emergency with the flag NO: ANI, OFF, ANI.
  edit(repeat(down, 9) + repeat("+", 3) + std::vector<std::string>{enter});
  EXPECT_EQ(programming_data.channels[1].ani_emergency, ani_emergency_ani);
  EXPECT_EQ(first_showing("Emergency Code"), nullptr);
}

TEST_F(ChannelEditor, EmergencyChannelFiveAndChannelA) {
  current_channel = 5;
  programming_data.channels[5] = channel(450.0, 450.0);
  programming_data.channels[5].priority_mark = 2;
  // Flag YES (the alert's OK), EMERGENCY, code 12A, Page Down.
  std::vector<std::string> keys = repeat(down, 7) + std::vector<std::string>{space, enter} + repeat(down, 2) +
                                  repeat("+", 2) + std::vector<std::string>{down, "12A", page_down};
  const int beeps = term.beeps();
  // The first Page Down, at the end of keys, stores channel 5 and shows 6. Of the seven more, six
  // reach channel 12 and the last wraps to 1.
  edit(keys + repeat(page_down, 7) + std::vector<std::string>{esc});

  EXPECT_EQ(programming_data.emergency_channel, 5);
  EXPECT_EQ(channel_count, 12);
  ChannelRecord five = channel(450.0, 450.0);
  five.priority_mark = 2;
  five.ani_emergency = ani_emergency_emergency;
  five.emergency_code = fixed_text("12A", emergency_code_length);
  EXPECT_EQ(programming_data.channels[5], five);
  // Channel A, number 13, repeats the emergency channel except for EMERGENCY and its code. The
  // priority mark of 2 is kept.
  ChannelRecord a = five;
  a.ani_emergency = ani_emergency_off;
  a.emergency_code = std::string(emergency_code_length, ' ');
  EXPECT_EQ(programming_data.channels[13], a);
  EXPECT_EQ(current_channel, 1) << "Page Down from 12 wraps to 1";

  const platform::Screen* alert = first_showing("By selecting this channel");
  ASSERT_NE(alert, nullptr);
  // Rows 9 to 15, columns 21 to 58, the lines from the left edge.
  auto line = [&](int r) {
    std::string t = alert->text(r, 21, 58);
    // On a blank row find_last_not_of() gives npos, and npos + 1 is 0, so the line becomes an
    // empty string.
    return t.substr(0, t.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(line(9), "  By selecting this channel as an");
  EXPECT_EQ(line(10), "  emergency channel, channel A will");
  EXPECT_EQ(line(11), "  automatically be a duplicate of");
  EXPECT_EQ(line(12), "  this channel");
  EXPECT_GT(term.beeps(), beeps);
  EXPECT_NE(first_showing("CHANNEL 6"), nullptr);
  EXPECT_NE(first_showing("CHANNEL 12"), nullptr);
  EXPECT_EQ(first_showing("CHANNEL A"), nullptr) << "channel A is not reachable";
}

TEST_F(ChannelEditor, FlagOnChannelAShowsNoAlert) {
  current_channel = 13;
  programming_data.channels[13] = channel(450.0, 450.0);
  // A single Enter follows Space, and it runs OK. Had an alert come up, that Enter would have
  // closed it and the editor would have run out of keys.
  edit(repeat(down, 7) + std::vector<std::string>{space, enter});
  EXPECT_EQ(programming_data.emergency_channel, 13);
  // Channel A duplicates nothing when it is the emergency channel itself, so it stays reachable
  // and the count stays 13.
  EXPECT_EQ(channel_count, 13);
  EXPECT_EQ(first_showing("By selecting"), nullptr);
  EXPECT_NE(first_showing("CHANNEL A"), nullptr);
}

TEST_F(ChannelEditor, MovingTheDesignationFromThreeToSeven) {
  programming_data.channels[3] = channel(460.0, 460.0);
  // ANI rather than EMERGENCY, to show that a channel losing the designation is set to OFF and its
  // code blanked in this case too.
  programming_data.channels[3].ani_emergency = ani_emergency_ani;
  programming_data.channels[3].emergency_code = fixed_text("55", emergency_code_length);
  programming_data.emergency_channel = 3;
  // The designation was written directly into the data, so the count has to be brought in line by
  // hand before the editor opens.
  update_channel_count();
  programming_data.channels[7] = channel(450.0, 450.0);
  current_channel = 7;
  // Space sets the flag, the first Enter closes the alert and the second runs OK.
  edit(repeat(down, 7) + std::vector<std::string>{space, enter, enter});
  EXPECT_EQ(programming_data.emergency_channel, 7);
  EXPECT_EQ(programming_data.channels[3].ani_emergency, ani_emergency_off);
  EXPECT_EQ(programming_data.channels[3].emergency_code, std::string(emergency_code_length, ' '));
  // The records are equal in full here, because channel 7 has neither EMERGENCY nor a code for the
  // duplicate to drop.
  EXPECT_EQ(programming_data.channels[13], programming_data.channels[7]);
  EXPECT_EQ(channel_count, 12);
}

TEST_F(ChannelEditor, FieldMovesAndTheFocus) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;  // before the closing Esc
    int row, col;                   // the label that ends highlighted
  };
  // Tab goes from a field to OK and then from button to button, so eight Tabs reach the last
  // button and the ninth returns to RX. The fields to the right are entered with Right; Up and
  // Down go back to the left column, to the row before or after the tone type.
  const Case cases[] = {
      {"Up from RX wraps to the Emergency Code", {up}, 13, 3},
      {"Down from the Emergency Code wraps to RX", {up, down}, 3, 3},
      {"Right to the RX tone", {down, right}, 4, 51},
      {"Down from the RX tone to TX Frequency", {down, right, down}, 5, 3},
      {"Up from the RX tone to RX Frequency", {down, right, up}, 3, 3},
      {"Up from the TX tone to TX Frequency", {down, down, down, right, up}, 5, 3},
      {"Down from the TX tone to the Time-out Timer", {down, down, down, right, down}, 7, 3},
      {"Left back to the TX Tone Type", {down, down, down, right, left}, 6, 3},
      {"Right elsewhere does nothing", {down, down, down, down, right}, 7, 3},
      {"Shift+Tab from OK to RX", {tab, keys::shift_tab}, 3, 3},
      {"Tab past the last button to RX", repeat(tab, 9), 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_defaults();
    ChannelRecord r = channel(450.0, 450.0);
    // CTCSS both ways brings up the two tone fields, and EMERGENCY on the emergency channel brings
    // up the Emergency Code, so that the moves have these fields to pass through.
    r.rx_tone_type = r.tx_tone_type = tone_ctcss;
    r.ani_emergency = ani_emergency_emergency;
    programming_data.channels[1] = r;
    programming_data.emergency_channel = 1;
    // Esc leaves without checking the entries. OK would refuse this channel, which has EMERGENCY
    // but no code.
    edit(c.keys + std::vector<std::string>{esc});
    const platform::Screen& s = last();
    EXPECT_TRUE(swapped(s, c.row, c.col)) << dump(s);
    // A move that fails to clear the old highlight makes the count 2. It covers the left labels in
    // rows 3 to 13 and the two tone labels on the right, a highlighted one adding 1.
    int highlighted_labels = 0;
    for (int row = 3; row <= 13; ++row) highlighted_labels += swapped(s, row, 3);
    highlighted_labels += swapped(s, 4, 51) + swapped(s, 6, 51);
    EXPECT_EQ(highlighted_labels, 1) << "one field is highlighted";
    EXPECT_TRUE(highlighted(s, 16, 6)) << "OK";
  }
}

TEST_F(ChannelEditor, ToggledValuesAreStored) {
  struct Case {
    const char* name;
    // It also makes the flag start at YES, so a single Space on it means NO and brings no alert.
    bool emergency;  // channel 1 is the emergency channel with EMERGENCY
    std::vector<std::string> keys;
    int16_t time_out, inhibit, low_power, ani;
    int16_t emergency_after;
  };
  const Case cases[] = {
      {"time-out, inhibit and low power",
       false,
       {down, down, down, down, space, down, space, down, down, down, space},
       on,
       on,
       on,
       ani_emergency_off,
       0},
      {"Space twice", false, {down, down, down, down, space, space}, off, off, off, ani_emergency_off, 0},
      {"the flag NO drops EMERGENCY", true, repeat(down, 7) + std::vector<std::string>{space}, off, off, off,
       ani_emergency_off, 0},
      {"Space on a chosen value does nothing", true, repeat(down, 9) + std::vector<std::string>{space, down, "1"},
       off, off, off, ani_emergency_emergency, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_defaults();
    programming_data.common.time_out_timer = on;
    programming_data.channels[1] = channel(450.0, 450.0);
    if (c.emergency) {
      programming_data.channels[1].ani_emergency = ani_emergency_emergency;
      programming_data.channels[1].emergency_code = fixed_text("9", emergency_code_length);
      programming_data.emergency_channel = 1;
    }
    edit(c.keys + std::vector<std::string>{enter});
    const ChannelRecord& r = programming_data.channels[1];
    EXPECT_EQ(r.tx_time_out_timer, c.time_out);
    EXPECT_EQ(r.tx_inhibit_timer, c.inhibit);
    EXPECT_EQ(r.tx_low_power, c.low_power);
    EXPECT_EQ(r.ani_emergency, c.ani);
    EXPECT_EQ(programming_data.emergency_channel, c.emergency_after);
    // In the last case "1" is typed at the start of the code field and goes in front of the stored
    // "9", giving "19". Once the flag is NO, the code is blank.
    EXPECT_EQ(trim_right_blanks(r.emergency_code), c.emergency_after != 0 ? "19" : "");
  }
}

TEST_F(ChannelEditor, MouseClicks) {
  // A click on the LockOut field and "+"; a click on Page Down; Tab (no
  // short-cut remembered) goes to OK, and Enter runs it.
  programming_data.channels[1] = channel(450.0, 450.0);
  term.click(screen_row(9), screen_col(36));
  term.key("+");
  // The click runs Page Down but is not remembered as the last button, so the Tab that follows
  // goes to OK. With the Page Down key, as in the next test, Tab would go to Page Down.
  term.click(screen_row(17), screen_col(40));
  edit({tab, enter});
  // Page Down stored this on its way to channel 2. The Enter at the end stores channel 2, which is
  // then current.
  EXPECT_EQ(programming_data.channels[1].lock_out, busy_lock_out);
  EXPECT_EQ(current_channel, 2);
}

TEST_F(ChannelEditor, EnterRepeatsTheLastButtonAndTabGoesToIt) {
  // Page Down (2), Enter (3), Tab to Page Down, Shift+Tab to Page Up, Enter (2).
  edit({page_down, enter, tab, keys::shift_tab, enter, esc});
  EXPECT_EQ(current_channel, 2);
  EXPECT_NE(first_showing("CHANNEL 3"), nullptr);
  const platform::Screen* third = first_showing("CHANNEL 3");
  ASSERT_NE(third, nullptr);
  // Channel 3 was reached with Enter, which repeated Page Down; the highlight had already moved
  // there from OK.
  EXPECT_TRUE(highlighted(*third, 17, 34)) << "Page Down";
  EXPECT_FALSE(highlighted(*third, 16, 6)) << "OK";
  EXPECT_TRUE(highlighted(last(), 17, 6)) << "Page Up ran last";
}

TEST_F(ChannelEditor, RefusedEntriesKeepTheEditorOpen) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    const char* message;  // a line of the alert
    // The place inside the frame, so the frame's corner lies one row up and one column to the
    // left.
    int row1, col1;       // its rectangle's top left
  };
  // Enter, or Page Down in the last case, tries to store and brings up the alert; the next Enter
  // closes it and Esc leaves. In the EMERGENCY cases an earlier Enter closes the alert of the
  // flag. Page Down is there to show that paging checks the entries as OK does.
  const Case cases[] = {
      {"ANI without a common ANI code", repeat(down, 9) + std::vector<std::string>{"+", enter, enter, esc},
       "Please enter the ANI code in the", 18, 14},
      {"EMERGENCY without a code",
       repeat(down, 7) + std::vector<std::string>{space, enter, down, down, "+", "+", enter, enter, esc},
       "Please enter the EMERGENCY code", 18, 14},
      {"a bad emergency code",
       repeat(down, 7) +
           std::vector<std::string>{space, enter, down, down, "+", "+", down, "1.2", enter, enter, esc},
       "Invalid Emergency Code", 19, 24},
      {"TX out of the band",
       {down, down, "3000000", page_down, enter, esc},
       "TX frequency is out of range [402-512] MHz",
       10,
       31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_defaults();
    programming_data.band = band_u;
    // No common ANI code is set with it, unlike in EmergencyIsOnlyReachedOnTheEmergencyChannel, so
    // the choice of ANI is refused.
    programming_data.common.ani_transmit_timing = ani_timing_ptt_on;
    programming_data.channels[1] = channel(450.0, 450.0);
    const ProgrammingData data = programming_data;
    edit(c.keys);
    // The comparison takes in the emergency channel too: a flag set to YES must not take effect
    // when the rest of the entry is refused.
    EXPECT_EQ(programming_data, data) << "nothing is stored";
    EXPECT_EQ(current_channel, 1);
    const platform::Screen* alert = first_showing(c.message);
    ASSERT_NE(alert, nullptr);
    // For a place of 18, 14 the corner is looked for at row 17, column 13.
    EXPECT_EQ(alert->text(c.row1 - 1, c.col1 - 1, c.col1 - 1), "┌");
  }
}

TEST_F(ChannelEditor, CopyFromTheEditor) {
  programming_data.channels[3] = channel(460.0, 465.0);
  programming_data.channels[3].lock_out = busy_lock_out;
  // End, from 3 to 1 (the shown channel): shown again with channel 3's data.
  edit({keys::end, "3", down, "1", enter, esc});
  // Esc stores nothing, so this record was written by the copy itself.
  EXPECT_EQ(programming_data.channels[1], programming_data.channels[3]);
  // Copying onto the shown channel has to load it again. Otherwise the editor would still show its
  // old working copy, and a later OK would write that over the copied data.
  EXPECT_EQ(at(last(), 3, 34, 8), "460.0000");
  EXPECT_EQ(at(last(), 9, 33, 15), " BUSY LOCK OUT ");
  EXPECT_TRUE(swapped(last(), 3, 3)) << "field 1 is current";
}

TEST_F(ChannelEditor, CopyRefusesAnInvalidWorkingCopy) {
  // RX 600, End, from 1 to 2: the range message, and RX is current again.
  // RX 450 then, and Page Down stores it.
  edit({"6000000", keys::end, "1", down, "2", enter, enter, "4500000", page_down, esc});
  EXPECT_EQ(programming_data.channels[2], ChannelRecord{});
  // The digits after the alert are typed without moving first. That they end up in the RX
  // frequency shows that the editor went back to the field at fault.
  EXPECT_DOUBLE_EQ(programming_data.channels[1].rx_frequency, 450.0);
  EXPECT_NE(first_showing("RX frequency is out of range [402-512] MHz"), nullptr);
}

TEST_F(ChannelEditor, GoToAChannel) {
  programming_data.channels[7] = channel(470.0, 470.0);
  edit({keys::home, "7", enter, esc});
  // The closing Esc drops the working copy but does not return to the channel the editor was
  // opened on.
  EXPECT_EQ(current_channel, 7);
  EXPECT_NE(first_showing("470.0000"), nullptr);
}

TEST_F(ChannelEditor, CancelledGoToKeepsTheWorkingCopy) {
  // RX 450, Home and Esc in the dialog, then Page Down stores what was typed.
  edit({"4500000", keys::home, esc, page_down, esc});
  // Page Down from channel 1 gives 2, so the cancelled dialog did not move the channel.
  EXPECT_EQ(current_channel, 2);
  EXPECT_DOUBLE_EQ(programming_data.channels[1].rx_frequency, 450.0);
}

TEST_F(ChannelEditor, EscStoresNothingButPagedChannelsStay) {
  edit({"4500000", page_down, "4600000", esc});
  EXPECT_DOUBLE_EQ(programming_data.channels[1].rx_frequency, 450.0);
  // The 460.0000 was typed on channel 2 and existed in the working copy alone, which Esc drops;
  // channel 1 had been stored when Page Down left it.
  EXPECT_TRUE(is_empty_channel(programming_data.channels[2]));
  EXPECT_EQ(current_channel, 2);
}

TEST_F(ChannelEditor, HelpAndClear) {
  programming_data.channels[1] = channel(450.0, 450.0);
  // Tab to Help, Enter, close the help; Tab to Clear, Enter, OK.
  edit({tab, tab, tab, enter, enter, tab, enter, enter, esc});
  EXPECT_NE(first_showing("HELP FILE"), nullptr);
  EXPECT_NE(first_showing("Do you really want to erase data of CHANNEL 1 ?"), nullptr);
  // Clear acts on the stored channel at once, and the Esc that follows does not bring the old data
  // back.
  EXPECT_TRUE(is_empty_channel(programming_data.channels[1]));
  EXPECT_EQ(at(last(), 3, 34, 8), "000.0000");
}

}  // namespace
}  // namespace qm590
