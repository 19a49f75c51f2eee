#pragma once
// The channel data editor: one channel at a time in a modal window, stored
// back when the operator leaves it with OK, Page Up, Page Down or Home.

#include <cstdint>

namespace qm590 {

// Edits the channels from current_channel on, until Esc, Cancel or a stored OK.
// The first channel shown opens on first_field (a ChannelField number) when
// it has that field, else on the RX frequency.
void edit_channels(int first_field = 0);

// Where the data check refused a value: the channel editor on that channel's
// field (channel 1..13), or the common data dialog (channel 0).
void edit_refused_data(int16_t channel, int field);

}  // namespace qm590
