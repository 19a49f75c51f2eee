#pragma once
// The values of a fresh start, and the one operation that empties channels.

#include <cstdint>

namespace qm590 {

inline constexpr int16_t clear_all_asking = 1;
inline constexpr int16_t clear_current_asking = 2;
inline constexpr int16_t clear_all_silently = 3;

// Every programming data value and the monitor type to its start value, then
// all channels emptied without a question.
void set_defaults();

// Empties all channels (modes 1 and 3) or the channel current_channel (mode
// 2), without a question: the asking modes ask on the screen first
// (clear_channels in dialogs/). The band and the common data never change.
void erase_channels(int16_t mode);

}  // namespace qm590
