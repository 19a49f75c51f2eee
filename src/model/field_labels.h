#pragma once
// The names of the editors' fields, as their dialogs label them: the editors
// draw them, and every list of the data (a comparison) names a value by them.

#include <string>

namespace qm590 {

// The dialogs that own field labels.
inline constexpr int dialog_common_data = 2;
inline constexpr int dialog_battery_save = 3;
inline constexpr int dialog_time_out_timer = 4;
inline constexpr int dialog_ani_emergency = 5;
inline constexpr int dialog_channel_data = 6;

struct FieldLabel {
  int row = 0, col = 0;
  std::string text;  // empty: the field has no label
};
// The label name of a dialog's field. Channel fields 14 and 15 depend on the
// channel's tone type (RX for 14, TX for 15): "RX Tone"/"TX Tone" for CTCSS,
// "DCS Code" for either DCS type, no label without a tone.
FieldLabel field_label(int dialog, int field, int tone_type = 0);

}  // namespace qm590
