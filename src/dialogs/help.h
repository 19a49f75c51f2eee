#pragma once
// The seven help texts, each in a box with one OK button at the place of the
// dialog that asks for it.

#include <cstdint>

namespace qm590 {

inline constexpr int16_t help_main_menu = 1;
inline constexpr int16_t help_channel_editor = 2;
inline constexpr int16_t help_common_data = 3;
inline constexpr int16_t help_battery_save = 4;
inline constexpr int16_t help_time_out_timer = 5;
inline constexpr int16_t help_ani_emergency = 6;
inline constexpr int16_t help_save_dialog = 7;

// The text that show_help shows; callers set it just before.
extern int16_t help_topic;

// Shows the text of help_topic until the operator closes the box; any other
// topic than 1..7 shows nothing.
void show_help();

}  // namespace qm590
