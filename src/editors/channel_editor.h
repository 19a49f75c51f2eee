#pragma once
// The channel data editor: one channel at a time in a modal window, stored
// back when the operator leaves it with OK, Page Up, Page Down or Home.

#include <cstdint>
#include <string>

namespace qm590 {

// Edits the channels from current_channel on, until Esc, Cancel or a stored OK.
// The first channel shown opens on first_field (a ChannelField number) when
// it has that field, else on the RX frequency.
void edit_channels(int first_field = 0);

// Where the data check refused a value: the channel editor on that channel's
// field (channel 1..13), or the common data dialog (channel 0).
void edit_refused_data(int16_t channel, int field);

// The 8-character text a channel frequency shows in the editor: "000.0000"
// up to 100 MHz, else the integer part and four decimals, with the decimals
// of a value stored a hair off its raster put back on it (449.99999 shows
// as 450.0000, 450.1251 as 450.1250).
std::string frequency_text(double mhz);

}  // namespace qm590
