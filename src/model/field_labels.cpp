/*
 * Finds where an editor dialog draws a field's name and what the name is. Most labels come from a
 * fixed table searched by dialog and field number. The channel editor's two tone fields are
 * answered apart, because their wording follows the tone type passed in. No state is kept.
 */
#include "model/field_labels.h"

#include "model/programming_data.h"

namespace qm590 {
namespace {

struct LabelEntry {
  // The four numbers are filled by position, so a swapped row and column would still compile.
  int dialog, field, row, col;
  const char* text;
};

constexpr LabelEntry labels[] = {
    {dialog_common_data, 1, 2, 3, "Battery Save Timer"},
    {dialog_common_data, 2, 3, 3, "Time-out Timer"},
    {dialog_common_data, 3, 4, 3, "CTCSS Reverse Burst"},
    {dialog_common_data, 4, 5, 3, "ANI/EMERGENCY"},
    {dialog_common_data, 10, 2, 41, "EDIT"},
    {dialog_common_data, 11, 3, 41, "EDIT"},
    {dialog_common_data, 12, 5, 33, "EDIT"},
    {dialog_battery_save, 1, 2, 3, "ON Time"},
    {dialog_battery_save, 2, 3, 3, "OFF Time"},
    {dialog_battery_save, 3, 4, 3, "RESUME Time"},
    {dialog_time_out_timer, 1, 2, 3, "TX Time-out Time"},
    {dialog_time_out_timer, 2, 3, 3, "TX Inhibit  Time"},
    {dialog_ani_emergency, 1, 2, 3, "First Delay"},
    {dialog_ani_emergency, 2, 4, 8, "Tone On"},
    {dialog_ani_emergency, 3, 5, 8, "Tone Off"},
    {dialog_ani_emergency, 4, 6, 3, "ANI Transmit Timing"},
    {dialog_ani_emergency, 5, 7, 3, "ANI code"},
    {dialog_channel_data, 1, 3, 3, "RX Frequency"},
    {dialog_channel_data, 2, 4, 3, "RX Tone Type"},
    {dialog_channel_data, 3, 5, 3, "TX Frequency"},
    {dialog_channel_data, 4, 6, 3, "TX Tone Type"},
    {dialog_channel_data, 5, 7, 3, "TX Time-out Timer"},
    {dialog_channel_data, 6, 8, 3, "TX Inhibit Timer"},
    {dialog_channel_data, 7, 9, 3, "LockOut"},
    {dialog_channel_data, 8, 10, 3, "Emergency Channel"},
    {dialog_channel_data, 9, 11, 3, "TX Low Power"},
    {dialog_channel_data, 10, 12, 3, "ANI/Emergency"},
    {dialog_channel_data, 11, 13, 3, "Emergency Code"},
};

// The tone fields of the channel editor, beside the tone types.
FieldLabel tone_label(int field, int tone_type) {
  // Any field but 14 is taken as 15. The rows match those of the tone types in the table: 4 for
  // RX, 6 for TX.
  const int row = field == 14 ? 4 : 6;
  if (tone_type == tone_ctcss) return {row, 51, field == 14 ? "RX Tone" : "TX Tone"};
  // Both fields share this text, so only the row tells RX from TX.
  if (tone_type == tone_dcs_invert || tone_type == tone_dcs_noninvert) return {row, 51, "DCS Code"};
  return {};
}

}  // namespace

FieldLabel field_label(int dialog, int field, int tone_type) {
  // These two fields have no table entry, so the search below would give them an empty label.
  if (dialog == dialog_channel_data && (field == 14 || field == 15)) {
    return tone_label(field, tone_type);
  }
  for (const auto& l : labels) {
    if (l.dialog == dialog && l.field == field) return {l.row, l.col, l.text};
  }
  return {};
}

}  // namespace qm590
