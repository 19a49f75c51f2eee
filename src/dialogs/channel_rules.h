#pragma once
// The channel rules of model/ on the screen: the alert of a refused channel
// field, and the question and wait box of clearing channels.

#include <cstdint>
#include <string>

namespace qm590 {

// 0 when the channel editor's field passes, else non-zero after its message
// has been shown and closed. The arguments are channel_field_refusal's.
int check_channel_field(int field, int16_t rx_tone_type, int16_t tx_tone_type, int16_t tx_time_out_timer,
                        int16_t tx_inhibit_timer, int16_t lock_out, int16_t ani_emergency,
                        const std::string& text);

// Empties all channels (modes 1 and 3) or the channel current_channel (mode
// 2); modes 1 and 2 ask first, and emptying all after the question shows the
// wait box. Answers 1 when channels were cleared, 0 when the operator
// declined. The band and the common data never change.
int16_t clear_channels(int16_t mode);

}  // namespace qm590
