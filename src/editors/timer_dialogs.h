#pragma once
// The two small dialogs behind the switches of the common data: the battery
// saver's ON, OFF and RESUME times, and the transmit time-out and inhibit
// times. Every value is chosen from a fixed range and step, with "+" and "-"
// wrapping at both ends, or by typing its first digits.

#include "model/programming_data.h"

namespace qm590 {

// "+" adds half a minute, "-" takes half a minute away; below 0.4 the time
// wraps to 8.5 and above 8.5 to 0.5, so a time off the half-minute grid keeps
// its offset until it wraps.
void step_time_out_time(int event, double& minutes);

// Steps one field of a working copy as its dialog does: battery save fields
// 1 ON, 2 OFF, 3 RESUME time; time-out fields 1 TX time-out time, 2 TX
// inhibit time. Other field numbers change nothing.
void step_battery_save_field(int field, int event, CommonData& working);
void step_time_out_field(int field, int event, CommonData& working);

// The dialogs "BATTERY SAVE" and "TIME-OUT TIMER": OK stores their times in
// programming_data.common, Cancel and Esc leave it as it was.
void edit_battery_save();
void edit_time_out_timer();

}  // namespace qm590
