/*
 * Carries channels between data files, CSV lists and the terminal, with one function for each of
 * the commands export, import and show. Each takes its own flags out of a copy of the arguments
 * before parse_command_files sees the rest, because that function refuses option words it does not
 * know. Then it loads, converts and writes, and returns at the first step that fails. For the
 * tables of show, shown_channels and shown_common turn the records into words, and
 * channel_overview lays these out in wide or narrow form.
 */
#include "cli/channel_commands.h"

#include <algorithm>
#include <iostream>

#include "cli/command_support.h"
#include "cli/json_output.h"
#include "files/channel_csv.h"
#include "files/data_file.h"
#include "image/data_check.h"
#include "model/defaults.h"
#include "model/entry_rules.h"
#include "model/value_text.h"
#include "platform/text_escape.h"

namespace qm590 {

namespace {

// A channel list is a few kilobytes; anything far larger is no channel list.
constexpr std::size_t channel_list_limit = 1u << 20;


// A terminal line that no terminal wraps: one column short of 80.
constexpr std::size_t overview_width = 79;
// The lines of a report beyond which only their number is given.
constexpr std::size_t report_limit = 20;
// TStep of a channel that lies on no step of the radio: the step the layout
// assumes when it has none.
constexpr double unstepped_khz = 5.0;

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
      // The first pass made widths[i] at least the size of every cell in column i, so the unsigned
      // subtraction cannot wrap. Where the widest cell has 8 characters, "CH" is followed by 8 - 2
      // + 2 = 8 blanks.
      if (i + 1 < row.size()) line += std::string(widths[i] - row[i].size() + 2, ' ');
    }
    // An empty last cell, such as a missing tag, would leave the padding of the cell before it at
    // the end of the line.
    out += trim_right_blanks(line) + "\n";
  }
  return out;
}

// Label and value rows with the values broken after ", " so that no line is
// longer than `width`; a continued value starts under the first.
std::string aligned_wrapped(const std::vector<std::vector<std::string>>& rows, std::size_t width) {
  // Rows must hold at least two cells, label and value, as common_rows builds them.
  std::size_t label = 0;
  for (const auto& row : rows) label = std::max(label, row[0].size());
  std::string out;
  for (const auto& row : rows) {
    std::string line = row[0] + std::string(label - row[0].size() + 2, ' ');
    const std::size_t indent = line.size();
    const std::string& value = row[1];
    std::size_t at = 0;
    bool first = true;
    while (at < value.size()) {
      std::size_t end = value.find(", ", at);
      // The piece keeps its comma but not the blank after it, which the step at the end of the
      // loop skips. In "ab, cd" the comma is at 2, so end is 3, the piece is "ab," and the next
      // one starts at 4.
      end = end == std::string::npos ? value.size() : end + 1;
      const std::string piece = value.substr(at, end - at);
      // The 1 is the blank that would join the piece to the line: at width 79 a line of 60 takes a
      // piece of 18 and breaks before one of 19. Breaks fall only between pieces, and the first
      // piece stays beside its label.
      if (!first && line.size() + 1 + piece.size() > width) {
        out += line + "\n";
        line = std::string(indent, ' ') + piece;
      } else {
        line += (first ? "" : " ") + piece;
      }
      first = false;
      at = end < value.size() ? end + 1 : end;
    }
    out += trim_right_blanks(line) + "\n";
  }
  return out;
}

// A tone in five characters: the CTCSS tone in Hz, a DCS code with N for
// non-inverted or I for inverted ("D023N"), "-" for none.
std::string short_tone(int16_t type, int16_t index) {
  // An index without a tone text gives "?", so that it is not mistaken for "-", a channel without
  // a tone.
  if (type == tone_ctcss) return ctcss_tone_text(index).empty() ? "?" : ctcss_tone_text(index);
  if (type != tone_dcs_invert && type != tone_dcs_noninvert) return "-";
  std::string code = dcs_code_text(index);
  if (code.empty()) return "?";
  // Pads the code to three digits, "23" to "023". The min keeps the unsigned subtraction from
  // wrapping for a code longer than three characters.
  code.insert(0, 3 - std::min<std::size_t>(code.size(), 3), '0');
  return "D" + code + (type == tone_dcs_invert ? "I" : "N");
}

// The cells must keep the order and number of the wide headings in channel_overview, since aligned
// matches columns by position alone. The emergency code has no column of its own and follows the
// ANI word.
std::vector<std::string> channel_row(const ChannelShown& c) {
  std::string ani = c.ani_emergency;
  if (!c.emergency_code.empty()) ani += " " + c.emergency_code;
  return {c.name,
          c.rx_frequency,
          c.rx_tone,
          c.tx_frequency,
          c.tx_tone,
          c.low_power,
          c.lock_out,
          c.time_out_timer + "/" + c.inhibit_timer,
          c.emergency_channel_text,
          ani,
          c.priority,
          c.tag};
}

// The same row in the narrow table's words.
std::vector<std::string> short_row(const ProgrammingData& data, const ChannelShown& c) {
  // Tones, lock-out and ANI come from the raw record because the texts in c are already the long
  // words. So data must be the table from which c was made.
  const ChannelRecord& r = data.channels[c.channel];
  static const char* const lock_words[] = {"OFF", "BUSY", "TONE"};
  static const char* const ani_words[] = {"OFF", "ANI", "EMERG"};
  auto word = [](const char* const* words, int16_t value) {
    // Values 1 to 3 pick the three words, so 2 gives "BUSY" or "ANI"; a value outside that range
    // falls back to the first word, "OFF".
    return words[value >= 1 && value <= 3 ? value - 1 : 0];
  };
  std::string name = c.channel == channel_total ? "A" : std::to_string(c.channel);
  if (c.emergency_channel) name += "*";
  return {name,
          c.rx_frequency,
          short_tone(r.rx_tone_type, r.rx_tone_index),
          c.tx_frequency,
          short_tone(r.tx_tone_type, r.tx_tone_index),
          c.low_power,
          word(lock_words, r.lock_out),
          c.time_out_timer + "/" + c.inhibit_timer,
          word(ani_words, r.ani_emergency),
          c.priority,
          c.tag};
}

// What the narrow table's short words stand for, and the emergency codes it
// has no room for.
std::string short_notes(const ProgrammingData& data) {
  std::string out;
  if (data.emergency_channel != 0) out += "* the emergency channel\n";
  for (int channel = 1; channel <= channel_total; ++channel) {
    const ChannelRecord& r = data.channels[channel];
    // The same two conditions as in shown_channels, so a code is listed only for a channel that
    // has a row in the table.
    if (!is_empty_channel(r) && r.ani_emergency == ani_emergency_emergency) {
      out += channel_title(channel) + " emergency code: " + trim_blanks(r.emergency_code) + "\n";
    }
  }
  return out +
         "TONE: CTCSS tone in Hz, or DCS code with N non-inverted, I inverted; - none\n"
         "LOCK: BUSY LOCK OUT or TONE BUSY LOCK OUT; TOT/INH: TX Time-out/Inhibit Timer\n";
}

std::vector<std::vector<std::string>> common_rows(const ProgrammingData& data) {
  std::vector<std::vector<std::string>> rows;
  for (const CommonShown& line : shown_common(data)) rows.push_back({line.label, line.value});
  return rows;
}

// The option --base BASE.DAT taken out of the arguments. False after a usage
// error has been reported.
bool take_base(std::vector<std::string>& args, std::string& base, int& status) {
  // Stops at "--", after which words are operands even if they read --base. The loop head does not
  // advance, because erasing already moves on to the next word.
  for (auto arg = args.begin(); arg != args.end() && *arg != "--";) {
    if (*arg != "--base") {
      ++arg;
      continue;
    }
    // An empty base means that the option has not been seen, so the caller must pass it in empty.
    // This works because an empty value is refused below.
    if (!base.empty()) {
      status = usage_error("import", "--base is given twice");
      return false;
    }
    if (arg + 1 == args.end() || (*(arg + 1)).empty() || *(arg + 1) == "--") {
      status = usage_error("import", "--base needs a data file");
      return false;
    }
    base = *(arg + 1);
    // Option and value go together; a value left behind would be taken for the channel list. erase
    // returns the word after the pair, which keeps the iterator valid.
    arg = args.erase(arg, arg + 2);
  }
  return true;
}

// TStep of every channel: the reference step of the data check, else the
// step that the data check finds for the channel alone.
ChannelCsvExport export_form(const ProgrammingData& data, bool all_columns) {
  ChannelCsvExport form;
  form.all_columns = all_columns;
  // One step that suits all channels is preferred. Only when that search fails does each channel
  // get a search of its own, and unstepped_khz when that fails too.
  const DataCheck check = find_reference_step(data.channels, data.band);
  for (int channel = 1; channel <= channel_total; ++channel) {
    double step = check.step;
    if (check.result != check_passed) {
      // The table holds just this channel, at its own number, so that the other channels cannot
      // spoil the search.
      ChannelTable alone;
      alone[channel] = data.channels[channel];
      const DataCheck own = find_reference_step(alone, data.band);
      step = own.result == check_passed ? own.step : unstepped_khz;
    }
    form.step_khz[static_cast<std::size_t>(channel)] = step;
  }
  return form;
}

// "qm590: NAME: line N: reason" for each, the bytes of the list that are no
// text escaped; beyond report_limit lines only how many more there are.
void report_lines(const std::string& name, const std::vector<CsvProblem>& lines, const std::string& kind) {
  const std::string shown_name = platform::escape_control_bytes(name);
  for (std::size_t i = 0; i < lines.size() && i < report_limit; ++i) {
    command_failure(shown_name, "line " + std::to_string(lines[i].line) + ": " + kind +
                                    platform::escape_control_bytes(lines[i].reason));
  }
  if (lines.size() > report_limit)
    command_failure(shown_name, "and " + std::to_string(lines.size() - report_limit) + " more");
}

}  // namespace

std::vector<ChannelShown> shown_channels(const ProgrammingData& data) {
  std::vector<ChannelShown> shown;
  for (int channel = 1; channel <= channel_total; ++channel) {
    const ChannelRecord& r = data.channels[channel];
    // Skipped channels leave no gap in the result, so a position in it is not a channel number;
    // users read the channel field instead.
    if (is_empty_channel(r)) continue;
    const bool emergency = channel == data.emergency_channel;
    // Designated initializers must follow the order of the fields in ChannelShown, so a field
    // moved there has to move here too. The emergency code is left empty unless the ANI setting is
    // emergency, even if the record holds one. The tag is trimmed on the right only, so leading
    // blanks stay.
    shown.push_back({.channel = channel,
                     .name = channel_title(channel),
                     .rx_mhz = r.rx_frequency,
                     .rx_frequency = frequency_text(r.rx_frequency),
                     .rx_tone = shown_tone(r.rx_tone_type, r.rx_tone_index),
                     .tx_mhz = r.tx_frequency,
                     .tx_frequency = frequency_text(r.tx_frequency),
                     .tx_tone = shown_tone(r.tx_tone_type, r.tx_tone_index),
                     .low_power = trimmed_value_text(kind_on_off, r.tx_low_power),
                     .lock_out = trimmed_value_text(kind_lock_out, r.lock_out),
                     .time_out_timer = trimmed_value_text(kind_on_off, r.tx_time_out_timer),
                     .inhibit_timer = trimmed_value_text(kind_on_off, r.tx_inhibit_timer),
                     .emergency_channel = emergency,
                     .emergency_channel_text = trimmed_value_text(kind_no_yes, emergency ? on : off),
                     .ani_emergency = trimmed_value_text(kind_ani_emergency, r.ani_emergency),
                     .emergency_code = r.ani_emergency == ani_emergency_emergency ? trim_blanks(r.emergency_code)
                                                                                  : std::string(),
                     .priority = priority_text(r.priority_mark),
                     .tag = trim_right_blanks(r.tag_text)});
  }
  return shown;
}


// The parts of a value are joined with ", ", which is where aligned_wrapped may break the line;
// another separator would leave the narrow form unwrapped.
std::vector<CommonShown> shown_common(const ProgrammingData& data) {
  const CommonData& c = data.common;
  const char* band = data.band == band_u ? "U (402-512 MHz)" : data.band == band_v ? "V (138-175 MHz)" : "not set";
  std::string battery = trimmed_value_text(kind_on_off, c.battery_save);
  // The times are given only while the timer is on; otherwise the value is just the word for off.
  // The Time-out Timer below follows the same rule.
  if (c.battery_save != off) {
    battery += ": ON Time " + trimmed_value_text(kind_integer_time, c.battery_save_on_time) + " msec., OFF Time " +
               trimmed_value_text(kind_integer_time, c.battery_save_off_time) + " msec., RESUME Time " +
               trimmed_value_text(kind_integer_time, c.battery_save_resume_time) + " sec.";
  }
  std::string time_out = trimmed_value_text(kind_on_off, c.time_out_timer);
  if (c.time_out_timer != off) {
    time_out += ": TX Time-out Time " + trimmed_value_text(kind_minutes, 0, c.tx_time_out_time, 4) +
                " min., TX Inhibit Time " + trimmed_value_text(kind_integer_time, c.tx_inhibit_time) + " sec.";
  }
  std::string dtmf = "First Delay " + trimmed_value_text(kind_integer_time, c.first_delay) + " msec., Tone On " +
                     trimmed_value_text(kind_integer_time, c.tone_on) + " msec., Tone Off " +
                     trimmed_value_text(kind_integer_time, c.tone_off) + " msec., ANI Transmit Timing " +
                     trimmed_value_text(kind_ani_timing, c.ani_transmit_timing);
  // The ANI code is named only when a transmit timing is set.
  if (c.ani_transmit_timing != ani_timing_off) dtmf += ", ANI code " + trim_blanks(c.ani_code);
  return {{"band", "Band", band},
          {"battery_save_timer", "Battery Save Timer", battery},
          {"time_out_timer", "Time-out Timer", time_out},
          {"ctcss_reverse_burst", "CTCSS Reverse Burst", trimmed_value_text(kind_on_off, c.ctcss_reverse_burst)},
          {"ani_emergency", "ANI/EMERGENCY", dtmf}};
}

std::string channel_overview(const ProgrammingData& data, bool wide) {
  std::vector<std::vector<std::string>> rows;
  if (wide) {
    rows.push_back({"CHANNEL", "RX FREQ.", "RX TONE", "TX FREQ.", "TX TONE", "LOW POWER", "LOCKOUT",
                    "TIME-OUT/INHIBIT", "EMERGENCY CH.", "ANI/EMERGENCY", "PRIORITY", "TAG"});
  } else {
    rows.push_back(
        {"CH", "RX FREQ.", "TONE", "TX FREQ.", "TONE", "LOW", "LOCK", "TOT/INH", "ANI/EM", "PRIOR.", "TAG"});
  }
  for (const ChannelShown& c : shown_channels(data)) rows.push_back(wide ? channel_row(c) : short_row(data, c));
  std::string out = aligned(rows);
  // The headings are always the first row, so a size of 1 means that no channel was added. The
  // notes are then left out, as there are no short words to explain.
  if (rows.size() == 1) out += "(no channel is programmed)\n";
  else if (!wide) out += short_notes(data);
  // The common data follows even when no channel is programmed. Only the narrow form is wrapped.
  return out + "\n" + (wide ? aligned(common_rows(data)) : aligned_wrapped(common_rows(data), overview_width));
}

int export_command(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  const bool all = take_flag(args, "--all");
  CommandFiles files;
  if (int status = parse_command_files({"export", "data file", true}, args, files); status != command_succeeded) {
    return status;
  }
  ProgrammingData data;
  // load_command_data has already reported the reason. The reports on channels left out, just
  // below, also go through command_failure, but its result is dropped there, so they do not change
  // the exit status.
  if (!load_command_data(files.input, data)) return command_failed;
  // Said before anything is written, so that no channel is lost without a word.
  for (const std::string& line : channels_left_out(data, all)) command_failure(files.input, line);
  // Checked before the output is opened, so an existing list is not replaced when there is nothing
  // to export.
  if (!holds_a_record(data, all)) {
    return command_failure(files.input, "holds no channel; CHIRP opens no list without one");
  }
  return write_command_output(files.output, format_channel_csv(data, export_form(data, all))) ? command_succeeded
                                                                                              : command_failed;
}

int import_command(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  std::string base;
  int status = command_succeeded;
  // take_base has printed the usage error and set status, which is only meaningful when it answers
  // false.
  if (!take_base(args, base, status)) return status;
  const bool renumber = take_flag(args, "--renumber");
  CommandFiles files;
  if (status = parse_command_files({"import", "channel list", true}, args, files); status != command_succeeded) {
    return status;
  }
  // Without --base the list is imported over a ProgrammingData with its default values.
  ProgrammingData base_data;
  if (!base.empty() && !load_command_data(base, base_data)) return command_failed;
  std::string list;
  // One byte more than the limit is asked for, 1048577 in all, so that a list of exactly 1 MiB
  // passes and a larger one shows by its size.
  if (!read_command_input(files.input, channel_list_limit + 1, list)) return command_failed;
  if (list.size() > channel_list_limit) {
    return command_failure(files.input, "not a channel list: it is larger than 1 MiB");
  }
  const ChannelCsvImport read = import_channel_csv(list, base_data, renumber);
  report_lines(files.input, read.problems, "");
  // One problem is enough to stop before the output is touched. Warnings are reported only after
  // this point and let the import go on.
  if (!read.problems.empty()) return command_failed;
  report_lines(files.input, read.warnings, "warning: ");
  if (!write_command_output(files.output, format_data_file(read.data))) return command_failed;
  // Written as the editor would save it, whether Program would take it or
  // not; a refusal fails the command, so that Program does not follow it.
  DataCheck check;
  // command_failure would turn "-" into "standard input", so the output gets its proper name here.
  // When the data itself goes to standard output, the closing message goes to standard error to
  // keep out of it.
  const std::string written = files.output == "-" ? "standard output" : files.output;
  // The refusal is reported inside passes_data_check, and the line below adds that the file exists
  // all the same. check.step is used only after a pass.
  if (!passes_data_check(written, read.data, check)) {
    return command_failure(written, "the file is written, but Program refuses it until the data check passes");
  }
  (files.output == "-" ? std::cerr : std::cout)
      << written << ": the data check passes with the reference step " << step_text(check.step) << " kHz\n";
  return command_succeeded;
}

int show_command(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  const bool wide = take_flag(args, "--wide");
  const bool json = take_flag(args, "--json");
  CommandFiles files;
  // The false means that show has no output file: -o is refused as an unknown option and the text
  // goes to standard output.
  if (int status = parse_command_files({"show", "data file", false}, args, files); status != command_succeeded) {
    return status;
  }
  ProgrammingData data;
  if (!load_command_data(files.input, data)) return command_failed;
  // With both flags given --json wins and --wide has no effect.
  const std::string text = json ? show_json(files.input, data) : channel_overview(data, wide);
  return write_command_output("-", text) ? command_succeeded : command_failed;
}

}  // namespace qm590
