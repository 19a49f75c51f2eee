/*
 * Drives the buttons, fields and event wait of the toolkit on a scripted terminal, and compares
 * screen cells, field texts, event codes and beeps. Controls are placed by row and column of the
 * window's interior: row 2, column 3 in the fixture's window is screen row 5 + 2 - 1 = 6 and
 * column 11 + 3 - 1 = 13. Input is queued on term before ui_wait_event is called, which deals with
 * keys that have no event itself and returns at the first input that has one. The table tests call
 * SetUp again for each case.
 */
#include "toolkit/general.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "support/headless_fixture.h"
#include "toolkit/window.h"

namespace qm590 {
namespace {

using platform::Cell;

// A dialog window with its interior at rows 5..10, columns 11..50.
class Controls : public testing::HeadlessTest {
 protected:
  void SetUp() override { ui_open_dialog_window(1, 5, 11, 10, 50); }
};

TEST_F(Controls, PushButtonInItsThreeStates) {
  ui_open_button(1, button_normal, "OK", 2, 3, 0, 0, button_push);
  EXPECT_EQ(row(6, 13, 18), "< OK >");
  EXPECT_EQ(cell(6, 13), (Cell{'<', 0, 7}));

  ui_set_button_state(1, button_highlighted);
  EXPECT_EQ(ui_button_state(1), button_highlighted);
  EXPECT_EQ(row(6, 13, 18), "< OK >");
  // The highlight shows in the brackets alone: they turn to colour 15, and the label stays 0 on 7.
  EXPECT_EQ(cell(6, 13), (Cell{'<', 15, 7}));
  EXPECT_EQ(cell(6, 15), (Cell{'O', 0, 7}));
  EXPECT_EQ(cell(6, 18), (Cell{'>', 15, 7}));

  ui_set_button_state(1, button_pressed);
  EXPECT_EQ(row(6, 13, 18), "< OK >");
  EXPECT_EQ(cell(6, 13), (Cell{'<', 7, 0}));
  EXPECT_EQ(cell(6, 18), (Cell{'>', 7, 0}));
}

TEST_F(Controls, CheckBoxAndOptionButton) {
  // For check boxes and option buttons the state is the mark: 1 draws an empty one, 2 a filled
  // one.
  ui_open_button(1, 1, "Low", 1, 1, 0, 0, button_check_box);
  ui_open_button(2, 2, "High", 2, 1, 0, 0, button_check_box);
  ui_open_button(3, 1, "U", 3, 1, 0, 0, button_option);
  ui_open_button(4, 2, "V", 4, 1, 0, 0, button_option);
  EXPECT_EQ(row(5, 11, 18), "[ ] Low ");
  EXPECT_EQ(row(6, 11, 18), "[X] High");
  EXPECT_EQ(row(7, 11, 15), "( ) U");
  EXPECT_EQ(row(8, 11, 15), "(♦) V");
}

TEST_F(Controls, ControlsBelongToTheirWindow) {
  ui_open_button(1, button_highlighted, "OK", 6, 2, 0, 0, button_push);
  ui_open_field(1, "ABC", 1, 2, 0, 0, 5, 5);
  // A box over the dialog may use the same handles.
  ui_open_dialog_window(2, 14, 11, 16, 50);
  ui_open_button(1, button_normal, "Cancel", 1, 2, 0, 0, button_push);
  ui_open_field(1, "XYZ", 2, 2, 0, 0, 5, 5);
  // The handles now lead to the controls of window 2; those of window 1 are kept and answer again
  // once window 2 is closed.
  EXPECT_EQ(ui_button_state(1), button_normal);
  EXPECT_EQ(ui_field_text(1), "XYZ  ");
  ui_close_window(2);
  EXPECT_EQ(ui_button_state(1), button_highlighted);
  EXPECT_EQ(ui_field_text(1), "ABC  ");

  ui_close_window(1);
  ui_open_dialog_window(1, 5, 11, 10, 50);
  // Closing the window dropped its controls, so the same window handle opened again starts with
  // none: state 0 and empty text.
  EXPECT_EQ(ui_button_state(1), 0);
  EXPECT_EQ(ui_field_text(1), "");
}

TEST_F(Controls, ASizableWindowTakesNoControls) {
  ui_open_window(2, 14, 11, 16, 50, 0, 7, 0, 7, 15, false, false, true, true, 1, "");
  platform::Screen before = platform::screen();
  ui_open_button(1, button_normal, "OK", 1, 2, 0, 0, button_push);
  ui_open_field(1, "ABC", 2, 2, 0, 0, 5, 5);
  EXPECT_EQ(ui_button_state(1), 0);
  EXPECT_EQ(ui_field_text(1), "");
  EXPECT_EQ(screen_difference(before), "");
}

TEST_F(Controls, FieldTextPaddingAndClosing) {
  ui_open_field(1, "TOOLONGTEXT", 1, 2, 0, 0, 4, 6);
  EXPECT_EQ(ui_field_text(1), "TOOLON");
  EXPECT_EQ(row(5, 12, 17), "TOOL  ");  // the visible length is drawn
  // The length of 5 is passed explicitly, as a string made from the literal alone would end at the
  // zero byte before the field saw it; the field's text ends there as well, without padding.
  ui_open_field(2, std::string("AB\0CD", 5), 2, 2, 0, 0, 5, 5);
  EXPECT_EQ(ui_field_text(2), "AB");
  ui_open_field(3, "X", 3, 2, 15, 1, 3, 3);
  EXPECT_EQ(cell(7, 12), (Cell{'X', 15, 1}));
  ui_open_field(1, "NEW", 1, 2, 0, 0, 4, 6);  // the same handle replaces the field
  EXPECT_EQ(ui_field_text(1), "NEW   ");
  ui_close_field(2);
  EXPECT_EQ(ui_field_text(2), "");
  EXPECT_EQ(ui_field_text(1), "NEW   ");
  // Handle 0 closes the fields that are left, here 1 and 3.
  ui_close_field(0);
  EXPECT_EQ(ui_field_text(1), "");
  EXPECT_EQ(ui_field_text(3), "");
}

// Every key and click, in button mode and in edit mode with a type 4 and a
// type 6 field. 0 means the input has no code there: the Enter that follows
// ends the wait instead.
TEST_F(Controls, EventCodes) {
  struct Input {
    const char* name;
    std::string key;  // empty: a click at row, col
    int row = 0, col = 0;
  };
  // The clicks probe the edges: column 17 is the last cell of the button and column 16 that of the
  // field, while the frame runs through row 4 and column 51, so column 52 is the first outside.
  struct Case {
    Input in;
    // Left, Right, + and - are 0 for type 4 because the field deals with them itself: the first
    // two move the cursor, and the signs are refused with a beep. Type 6 lets nothing be typed and
    // passes them on as 12, 13, 21 and 22.
    int button_mode, type4, type6;
    int type10 = -1;  // -1: as type 6, so every key keeps its meaning there
  };
  // Button 1 at interior row 4, column 2 (screen 8, 12..17); field 1 at
  // row 1, columns 2..6 (screen 5, 12..16).
  const Case cases[] = {
      {{"Enter", keys::enter}, 6, 6, 6},
      {{"Tab", keys::tab}, 7, 7, 7},
      {{"Shift+Tab", keys::shift_tab}, 8, 8, 8},
      {{"Esc", keys::esc}, 9, 9, 9},
      {{"Up", keys::up}, 10, 10, 10},
      {{"Down", keys::down}, 11, 11, 11},
      {{"Left", keys::left}, 12, 0, 12},
      {{"Right", keys::right}, 13, 0, 13},
      {{"Space", keys::space}, 14, 14, 14},
      {{"Home", keys::home}, 16, 16, 16},
      {{"End", keys::end}, 17, 17, 17},
      {{"Page Up", keys::page_up}, 18, 18, 18},
      {{"Page Down", keys::page_down}, 19, 19, 19},
      {{"+", "+"}, 21, 0, 21},
      {{"-", "-"}, 22, 0, 22},
      {{"a letter", "Q"}, 0, 0, 0},
      {{"a digit", "7"}, 0, 0, 0, 23},
      {{"the point", "."}, 0, 0, 0, 23},
      {{"F4", keys::f(4)}, 0, 0, 0},
      {{"click on the button", "", 8, 17}, 1, 1, 1},
      {{"click on the field", "", 5, 16}, 2, 2, 2},
      {{"click in the interior", "", 9, 30}, 0, 0, 0},
      {{"click on the frame", "", 4, 30}, 0, 0, 0},
      {{"click beyond the frame", "", 8, 52}, 3, 3, 3},
      {{"click on the menu bar", "", 1, 3}, 3, 3, 3},
  };
  for (const auto& c : cases) {
    for (int mode : {0, 4, 6, 10}) {
      SetUp();
      ui_open_button(1, button_highlighted, "OK", 4, 2, 0, 0, button_push);
      ui_open_field(1, "", 1, 2, 0, 0, 5, 5);
      if (c.in.key.empty()) term.click(c.in.row, c.in.col);
      else term.key(c.in.key);
      // Mode 0 waits on the button, the others on the field by its type; type 10 borrows the type
      // 6 code unless the case has its own, as for a digit, where 23 replaces 0.
      int expected = mode == 0 ? c.button_mode : mode == 4 ? c.type4 : c.type6;
      if (mode == 10 && c.type10 >= 0) expected = c.type10;
      // An input without a code leaves the wait running, so an Enter is queued behind it to bring
      // it to an end.
      if (expected == 0) term.key(keys::enter);
      int code = ui_wait_event(1, mode == 0 ? 0 : 1, mode, 0);
      EXPECT_EQ(code, expected == 0 ? event_enter : expected) << c.in.name << ", type " << mode;
      // A click counts on the press; its release is still waiting.
      EXPECT_EQ(term.pending(), c.in.key.empty() && expected != 0 ? 1u : 0u) << c.in.name << ", type " << mode;
      EXPECT_EQ(ui_event_info(0), code) << "read twice";
      // Information 1 holds the handle of the clicked button and 2 that of the clicked field;
      // after other events they are 0.
      EXPECT_EQ(ui_event_info(1), code == event_button_click ? 1 : 0) << c.in.name;
      EXPECT_EQ(ui_event_info(2), code == event_field_click ? 1 : 0) << c.in.name;
      // Types 6 and 10 take no characters into the text, and in type 4 Space is an event and not a
      // typed blank, so the field still holds its five blanks.
      if (mode == 6 || mode == 10 || (mode == 4 && c.in.key == " ")) {
        EXPECT_EQ(ui_field_text(1), "     ") << c.in.name;
      }
    }
  }
  EXPECT_FALSE(term.starved());
}

TEST_F(Controls, TheReleaseOfAClickIsNotASecondClick) {
  ui_open_button(1, button_highlighted, "OK", 4, 2, 0, 0, button_push);
  term.click(8, 13);
  term.key(keys::tab);
  // The first wait returns on the press at column 13; the second has to pass over the release
  // before it reaches Tab.
  EXPECT_EQ(ui_wait_event(1, 0, 0, 0), event_button_click);
  EXPECT_EQ(ui_wait_event(1, 0, 0, 0), event_tab);
  EXPECT_FALSE(term.starved());
}

TEST_F(Controls, Typing) {
  struct Case {
    const char* fault;
    // decimal_position counts from 1, so 4 puts the point at index 3 of ___.____, and 0 goes with
    // the types that have no point.
    int type, decimal_position, maximum;
    std::string text;
    std::vector<std::string> keys;
    std::string result;
    int beeps;
    int cursor;  // from 0, where the cursor stands at the end
  };
  const std::string L = keys::left, R = keys::right, BS = keys::backspace, DEL = keys::del;
  // In the case that goes back across the point, three Rights take the cursor from 0 over 1 and 2
  // to 4, past the point at 3. The first Backspace then clears index 2 and the second index 1,
  // which gives 4__.0125 with the cursor at 1. Type 3 leaves _ so that the other digits keep their
  // places, whereas types 1 and 4 close the gap.
  const Case cases[] = {
      // Type 1: digits, overwriting.
      {"overwrites and moves right", 1, 0, 2, "12", {"3"}, "32", 0, 1},
      {"the last place beeps before overwriting a digit", 1, 0, 2, "12", {R, "3"}, "13", 1, 1},
      {"the last place takes a blank quietly", 1, 0, 3, "12", {R, R, "7"}, "127", 0, 2},
      {"refuses letters", 1, 0, 2, "12", {"a", "+"}, "12", 2, 0},
      {"Left and Right beep at the ends", 1, 0, 2, "12", {L, R, R}, "12", 2, 1},
      {"Backspace at the start beeps", 1, 0, 3, "123", {BS}, "123", 1, 0},
      {"Backspace closes the gap", 1, 0, 3, "123", {R, BS}, "23 ", 0, 0},
      {"Delete closes the gap in place", 1, 0, 3, "123", {R, DEL}, "13 ", 0, 1},
      // Type 3: digits around a fixed point.
      {"the cursor jumps the point", 3, 4, 8, "", {"4", "5", "0", "0", "1", "2", "5"}, "450.0125", 0, 7},
      {"an empty field shows the point", 3, 4, 8, "", {}, "___.____", 0, 0},
      {"the point key just before the point", 3, 4, 8, "", {"4", "5", ".", "6"}, "45_.6___", 0, 5},
      {"the point key elsewhere beeps", 3, 4, 8, "", {"4", "."}, "4__.____", 1, 1},
      {"the last place beeps on a digit", 3, 4, 8, "450.0125", {R, R, R, R, R, R, "9", R}, "450.0129", 2, 7},
      {"Backspace across the point leaves _", 3, 4, 8, "450.0125", {R, R, R, BS, BS}, "4__.0125", 0, 1},
      {"Delete leaves _", 3, 4, 8, "450.0125", {DEL}, "_50.0125", 0, 0},
      {"emptied, all _ with the point", 3, 4, 8, "4", {DEL}, "___.____", 0, 0},
      {"Left skips the point", 3, 4, 8, "450.0125", {R, R, R, L, "7"}, "457.0125", 0, 4},
      // Type 4: code characters, inserted.
      {"inserts in capitals", 4, 0, 5, "AB", {"c"}, "CAB  ", 0, 1},
      {"a full field drops its last character", 4, 0, 5, "ABCDE", {"x"}, "XABCD", 1, 1},
      {"specials and the point", 4, 0, 6, "", {"#", "*", ".", "~", "9"}, "#*.~9 ", 0, 5},
      {"+ and - are refused", 4, 0, 5, "AB", {"+", "-", ","}, "AB   ", 3, 0},
      {"Left moves the cursor", 4, 0, 5, "AB", {R, R, L, "Z"}, "AZB  ", 0, 2},
      {"Backspace closes the gap", 4, 0, 5, "ABC", {R, BS}, "BC   ", 0, 0},
      {"Delete closes the gap", 4, 0, 5, "ABC", {R, DEL}, "AC   ", 0, 1},
      // Type 6: nothing is typed.
      {"type 6 refuses characters", 6, 0, 4, "ON", {"5", "x"}, "ON  ", 2, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    ui_open_field(1, c.text, 2, 3, 0, 0, c.maximum, c.maximum);
    // Beeps add up over the cases, so each one is measured against the count at its start.
    int beeps = term.beeps();
    for (const auto& k : c.keys) term.key(k);
    term.key(keys::enter);
    EXPECT_EQ(ui_wait_event(0, 1, c.type, c.decimal_position), event_enter) << c.fault;
    EXPECT_EQ(ui_field_text(1), c.result) << c.fault;
    EXPECT_EQ(term.beeps() - beeps, c.beeps) << c.fault;
    // The cursor shown while Enter was awaited: field at screen column 13.
    EXPECT_EQ(term.cursor_row(), 6) << c.fault;
    EXPECT_EQ(term.cursor_col(), 13 + c.cursor) << c.fault;
    // Visible and maximum length are equal here, so the whole text is drawn from column 13 on;
    // with a maximum of 8 that is 13..20.
    EXPECT_EQ(row(6, 13, 12 + c.maximum), c.result) << c.fault;
  }
  EXPECT_FALSE(term.starved());
}

// What a type 10 field has been typed so far, key by key on the program's
// clock: a pause of 1.5 s, any other key or click and another field start it
// afresh; a refused key is forgotten.
TEST_F(Controls, TypedValueInAListedField) {
  struct Step {
    std::string key;    // empty: a click on field 1
    std::string typed;  // ui_typed_text after the event (and the refusal)
    int code = event_typed;
    int pause_ms = 0;  // before the key
    int field = 1;
    bool refuse = false;  // the dialog's list holds nothing that begins so
  };
  struct Case {
    const char* fault;
    std::vector<Step> steps;
    int beeps;
  };
  const Case cases[] = {
      {"keys add up", {{"7", "7"}, {"5", "75"}, {"4", "754"}}, 0},
      {"the point is typed", {{"1", "1"}, {".", "1."}, {"5", "1.5"}}, 0},
      {"a pause of 1.5 s starts afresh", {{"1", "1"}, {"2", "2", event_typed, 1500}}, 0},
      {"a shorter pause does not", {{"1", "1"}, {"2", "12", event_typed, 1499}}, 0},
      {"a refused key is forgotten, the rest stays",
       {{"7", "7"}, {"9", "7", event_typed, 0, 1, true}, {"5", "75"}},
       1},
      {"a refused first key leaves nothing", {{"9", "", event_typed, 0, 1, true}, {"2", "2"}}, 1},
      {"+ starts afresh", {{"1", "1"}, {"+", "", event_plus}, {"2", "2"}}, 0},
      {"- starts afresh", {{"1", "1"}, {"-", "", event_minus}, {"2", "2"}}, 0},
      {"Space starts afresh", {{"1", "1"}, {" ", "", event_space}, {"2", "2"}}, 0},
      {"Down starts afresh", {{"1", "1"}, {keys::down, "", event_down}, {"2", "2"}}, 0},
      {"a key without an event beeps and starts afresh", {{"1", "1"}, {"Q", "", event_enter}, {"2", "2"}}, 1},
      {"a click starts afresh", {{"1", "1"}, {"", "", event_field_click}, {"2", "2"}}, 0},
      {"another field starts afresh", {{"1", "1"}, {"2", "2", event_typed, 0, 2}}, 0},
  };
  // The pauses run on this clock and not in real time, so 1499 ms and 1500 ms can be told apart
  // exactly.
  platform::ManualClock clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    ui_init();  // forgets what the case before typed
    SetUp();
    ui_open_field(1, " ", 1, 2, 0, 0, 3, 3);
    ui_open_field(2, " ", 2, 2, 0, 0, 3, 3);
    const int beeps = term.beeps();
    for (const Step& step : c.steps) {
      if (step.pause_ms > 0) term.pause(std::chrono::milliseconds(step.pause_ms));
      if (step.key.empty()) term.click(5, 12);
      else term.key(step.key);
      // Q beeps and ends nothing, so the wait goes on to this Enter, and the step expects
      // event_enter.
      if (step.code == event_enter) term.key(keys::enter);  // the key itself has no event
      EXPECT_EQ(ui_wait_event(0, step.field, field_listed, 0), step.code) << "key " << step.key;
      // In the case with 7, 9 and 5, the 9 first makes 79, which the refusal cuts back to 7 with
      // one beep, and the 5 then makes 75.
      if (step.refuse) ui_refuse_typed();
      EXPECT_EQ(ui_typed_text(), step.typed) << "key " << step.key;
    }
    EXPECT_EQ(term.beeps() - beeps, c.beeps);
    EXPECT_EQ(ui_field_text(1), "   ") << "nothing is typed into the field's text";
  }
  EXPECT_FALSE(term.starved());
}

TEST_F(Controls, ALongFieldScrollsUnderItsVisiblePart) {
  // Three of six places are visible: five letters move the cursor to index 5, and the text scrolls
  // so that it stays on column 13.
  ui_open_field(1, "", 1, 1, 0, 0, 3, 6);
  term.type("ABCDE");
  term.key(keys::enter);
  ui_wait_event(0, 1, field_code, 0);
  EXPECT_EQ(ui_field_text(1), "ABCDE ");
  EXPECT_EQ(term.cursor_col(), 13);   // the last visible place
  EXPECT_EQ(row(5, 11, 14), "ABC ");  // drawn from its start again afterwards
}

TEST_F(Controls, InkeyNeverWaits) {
  // With no input queued the call returns an empty string at once.
  EXPECT_EQ(ui_inkey(), "");
  term.key("x");
  EXPECT_EQ(ui_inkey(), "x");
  EXPECT_FALSE(term.starved());
  ui_beep();
  EXPECT_EQ(term.beeps(), 1);
}

}  // namespace
}  // namespace qm590
