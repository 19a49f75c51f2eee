#pragma once
// The channel list as comma-separated values, in the column layout that
// channel directories and open radio tools read and write, followed by
// columns of the radio's own for what that layout cannot hold. Location 1 to
// 13 is the channel (13 is channel A); empty channels have no record.
//
// A list is read over the data in memory the way the channel editor stores
// channels, with the editor's rules: a channel that the editor would refuse
// is refused, with its reason.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "model/programming_data.h"

namespace qm590 {

inline constexpr std::array<std::string_view, 28> channel_csv_columns = {
    "Location",     "Name",      "Frequency", "Duplex",       "Offset",           "Tone",
    "rToneFreq",    "cToneFreq", "DtcsCode",  "DtcsPolarity", "RxDtcsCode",       "CrossMode",
    "Mode",         "TStep",     "Skip",      "Power",        "Comment",          "URCALL",
    "RPT1CALL",     "RPT2CALL",  "DVCODE",    "TimeOutTimer", "TxInhibit",        "LockOut",
    "AniEmergency", "EmergencyChannel", "EmergencyCode", "Priority",
};

// The header and one record for every channel with a receive frequency, each
// line ending in CR LF. TStep is the reference step that the data check found
// (kHz), blank for 0.
std::string format_channel_csv(const ProgrammingData& data, double step_khz);

struct CsvProblem {
  int line = 0;  // the line of the list on which the refused record begins
  std::string reason;
  bool operator==(const CsvProblem&) const = default;
};

// Reads the list over programming_data, which holds the base: its common
// data, band and channels. Each record is checked and stored as the channel
// editor stores a channel (the emergency channel's copy on channel A
// included); a column the list lacks keeps the base channel's value. A
// channel with no record becomes empty (an empty base channel stays as it
// was). Every refused record gives one problem; with any problem
// programming_data is left as it was.
std::vector<CsvProblem> import_channel_csv(std::string_view text);

}  // namespace qm590
