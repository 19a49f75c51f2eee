#pragma once
// The two small dialogs of the channel editor: copy one channel onto another,
// and go to a channel.

#include <cstdint>
#include <string>

#include "model/programming_data.h"

namespace qm590 {

// The channel editor's unsaved copy of the shown channel (current_channel):
// the frequencies as typed, the option values, and the emergency flag.
struct ChannelWorkingCopy {
  std::string rx_text = "000.0000";
  std::string tx_text = "000.0000";
  int16_t rx_tone_type = tone_none;
  int16_t rx_tone_index = 1;
  int16_t tx_tone_type = tone_none;
  int16_t tx_tone_index = 1;
  int16_t tx_time_out_timer = off;
  int16_t tx_inhibit_timer = off;
  int16_t lock_out = lock_out_off;
  int16_t priority_mark = 1;
  int16_t tx_low_power = off;
  int16_t ani_emergency = ani_emergency_off;
  std::string tag_text = " ";        // trimmed on the right; a blank when empty
  std::string emergency_code = " ";  // the same
  int16_t emergency_flag = off;      // 2 (YES) when the channel is the emergency channel
};

// The record a working copy stores: the frequencies its texts begin with and
// every other field as it stands (texts blank-padded to their lengths).
ChannelRecord record_from_working_copy(const ChannelWorkingCopy& working);

// The highest channel number the dialogs accept: 12 while channel A copies an
// emergency channel, or will once the shown channel is stored with the flag
// YES; otherwise 13.
int highest_channel(int16_t emergency_flag);

// Results of copy_channel_dialog.
inline constexpr int copy_left_shown_channel = 0;
inline constexpr int copy_overwrote_shown_channel = 1;
inline constexpr int copy_working_copy_refused = 2;

// Copies a channel onto another. When the source is the shown channel the
// working copy is checked and copied; on a refusal failing_field names the
// channel editor's field that failed.
int copy_channel_dialog(const ChannelWorkingCopy& working, int& failing_field);

// 1 when the operator chose a channel (current_channel is then that channel),
// 0 when cancelled.
int go_to_channel_dialog(int16_t emergency_flag);

}  // namespace qm590
