#pragma once
// What differs between two data sets, one line per value, named as the
// screens name it and shown as the editors show it:
//   CHANNEL 3  RX Frequency  150.0250 -> 150.0500
//   BATTERY SAVE  ON Time  800 -> 850
// The common settings are named by the window that shows them (COMMON DATA,
// BATTERY SAVE, TIME-OUT TIMER, DTMF); the values no editor shows (band,
// the extra times and switches, the DTMF flags, priority marks and tags) by
// what they are, under COMMON DATA or the channel.

#include <string>
#include <vector>

#include "model/programming_data.h"

namespace qm590 {

// Every value of a that differs from b, as they are.
std::vector<std::string> value_differences(const ProgrammingData& a, const ProgrammingData& b);

// The two as the radio would hold them: when both pass the data check, none
// when they encode to the same image, else the values each image carries
// (the values as they are where the images differ only in what a read does
// not take back). When either does not pass, the values as they are. The
// program-wide data and reference_step are left as they were (the two are
// copies, so either may be programming_data itself).
std::vector<std::string> radio_differences(ProgrammingData a, ProgrammingData b);

}  // namespace qm590
