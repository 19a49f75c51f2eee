#pragma once
// How every editor dialog shows its option values and field labels, and steps
// a value through its range with wrap-around.

#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "model/field_labels.h"
#include "model/value_text.h"
#include "toolkit/general.h"

namespace qm590 {

// Drawing modes of draw_value_text and show_field_label.
inline constexpr int draw_normal = 1;
inline constexpr int draw_highlighted = 2;

// Blanks the value area (width + 3 cells) at row, col of the current window
// and draws the kind's text (value_text) there, in swapped colours in mode 2.
void draw_value_text(int mode, int kind, int row, int col, int width, int value, double real);

// Prints the label name over the start of the label the dialog drew.
void show_field_label(int mode, int dialog, int field, int tone_type = 0);

// "+" and Down add the step, every other event subtracts it; a value that
// leaves minimum..maximum wraps to the other end. Also moves the current field
// of a dialog with Up and Down (1 .. field count, step 1).
template <typename T>
void step_value(int event, T& value, std::type_identity_t<T> minimum, std::type_identity_t<T> maximum,
                std::type_identity_t<T> step) {
  static_assert(std::is_arithmetic_v<T>);
  // Wide enough that a 16-bit value from a data file cannot overflow on its
  // way past the range.
  using Wide = std::common_type_t<T, long>;
  const Wide stepped = event == event_plus || event == event_down ? Wide{value} + Wide{step}
                                                                  : Wide{value} - Wide{step};
  if (stepped > Wide{maximum}) {
    value = minimum;
  } else if (stepped < Wide{minimum}) {
    value = maximum;
  } else {
    value = static_cast<T>(stepped);
  }
}

// What typing chooses from in a stepped field: each entry of the field's list,
// in the order that "+" steps through it, with the texts it may be typed as.
using TypedList = std::vector<std::vector<std::string>>;

// The tones of a tone type: CTCSS "67.0" .. "254.1"; DCS "23" .. "754", each
// also with its leading zeros ("023"). Entry n is the tone index n.
TypedList tone_typed_list(int16_t tone_type);
// An integer range as it is stepped: entry n is minimum + (n - 1) * step.
TypedList grid_typed_list(int minimum, int maximum, int step);
// Minutes as the TIME-OUT TIMER window shows them (".5", "1", "1.5"; below
// one minute also "0.5"): entry n is minimum + (n - 1) * step.
TypedList minutes_typed_list(double minimum, double maximum, double step);
// Entry n is values[n - 1].
TypedList values_typed_list(std::span<const int16_t> values);

// The first entry (from 1) with a text that begins with typed; 0 when none.
int typed_entry(const TypedList& list, const std::string& typed);
// The entry that the text typed so far chooses (ui_typed_text); 0 when the
// list holds none, after the refusal (a beep; the last key is forgotten).
int choose_typed(const TypedList& list);

}  // namespace qm590
