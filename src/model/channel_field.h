#pragma once
// The fields of the channel editor, by the number the editor opens each one
// under: the rules name the field they refuse by it, the editor lays out and
// walks its fields by it, and a CSV column is told by the field it sets.
// 12 and 13 are no field of the editor; 14 and 15 are reached from 2 and 4.

namespace qm590 {

enum class ChannelField : int {
  rx_frequency = 1,
  rx_tone_type = 2,
  tx_frequency = 3,
  tx_tone_type = 4,
  time_out = 5,
  inhibit = 6,
  lock_out = 7,
  emergency_flag = 8,
  low_power = 9,
  ani_emergency = 10,
  emergency_code = 11,
  rx_tone = 14,  // the RX CTCSS tone or DCS code, beside the RX tone type
  tx_tone = 15,  // the same for TX
};

// The number the toolkit knows the field by.
constexpr int field_number(ChannelField field) { return static_cast<int>(field); }

}  // namespace qm590
