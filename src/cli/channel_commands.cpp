#include "cli/channel_commands.h"

#include <algorithm>
#include <iostream>

#include "cli/command_support.h"
#include "editors/channel_editor.h"
#include "files/channel_csv.h"
#include "files/data_file.h"
#include "model/defaults.h"
#include "model/entry_rules.h"
#include "model/value_text.h"
#include "wriread/data_check.h"

namespace qm590 {

namespace {

// A channel list is a few kilobytes; anything far larger is no channel list.
constexpr std::size_t channel_list_limit = 1u << 20;


// Rows of cells in columns as wide as their widest cell, two blanks apart.
std::string aligned(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::size_t> widths;
  for (const auto& row : rows) {
    widths.resize(std::max(widths.size(), row.size()));
    for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  std::string out;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      if (i + 1 < row.size()) line += std::string(widths[i] - row[i].size() + 2, ' ');
    }
    out += trim_right_blanks(line) + "\n";
  }
  return out;
}

std::vector<std::string> channel_row(const ProgrammingData& data, int channel) {
  const ChannelRecord& r = data.channels[channel];
  std::string ani = shown_value(kind_ani_emergency, r.ani_emergency);
  if (r.ani_emergency == ani_emergency_emergency) ani += " " + trim_blanks(r.emergency_code);
  return {channel_title(channel),
          frequency_text(r.rx_frequency),
          shown_tone(r.rx_tone_type, r.rx_tone_index),
          frequency_text(r.tx_frequency),
          shown_tone(r.tx_tone_type, r.tx_tone_index),
          shown_value(kind_on_off, r.tx_low_power),
          shown_value(kind_lock_out, r.lock_out),
          shown_value(kind_on_off, r.tx_time_out_timer) + "/" + shown_value(kind_on_off, r.tx_inhibit_timer),
          shown_value(kind_no_yes, channel == data.emergency_channel ? on : off),
          ani,
          trim_right_blanks(r.tag_text)};
}

std::vector<std::vector<std::string>> common_rows(const ProgrammingData& data) {
  const CommonData& c = data.common;
  const char* band = data.band == band_u ? "U (402-512 MHz)" : data.band == band_v ? "V (138-175 MHz)" : "not set";
  std::string battery = shown_value(kind_on_off, c.battery_save);
  if (c.battery_save != off) {
    battery += ": ON Time " + shown_value(kind_integer_time, c.battery_save_on_time) + " msec., OFF Time " +
               shown_value(kind_integer_time, c.battery_save_off_time) + " msec., RESUME Time " +
               shown_value(kind_integer_time, c.battery_save_resume_time) + " sec.";
  }
  std::string time_out = shown_value(kind_on_off, c.time_out_timer);
  if (c.time_out_timer != off) {
    time_out += ": TX Time-out Time " + shown_value(kind_minutes, 0, c.tx_time_out_time, 4) + " min., TX Inhibit Time " +
                shown_value(kind_integer_time, c.tx_inhibit_time) + " sec.";
  }
  std::string dtmf = "First Delay " + shown_value(kind_integer_time, c.first_delay) + " msec., Tone On " +
                     shown_value(kind_integer_time, c.tone_on) + " msec., Tone Off " +
                     shown_value(kind_integer_time, c.tone_off) + " msec., ANI Transmit Timing " +
                     shown_value(kind_ani_timing, c.ani_transmit_timing);
  if (c.ani_transmit_timing != ani_timing_off) dtmf += ", ANI code " + trim_blanks(c.ani_code);
  return {{"Band", band},
          {"Battery Save Timer", battery},
          {"Time-out Timer", time_out},
          {"CTCSS Reverse Burst", shown_value(kind_on_off, c.ctcss_reverse_burst)},
          {"ANI/EMERGENCY", dtmf}};
}

// The option --base BASE.DAT taken out of the arguments. False after a usage
// error has been reported.
bool take_base(std::vector<std::string>& args, std::string& base, int& status) {
  for (auto arg = args.begin(); arg != args.end();) {
    if (*arg != "--base") {
      ++arg;
      continue;
    }
    if (!base.empty()) {
      status = usage_error("import", "--base is given twice");
      return false;
    }
    if (arg + 1 == args.end() || (*(arg + 1)).empty()) {
      status = usage_error("import", "--base needs a data file");
      return false;
    }
    base = *(arg + 1);
    arg = args.erase(arg, arg + 2);
  }
  return true;
}

}  // namespace

std::string channel_overview(const ProgrammingData& data) {
  std::vector<std::vector<std::string>> rows = {{"CHANNEL", "RX FREQ.", "RX TONE", "TX FREQ.", "TX TONE",
                                                 "LOW POWER", "LOCKOUT", "TIME-OUT/INHIBIT", "EMERGENCY CH.",
                                                 "ANI/EMERGENCY", "TAG"}};
  for (int channel = 1; channel <= channel_total; ++channel)
    if (!is_empty_channel(data.channels[channel])) rows.push_back(channel_row(data, channel));
  std::string out = aligned(rows);
  if (rows.size() == 1) out += "(no channel is programmed)\n";
  return out + "\n" + aligned(common_rows(data));
}

int export_command(const std::vector<std::string>& args) {
  CommandFiles files;
  if (int status = parse_command_files({"export", "data file", true}, args, files); status != command_succeeded) {
    return status;
  }
  if (!load_command_data(files.input)) return command_failed;
  const DataCheck check = find_reference_step(programming_data.channels, programming_data.band);
  const double step = check.result == check_passed ? check.step : 0.0;
  return write_command_output(files.output, format_channel_csv(programming_data, step)) ? command_succeeded
                                                                                         : command_failed;
}

int import_command(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  std::string base;
  int status = command_succeeded;
  if (!take_base(args, base, status)) return status;
  CommandFiles files;
  if (status = parse_command_files({"import", "channel list", true}, args, files); status != command_succeeded) {
    return status;
  }
  if (base.empty()) {
    set_defaults();
  } else if (!load_command_data(base)) {
    return command_failed;
  }
  std::string list;
  if (!read_command_input(files.input, channel_list_limit + 1, list)) return command_failed;
  if (list.size() > channel_list_limit) {
    return command_failure(files.input, "not a channel list: it is larger than 1 MiB");
  }
  const std::vector<CsvProblem> problems = import_channel_csv(list);
  for (const CsvProblem& p : problems) command_failure(files.input, "line " + std::to_string(p.line) + ": " + p.reason);
  if (!problems.empty()) return command_failed;
  if (!write_command_output(files.output, format_data_file(programming_data))) return command_failed;
  // Written as the editor would save it, whether Program would take it or not.
  DataCheck check;
  const std::string written = files.output == "-" ? "standard output" : files.output;
  if (passes_data_check(written, check)) {
    (files.output == "-" ? std::cerr : std::cout)
        << written << ": the data check passes with the reference step " << step_text(check.step) << " kHz\n";
  }
  return command_succeeded;
}

int show_command(const std::vector<std::string>& args) {
  CommandFiles files;
  if (int status = parse_command_files({"show", "data file", false}, args, files); status != command_succeeded) {
    return status;
  }
  if (!load_command_data(files.input)) return command_failed;
  return write_command_output("-", channel_overview(programming_data)) ? command_succeeded : command_failed;
}

}  // namespace qm590
