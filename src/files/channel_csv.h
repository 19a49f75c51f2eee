#pragma once
// The channel list as comma-separated values, in the column layout that
// channel directories and open radio tools read and write, followed by
// columns of the radio's own for what that layout cannot hold. Location 1 to
// 13 is the channel (13 is channel A); empty channels have no record.
//
// A list is read over the data in memory the way the channel editor stores
// channels, with the editor's rules: a frequency the band does not hold or a
// code the radio cannot send refuses the record, with its reason; an option
// the record's channel does not allow is turned off, with a warning.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "model/programming_data.h"

namespace qm590 {

inline constexpr std::array<std::string_view, 28> channel_csv_columns = {
    "Location",     "Name",      "Frequency",    "Duplex",       "Offset",           "Tone",          "rToneFreq",
    "cToneFreq",    "DtcsCode",  "DtcsPolarity", "RxDtcsCode",   "CrossMode",        "Mode",          "TStep",
    "Skip",         "Power",     "Comment",      "URCALL",       "RPT1CALL",         "RPT2CALL",      "DVCODE",
    "TimeOutTimer", "TxInhibit", "LockOut",      "AniEmergency", "EmergencyChannel", "EmergencyCode", "Priority",
};
// The layout's own columns come first; the radio's own columns follow them.
inline constexpr std::size_t layout_column_count = 21;

// The power of the two levels in watts, as lists give power: a handheld of
// these bands sends about 5 W at full power and 1 W at low power.
inline constexpr double high_power_watts = 5.0;
inline constexpr double low_power_watts = 1.0;

struct ChannelCsvExport {
  // TStep of each channel 1..13 in kHz: the reference step the data check
  // finds, else a step that the channel's own frequencies lie on.
  std::array<double, channel_total + 1> step_khz{};
  // The radio's own columns after the layout's.
  bool all_columns = false;
};

// The header and one record for every channel with a receive frequency, each
// line ending in CR LF; with all columns also one for every channel that only
// transmits (Frequency 0, Duplex split, the transmit frequency in Offset).
// A text cell that a spreadsheet would run as a formula goes out after an
// apostrophe.
std::string format_channel_csv(const ProgrammingData& data, const ChannelCsvExport& form);
// Why each channel that holds a frequency has no record: one line each.
std::vector<std::string> channels_left_out(const ProgrammingData& data, bool all_columns);
// Whether the list has a record at all; CHIRP opens no list without one.
bool holds_a_record(const ProgrammingData& data, bool all_columns);

struct CsvProblem {
  int line = 0;  // the line of the list on which the refused record begins
  std::string reason;
  bool operator==(const CsvProblem&) const = default;
};

struct ChannelCsvImport {
  // The data the list makes of the base; the base itself with any problem.
  ProgrammingData data;
  // Every refused record, the list's problems; none when the list was read.
  std::vector<CsvProblem> problems;
  // What a record is taken with otherwise than it says (an option turned
  // off, a transmit side dropped, a name cut), or as the channel editor would
  // not let anyone enter it: one line each.
  std::vector<CsvProblem> warnings;
};

// Reads the list over the base: its common data, band and channels. Each record is checked and stored as the
// channel editor stores a channel (the emergency channel's copy on channel A included); a column the list lacks
// keeps the base channel's value. A record that says what the base channel holds leaves it as it is, so a data
// file exported and imported over itself comes back byte for byte. A channel with no record becomes empty (an
// empty base channel stays as it was). An option the editor would refuse on the channel the record makes (a timer
// without a transmit frequency, a lock-out without a tone, ANI or EMERGENCY without what they need) is turned off
// with a warning, whether the record or the base gave it. With Duplex off the receive side of the tone mode is
// taken and the transmit side dropped. Lines whose first field begins with "#" are comments; every other record
// has as many fields as the header. With renumber the records are channels 1, 2, ... 13 in their order, whatever
// their Location. A list without a record is refused. With any problem the result's data are the base.
ChannelCsvImport import_channel_csv(std::string_view text, const ProgrammingData& base, bool renumber = false);

}  // namespace qm590
