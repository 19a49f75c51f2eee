#pragma once
// The channel list in and out of a data file as CSV, and all channels of a
// data file in one table:
//   qm590 export FILE.DAT -o FILE.csv [--all]
//   qm590 import FILE.csv -o FILE.DAT [--base BASE.DAT] [--renumber]
//   qm590 show FILE.DAT [--wide]

#include <string>
#include <vector>

#include "model/programming_data.h"

namespace qm590 {

// The arguments after the command's name. 0 done; 1 when an input cannot be
// read or is refused (import names every refused record), or the output
// cannot be written, and for import also when the data file it wrote fails
// the data check; 2 on a usage error. Failures go to standard error, one line
// each.
int export_command(const std::vector<std::string>& args);
int import_command(const std::vector<std::string>& args);
int show_command(const std::vector<std::string>& args);

// A programmed channel as show gives it, each value in the words of the
// screens; the frequencies keep their MHz too.
struct ChannelShown {
  int channel = 0;
  std::string name;  // "CHANNEL 1", "CHANNEL A"
  double rx_mhz = 0;
  std::string rx_frequency;  // "450.0125"
  std::string rx_tone;       // "CTCSS 67.0", as the editor names it
  double tx_mhz = 0;
  std::string tx_frequency;
  std::string tx_tone;
  std::string low_power;       // "ON", "OFF"
  std::string lock_out;        // "OFF", "BUSY LOCK OUT", ...
  std::string time_out_timer;  // "ON", "OFF"
  std::string inhibit_timer;
  bool emergency_channel = false;
  std::string emergency_channel_text;  // "YES", "NO"
  std::string ani_emergency;           // "OFF", "ANI", "EMERGENCY"
  std::string emergency_code;          // "" unless ani_emergency is EMERGENCY
  std::string priority;
  std::string tag;
};
// Every channel with a receive frequency, in order.
std::vector<ChannelShown> shown_channels(const ProgrammingData& data);

// A line of the common data below the channels: "Band", "U (402-512 MHz)".
struct CommonShown {
  std::string key;  // its JSON key: "band"
  std::string label;
  std::string value;
};
std::vector<CommonShown> shown_common(const ProgrammingData& data);

// The overview that show prints: a row for every channel with a receive
// frequency, then the common data. It fits 79 columns in short words that
// notes below the table explain; wide, the values are as the editors show
// them, one line each.
std::string channel_overview(const ProgrammingData& data, bool wide = false);

}  // namespace qm590
