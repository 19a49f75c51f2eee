#include "files/channel_csv.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "files/csv_text.h"
#include "model/entry_rules.h"
#include "model/value_text.h"
#include "platform/code_characters.h"

namespace qm590 {

namespace {

// The columns, in the order of channel_csv_columns.
enum Column {
  location_column,
  name_column,
  frequency_column,
  duplex_column,
  offset_column,
  tone_column,
  r_tone_column,
  c_tone_column,
  dtcs_column,
  polarity_column,
  rx_dtcs_column,
  cross_column,
  mode_column,
  tstep_column,
  skip_column,
  power_column,
  comment_column,
  urcall_column,
  rpt1call_column,
  rpt2call_column,
  dvcode_column,
  time_out_column,
  inhibit_column,
  lock_out_column,
  ani_emergency_column,
  emergency_channel_column,
  emergency_code_column,
  priority_column,
  column_total,
};
// Compares the counts only; two names swapped in either list would still compile and shift values
// into the wrong column.
static_assert(column_total == channel_csv_columns.size());

std::string column_name(Column column) { return std::string(channel_csv_columns[column]); }

// Tone columns that a channel does not use hold what the layout expects there.
constexpr const char* unused_tone = "88.5";
constexpr const char* unused_code = "023";
// Duplex with an offset up to this distance, a split beyond it.
constexpr int64_t offset_limit_hz = 10'000'000;
constexpr std::size_t emergency_code_limit = emergency_code_length - 1;  // as the editor's field takes

// Relies on both DCS types being numbered above tone_ctcss.
bool is_dcs(int16_t tone_type) { return tone_type > tone_ctcss; }

// The option texts as the editors show them, without their blanks.
std::string shown(int kind, int value) { return trim_blanks(value_text(kind, value, 0.0, 0)); }

// Six decimals, one digit per hertz: 145012500 splits into 145 and 12500, and the fraction is
// padded to "012500", giving "145.012500". Without the padding it would read as 145.125 MHz. hz
// must not be negative, since a sign would count as a digit in the padding.
std::string mhz_text(int64_t hz) {
  std::string fraction = std::to_string(hz % 1'000'000);
  fraction.insert(0, 6 - fraction.size(), '0');
  return std::to_string(hz / 1'000'000) + "." + fraction;
}

// The second tone of the radio's table is 69.4 Hz; the standard tone list,
// and every tool that reads these lists, names it 69.3.
constexpr int16_t second_tone_tenths = 694;
constexpr int16_t second_tone_listed = 693;

std::string tone_text(int index) {
  if (index == 2 && ctcss_tones[1] == second_tone_tenths) return "69.3";
  return ctcss_tone_text(index);
}

// Pads to the three digits the layout uses, so "23" becomes "023". An empty text stays empty
// instead of turning into "000".
std::string dcs_text(int index) {
  std::string code = dcs_code_text(index);
  if (!code.empty() && code.size() < 3) code.insert(0, 3 - code.size(), '0');
  return code;
}

// The name of one side in CrossMode; a side without a tone is empty, which yields forms such as
// "->Tone" and "DTCS->".
const char* cross_side(int16_t tone_type) {
  if (tone_type == tone_ctcss) return "Tone";
  return is_dcs(tone_type) ? "DTCS" : "";
}

char polarity_letter(int16_t tone_type) { return tone_type == tone_dcs_invert ? 'R' : 'N'; }

// Tone, rToneFreq, cToneFreq, DtcsCode, DtcsPolarity, RxDtcsCode, CrossMode:
// rToneFreq and DtcsCode are for transmitting, cToneFreq and RxDtcsCode for
// receiving, except that one code serves both ways in DTCS.
std::vector<std::string> tone_fields(const ChannelRecord& r) {
  // A side without a frequency has no tone the radio uses; the list shows none.
  const int16_t rx = r.rx_tone_type > tone_none && r.rx_frequency != 0.0 ? r.rx_tone_type : tone_none;
  const int16_t tx = r.tx_tone_type > tone_none && r.tx_frequency != 0.0 ? r.tx_tone_type : tone_none;
  std::string mode, r_tone = unused_tone, c_tone = unused_tone, dtcs = unused_code, rx_dtcs = unused_code,
                    cross = "Tone->Tone";
  const std::string polarity{polarity_letter(tx), polarity_letter(rx)};
  if (rx == tone_none && tx == tone_none) {
  } else if (rx == tone_none && tx == tone_ctcss) {
    mode = "Tone";
    r_tone = tone_text(r.tx_tone_index);
  } else if (rx == tone_ctcss && tx == tone_ctcss && r.rx_tone_index == r.tx_tone_index) {
    mode = "TSQL";
    c_tone = tone_text(r.rx_tone_index);
  } else if (is_dcs(rx) && rx == tx && r.rx_tone_index == r.tx_tone_index) {
    mode = "DTCS";
    dtcs = dcs_text(r.rx_tone_index);
  } else {
    mode = "Cross";
    cross = std::string(cross_side(tx)) + "->" + cross_side(rx);
    if (tx == tone_ctcss) r_tone = tone_text(r.tx_tone_index);
    if (is_dcs(tx)) dtcs = dcs_text(r.tx_tone_index);
    if (rx == tone_ctcss) c_tone = tone_text(r.rx_tone_index);
    if (is_dcs(rx)) rx_dtcs = dcs_text(r.rx_tone_index);
  }
  return {mode, r_tone, c_tone, dtcs, polarity, rx_dtcs, cross};
}

bool is_transmit_only(const ChannelRecord& r) { return r.rx_frequency == 0.0 && r.tx_frequency != 0.0; }

// A cell as a message quotes it: a whole line of a large list would bury the
// reason, so at most 40 characters of it.
constexpr std::size_t quoted_limit = 40;
std::string quoted_cell(const std::string& text) {
  return text.size() <= quoted_limit ? text : text.substr(0, quoted_limit - 3) + "...";
}

// Whether a spreadsheet would take the text as a formula: it begins with one
// of = + - @, a tab or a carriage return, after any apostrophes (so that the
// apostrophe put before such a text is told from one the text begins with).
bool is_formula(std::string_view text) {
  const std::size_t first = text.find_first_not_of('\'');
  return first != std::string_view::npos &&
         std::string_view("=+-@\t\r").find(text[first]) != std::string_view::npos;
}

// A text cell as it goes out: with an apostrophe before a formula, which
// spreadsheets show as text and the import takes off again.
std::string formula_guarded(const std::string& text) { return is_formula(text) ? "'" + text : text; }

// Watts as the layout writes them: "5.0W", "50W".
std::string watts_text(double watts) {
  char text[32];
  std::snprintf(text, sizeof text, watts >= 10.0 ? "%.0fW" : "%.1fW", watts);
  return text;
}

// The fields of one channel in the order of channel_csv_columns; emergency
// says whether it is the emergency channel.
std::vector<std::string> channel_fields(const ChannelRecord& r, int channel, bool emergency,
                                        const std::string& step) {
  const int64_t rx = frequency_hz(r.rx_frequency);
  const int64_t tx = frequency_hz(r.tx_frequency);
  std::string duplex, offset = mhz_text(0);
  if (r.tx_frequency == 0.0) {
    duplex = "off";
  } else if (tx != rx && std::llabs(tx - rx) < offset_limit_hz) {
    duplex = tx > rx ? "+" : "-";
    offset = mhz_text(std::llabs(tx - rx));
  } else if (tx != rx) {
    duplex = "split";
    offset = mhz_text(tx);
  }
  if (r.rx_frequency == 0.0 && r.tx_frequency != 0.0) {
    duplex = "split";  // a channel that only transmits, as --all carries it
    offset = mhz_text(tx);
  }
  std::vector<std::string> fields = {std::to_string(channel), formula_guarded(trim_right_blanks(r.tag_text)),
                                     mhz_text(rx), duplex, offset};
  for (std::string& tone : tone_fields(r)) fields.push_back(std::move(tone));
  const std::vector<std::string> rest = {
      "FM",
      step,
      "",
      watts_text(r.tx_low_power == on ? low_power_watts : high_power_watts),
      "",
      "",
      "",
      "",
      "",
      shown(kind_on_off, r.tx_time_out_timer),
      shown(kind_on_off, r.tx_inhibit_timer),
      shown(kind_lock_out, r.lock_out),
      shown(kind_ani_emergency, r.ani_emergency),
      shown(kind_no_yes, emergency ? on : off),
      formula_guarded(trim_right_blanks(r.emergency_code)),
      priority_text(r.priority_mark),
  };
  fields.insert(fields.end(), rest.begin(), rest.end());
  return fields;
}

// A step as the layout writes steps ("6.25", "5.00").
std::string step_text(double step_khz) {
  const int64_t hundredths = std::llround(step_khz * 100.0);
  std::string cents = std::to_string(hundredths % 100);
  if (cents.size() < 2) cents.insert(0, "0");
  return std::to_string(hundredths / 100) + "." + cents;
}

}  // namespace

namespace {

bool exported(const ChannelRecord& r, bool all_columns) {
  return !is_empty_channel(r) || (all_columns && is_transmit_only(r));
}

}  // namespace

std::vector<std::string> channels_left_out(const ProgrammingData& data, bool all_columns) {
  std::vector<std::string> lines;
  for (int channel = 1; channel <= channel_total; ++channel) {
    if (!all_columns && is_transmit_only(data.channels[channel])) {
      lines.push_back(channel_title(channel) +
                      " is left out: it only transmits, and CHIRP has no form for a channel that only transmits "
                      "(--all carries it)");
    }
  }
  return lines;
}

bool holds_a_record(const ProgrammingData& data, bool all_columns) {
  for (int channel = 1; channel <= channel_total; ++channel)
    if (exported(data.channels[channel], all_columns)) return true;
  return false;
}

std::string format_channel_csv(const ProgrammingData& data, const ChannelCsvExport& form) {
  const std::size_t columns = form.all_columns ? channel_csv_columns.size() : layout_column_count;
  std::string out = csv_record(
      std::vector<std::string>(channel_csv_columns.begin(), channel_csv_columns.begin() + columns));
  for (int channel = 1; channel <= channel_total; ++channel) {
    if (!exported(data.channels[channel], form.all_columns)) continue;
    std::vector<std::string> fields = channel_fields(data.channels[channel], channel,
                                                     channel == data.emergency_channel,
                                                     step_text(form.step_khz[static_cast<std::size_t>(channel)]));
    fields.resize(columns);
    out += csv_record(fields);
  }
  return out;
}

namespace {

// The four-iterator form of std::equal also compares lengths, so "Tone" does not match "Tones".
// The casts are needed because tolower is undefined for negative char values.
bool same_words(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

// A number of digits with an optional point and at most `decimals` digits
// after it, in units of 10^-decimals; nothing else is read as one.
std::optional<int64_t> fixed_point(const std::string& text, int decimals) {
  int64_t whole = 0;
  int places = -1;  // digits after the point; -1 before it
  bool digits = false;
  for (char c : text) {
    // Only the first point is taken here; a second one finds places at 0 or more and ends in the
    // refusal below.
    if (c == '.' && places < 0) {
      places = 0;
    } else if (c >= '0' && c <= '9') {
      if (places >= decimals || whole > 1'000'000'000'000) return std::nullopt;
      whole = whole * 10 + (c - '0');
      digits = true;
      if (places >= 0) ++places;
    } else {
      return std::nullopt;
    }
  }
  // Refuses an empty text and a lone point, which would otherwise read as 0.
  if (!digits) return std::nullopt;
  // Scales up for the decimals not written. With six decimals "145.5" arrives as 1455 with one
  // place, and five more factors of ten make 145500000.
  for (int p = std::max(places, 0); p < decimals; ++p) whole *= 10;
  return whole;
}

// The table index of a CTCSS tone ("88.5", "100.0"), 0 when the radio has
// none. 69.3, the standard list's name of the second tone, is the radio's 69.4.
int ctcss_index(const std::string& text) {
  std::optional<int64_t> tenths = fixed_point(text, 1);
  if (tenths && *tenths == second_tone_listed) tenths = second_tone_tenths;
  for (int i = 1; tenths && i <= ctcss_tone_count; ++i)
    if (ctcss_tones[static_cast<std::size_t>(i - 1)] == *tenths) return i;
  return 0;
}

// The table index of a DCS code ("023", "23"), 0 when the radio has none.
int dcs_index(const std::string& text) {
  // Codes are compared as the number their digits spell in decimal, so "023" and "23" both look up
  // 23. The test for a point is needed because fixed_point would accept "23." even with no
  // decimals allowed.
  const std::optional<int64_t> code = text.find('.') == std::string::npos ? fixed_point(text, 0) : std::nullopt;
  for (int i = 1; code && i <= dcs_code_count; ++i)
    if (dcs_codes[static_cast<std::size_t>(i - 1)] == *code) return i;
  return 0;
}

// What a refused tone or code is told: the radio's nearest one, the lower of
// two as near. Empty for a text that is no number.
std::string nearest_tone(const std::string& text, bool dcs) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value)) return "";
  const int count = dcs ? dcs_code_count : ctcss_tone_count;
  int best = 1;
  auto distance = [&](int i) {
    const std::size_t at = static_cast<std::size_t>(i - 1);
    return std::fabs((dcs ? dcs_codes[at] : ctcss_tones[at] / 10.0) - value);
  };
  for (int i = 2; i <= count; ++i)
    if (distance(i) < distance(best)) best = i;
  return dcs ? " (the nearest code of the radio is " + dcs_text(best) + ")"
             : " (the nearest tone of the radio is " + tone_text(best) + ")";
}

// A power as lists write it ("5.0W", "50W", "5 W", "5"), in watts; none for
// any other text.
std::optional<double> watts(std::string text) {
  if (!text.empty() && (text.back() == 'W' || text.back() == 'w'))
    text = trim_blanks(text.substr(0, text.size() - 1));
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos ||
      text.find('.') != text.rfind('.') || text == ".") {
    return std::nullopt;
  }
  return std::strtod(text.c_str(), nullptr);
}

// The value (1, 2, ...) whose text a kind shows, 0 for none.
int16_t shown_value(int kind, int count, const std::string& text) {
  // Searches the texts the export writes, so an exported option reads back to its value. Zero is
  // free to mean "no match" because values start at 1.
  for (int v = 1; v <= count; ++v)
    if (same_words(text, shown(kind, v))) return static_cast<int16_t>(v);
  return 0;
}

// The editor's message as one line.
std::string message_line(const char* text) {
  // The messages carry '|' between their parts; "A|B" comes out as "A B".
  std::string line = text;
  std::replace(line.begin(), line.end(), '|', ' ');
  return trim_blanks(line);
}

// One record of the list, read into the base channel of its location.
class RecordReader {
 public:
  // Keeps references to both arguments, so the column positions and the record must outlive the
  // reader.
  RecordReader(const std::array<int, column_total>& columns, const CsvRecord& record)
      : columns_(columns), record_(record) {}

  // The problem, or empty when the channel reads; then channel(), flag() and
  // the record hold it. base_emergency is the emergency channel of the base.
  std::string read(int location, const ChannelRecord& base, int16_t base_emergency);

  const ChannelRecord& channel() const { return r_; }
  int16_t flag() const { return flag_; }
  bool is_empty() const { return empty_; }
  ChannelRecord& channel() { return r_; }
  // Why the record is taken otherwise than it says, or although the editor
  // would not take it so: one line each.
  const std::vector<std::string>& warnings() const { return warnings_; }
  void warn(std::string text) { warnings_.push_back(std::move(text)); }
  // The frequency texts as the rules read them.
  const std::string& rx_text() const { return rx_text_; }
  const std::string& tx_text() const { return tx_text_; }

  bool has(Column c) const {
    const int i = columns_[c];
    return i >= 0;
  }
  std::string cell(Column c) const {
    const int i = columns_[c];
    if (i < 0 || static_cast<std::size_t>(i) >= record_.fields.size()) return "";
    return trim_blanks(record_.fields[static_cast<std::size_t>(i)]);
  }
  // A text cell as the channel holds it: blanks after it dropped, and the
  // apostrophe that the export puts before a formula taken off.
  std::string text_cell(Column c) const {
    const int i = columns_[c];
    if (i < 0 || static_cast<std::size_t>(i) >= record_.fields.size()) return "";
    std::string text = trim_right_blanks(record_.fields[static_cast<std::size_t>(i)]);
    if (text.starts_with('\'') && is_formula(std::string_view(text).substr(1))) text.erase(0, 1);
    return text;
  }
  // "Column value", as a problem names the cell.
  std::string named(Column c) const {
    const std::string value = cell(c);
    return value.empty() ? column_name(c) + " (blank)" : column_name(c) + " " + quoted_cell(value);
  }

 private:
  std::string read_frequencies(const ChannelRecord& base);
  std::string read_tones(const ChannelRecord& base);
  std::string read_tone_side(char polarity, const std::string& side, Column code_column, int16_t& type,
                             int16_t& index);
  std::string read_options();
  std::string read_option(Column c, int kind, int count, int16_t& field);

  const std::array<int, column_total>& columns_;
  const CsvRecord& record_;
  ChannelRecord r_;
  int16_t flag_ = off;
  bool empty_ = false;
  bool receive_only_ = false, transmit_only_ = false;
  std::string rx_text_, tx_text_;
  std::vector<std::string> warnings_;
};

std::string RecordReader::read(int location, const ChannelRecord& base, int16_t base_emergency) {
  r_ = base;
  flag_ = location == base_emergency ? on : off;
  std::string problem = read_frequencies(base);
  if (!problem.empty() || empty_) return problem;
  if (problem = read_tones(base); !problem.empty()) return problem;
  if (problem = read_options(); !problem.empty()) return problem;

  if (has(name_column)) {
    // Leading blanks go as the data file reader drops them; a comma or a quote
    // would end or open the value in the data file.
    const std::string full = text_cell(name_column);
    const std::string name = fixed_text(trim_blanks(full), tag_text_length);
    for (char c : name) {
      if (c < ' ' || c > '~' || c == ',') {
        return named(name_column) +
               " holds a character the channel tag cannot keep (plain ASCII letters, "
               "digits and marks only, no comma)";
      }
    }
    if (trim_blanks(full).size() > tag_text_length) {
      warn(named(name_column) + " is cut to the " + std::to_string(tag_text_length) +
           " characters of the channel tag: " + trim_right_blanks(name));
    }
    r_.tag_text = name;
  }
  if (has(mode_column)) {
    const std::string mode = cell(mode_column);
    // The radio has one bandwidth, which both names describe.
    if (!mode.empty() && !same_words(mode, "FM") && !same_words(mode, "NFM")) {
      return named(mode_column) + " is not FM or NFM: the radio sends and receives FM only";
    }
  }
  if (has(power_column)) {
    // Watts go to the nearer level as the ear hears power, in decibels: below
    // the geometric mean of the two levels is low power.
    const std::string power = cell(power_column);
    const std::optional<double> w = watts(power);
    if (power.empty() || same_words(power, "High") || (w && *w * *w >= high_power_watts * low_power_watts)) {
      r_.tx_low_power = off;
    } else if (same_words(power, "Low") || w) {
      r_.tx_low_power = on;
    } else {
      return named(power_column) + " is not a power in watts (5.0W), High or Low";
    }
  }
  return "";
}

std::string RecordReader::read_frequencies(const ChannelRecord& base) {
  const std::string rx_cell = cell(frequency_column);
  const std::optional<int64_t> rx = rx_cell.empty() ? 0 : fixed_point(rx_cell, 6);
  if (!rx) return named(frequency_column) + " is not a frequency in MHz with at most six decimals";
  if (*rx == 0 && !same_words(cell(duplex_column), "split")) {
    // As the editor stores a channel without a receive frequency: empty,
    // whatever else the record says.
    empty_ = true;
    return "";
  }
  const int64_t base_rx = frequency_hz(base.rx_frequency), base_tx = frequency_hz(base.tx_frequency);
  const bool base_split = std::llabs(base_tx - base_rx) >= offset_limit_hz;
  std::string duplex = cell(duplex_column);
  if (!has(duplex_column) && !is_empty_channel(base)) {
    // The base channel's way of transmitting: receive only, the same
    // transmit frequency beyond an offset's reach, else the same offset.
    duplex = base.tx_frequency == 0.0 ? "off" : base_split ? "split" : base_tx > base_rx ? "+" : "-";
  }
  const std::string offset_cell = cell(offset_column);
  std::optional<int64_t> offset = offset_cell.empty() ? 0 : fixed_point(offset_cell, 6);
  if (!has(offset_column) || (!has(duplex_column) && !is_empty_channel(base))) {
    offset = same_words(duplex, "split") ? base_tx : std::llabs(base_tx - base_rx);
  }
  int64_t tx = *rx;
  if (same_words(duplex, "off")) {
    tx = 0;
  } else if (!duplex.empty() && !offset) {
    return named(offset_column) + " is not a frequency in MHz with at most six decimals";
  } else if (duplex == "+") {
    tx = *rx + *offset;
  } else if (duplex == "-") {
    tx = *rx - *offset;
    if (tx < 0) return named(offset_column) + " is larger than the receive frequency";
  } else if (same_words(duplex, "split")) {
    tx = *offset;
  } else if (!duplex.empty()) {
    return named(duplex_column) + " is not blank, +, -, split or off";
  }
  if (*rx == 0 && tx == 0) {
    empty_ = true;
    return "";
  }
  receive_only_ = tx == 0;
  // A channel that only transmits: the data file holds it, the editor stores
  // it empty.
  transmit_only_ = *rx == 0;
  // What a frequency holds below a hertz has no column; the base keeps it.
  r_.rx_frequency = frequency_hz(base.rx_frequency) == *rx ? base.rx_frequency : static_cast<double>(*rx) / 1e6;
  r_.tx_frequency = frequency_hz(base.tx_frequency) == tx && (tx != 0 || base.tx_frequency == 0.0)
                        ? base.tx_frequency
                        : static_cast<double>(tx) / 1e6;
  rx_text_ = mhz_text(*rx);
  tx_text_ = mhz_text(tx);
  return "";
}

// One way of a tone mode: side "Tone", "DTCS" or empty, its tone or code
// from code_column; polarity the letter N or R of a DCS code.
std::string RecordReader::read_tone_side(char polarity, const std::string& side, Column c, int16_t& type,
                                         int16_t& index) {
  if (side.empty()) {
    type = tone_none;
    return "";
  }
  if (same_words(side, "Tone")) {
    index = static_cast<int16_t>(ctcss_index(cell(c)));
    if (index == 0) return named(c) + " is not a CTCSS tone of the radio" + nearest_tone(cell(c), false);
    type = tone_ctcss;
    return "";
  }
  index = static_cast<int16_t>(dcs_index(cell(c)));
  if (index == 0) return named(c) + " is not a DCS code of the radio" + nearest_tone(cell(c), true);
  type = std::toupper(static_cast<unsigned char>(polarity)) == 'R' ? tone_dcs_invert : tone_dcs_noninvert;
  return "";
}

std::string RecordReader::read_tones(const ChannelRecord& base) {
  // Without a Tone column the channel keeps the base channel's tones.
  if (!has(tone_column)) return "";
  const std::string mode = cell(tone_column);
  std::string polarity = cell(polarity_column);
  if (!has(polarity_column)) polarity = {polarity_letter(base.tx_tone_type), polarity_letter(base.rx_tone_type)};
  std::string tx_side, rx_side;
  // Cross and Tone send on rToneFreq or DtcsCode and receive on cToneFreq or
  // RxDtcsCode; TSQL and DTCS take one tone or code both ways.
  Column tx_tone = r_tone_column, rx_tone = c_tone_column, tx_code = dtcs_column, rx_code = rx_dtcs_column;
  if (mode.empty()) {
  } else if (same_words(mode, "Tone")) {
    tx_side = "Tone";
  } else if (same_words(mode, "TSQL")) {
    tx_side = rx_side = "Tone";
    tx_tone = c_tone_column;
  } else if (same_words(mode, "DTCS")) {
    tx_side = rx_side = "DTCS";
    rx_code = dtcs_column;
  } else if (same_words(mode, "Cross")) {
    const std::string cross = cell(cross_column).empty() ? "Tone->Tone" : cell(cross_column);
    const std::size_t arrow = cross.find("->");
    tx_side = cross.substr(0, std::min(arrow, cross.size()));
    rx_side = arrow == std::string::npos ? "?" : cross.substr(arrow + 2);
    auto known = [](const std::string& s) { return s.empty() || same_words(s, "Tone") || same_words(s, "DTCS"); };
    if (!known(tx_side) || !known(rx_side) || (tx_side.empty() && rx_side.empty())) {
      return named(cross_column) +
             " is not a cross mode (Tone->Tone, Tone->DTCS, DTCS->Tone, DTCS->DTCS, "
             "Tone->, DTCS->, ->Tone or ->DTCS)";
    }
  } else if (same_words(mode, "TSQL-R") || same_words(mode, "DTCS-R")) {
    return named(tone_column) + " is a tone mode the radio does not have (no reverse tone squelch)";
  } else {
    return named(tone_column) + " is not a tone mode (blank, Tone, TSQL, DTCS or Cross)";
  }
  // A side without a frequency sends or hears no tone: CHIRP marks a channel
  // that only receives with Duplex off and keeps its tone mode.
  if (receive_only_ && !tx_side.empty()) {
    warn(named(duplex_column) + ": the channel only receives, so the transmit side of " + named(tone_column) +
         " is dropped");
    tx_side.clear();
  }
  if (transmit_only_ && !rx_side.empty()) {
    warn(named(frequency_column) + ": the channel only transmits, so the receive side of " + named(tone_column) +
         " is dropped");
    rx_side.clear();
  }
  const bool tx_dcs = same_words(tx_side, "DTCS"), rx_dcs = same_words(rx_side, "DTCS");
  if ((tx_dcs || rx_dcs) && (polarity.size() != 2 || polarity.find_first_not_of("NRnr") != std::string::npos)) {
    return named(polarity_column) + " is not two letters N or R (transmit, then receive)";
  }
  int16_t tx_type = tone_none, rx_type = tone_none;
  int16_t tx_index = 1, rx_index = 1;
  const char tx_polarity = polarity.size() == 2 ? polarity[0] : 'N';
  const char rx_polarity = polarity.size() == 2 ? polarity[1] : 'N';
  if (std::string p = read_tone_side(tx_polarity, tx_side, tx_dcs ? tx_code : tx_tone, tx_type, tx_index);
      !p.empty())
    return p;
  if (std::string p = read_tone_side(rx_polarity, rx_side, rx_dcs ? rx_code : rx_tone, rx_type, rx_index);
      !p.empty())
    return p;
  if (!tone_types_combine(rx_type, tx_type)) {
    // The radio and the data file hold CTCSS one way and DCS the other; only
    // the editor's stepping of the tone types keeps them apart.
    warn(named(cross_column) + ": the channel editor pairs " +
         (rx_type == tone_ctcss ? "a CTCSS receive tone with a CTCSS transmit tone or none"
                                : "a DCS receive code with a DCS transmit code or none") +
         "; the data file keeps this pair as it is");
  }
  // An index kept under NO TONE stays, as the editor leaves it, unless the
  // channel had a tone there before.
  if (rx_type == tone_none) rx_index = base.rx_tone_type > tone_none ? 1 : base.rx_tone_index;
  if (tx_type == tone_none) tx_index = base.tx_tone_type > tone_none ? 1 : base.tx_tone_index;
  // The tone of a side without a frequency is nothing a list can say; a
  // base channel of the same kind keeps its own.
  if (receive_only_ && base.tx_frequency == 0.0 && !is_empty_channel(base)) {
    tx_type = base.tx_tone_type;
    tx_index = base.tx_tone_index;
  }
  if (transmit_only_ && is_transmit_only(base)) {
    rx_type = base.rx_tone_type;
    rx_index = base.rx_tone_index;
  }
  r_.rx_tone_type = rx_type;
  r_.tx_tone_type = tx_type;
  r_.rx_tone_index = rx_index;
  r_.tx_tone_index = tx_index;
  return "";
}

std::string RecordReader::read_option(Column c, int kind, int count, int16_t& field) {
  // A missing column leaves the field as the base has it; a blank cell instead selects the
  // option's first value.
  if (!has(c)) return "";
  const std::string text = cell(c);
  const int16_t value = text.empty() ? int16_t{1} : shown_value(kind, count, text);
  if (value == 0) {
    std::string texts;
    // Lists the permitted texts from the same source as the match: three values A, B and C give
    // "A, B or C".
    for (int v = 1; v <= count; ++v) texts += (v == 1 ? "" : v == count ? " or " : ", ") + shown(kind, v);
    return named(c) + " is not " + texts;
  }
  field = value;
  return "";
}

std::string RecordReader::read_options() {
  const std::pair<Column, int16_t*> on_offs[] = {{time_out_column, &r_.tx_time_out_timer},
                                                 {inhibit_column, &r_.tx_inhibit_timer}};
  for (auto [c, field] : on_offs)
    if (std::string p = read_option(c, kind_on_off, 2, *field); !p.empty()) return p;
  if (std::string p = read_option(lock_out_column, kind_lock_out, 3, r_.lock_out); !p.empty()) return p;
  if (std::string p = read_option(ani_emergency_column, kind_ani_emergency, 3, r_.ani_emergency); !p.empty())
    return p;
  if (std::string p = read_option(emergency_channel_column, kind_no_yes, 2, flag_); !p.empty()) return p;
  if (has(priority_column)) {
    const std::string text = cell(priority_column);
    int16_t mark = 0;
    for (int16_t m = 1; m <= priority_mark_count; ++m)
      if (text.empty() || same_words(text, priority_text(m))) mark = text.empty() ? int16_t{1} : m;
    if (mark == 0) return named(priority_column) + " is not OFF, FIRST or SECOND";
    r_.priority_mark = mark;
  }
  if (has(emergency_code_column)) {
    // As the code field takes it: upper-cased, up to 32 characters. Blanks
    // between the characters stay, as data files hold them; blanks before
    // the first go, as the data file reader would drop them on the next load.
    std::string code = text_cell(emergency_code_column);
    if (const std::size_t first = code.find_first_not_of(' '); first != 0 && first != std::string::npos) {
      warn(named(emergency_code_column) + " loses its leading blanks, which no data file keeps");
      code.erase(0, first);
    }
    if (code.size() > emergency_code_limit) {
      return named(emergency_code_column) + " is longer than " + std::to_string(emergency_code_limit) +
             " characters";
    }
    for (char& c : code) {
      if (c != ' ') c = platform::code_character(c);
      if (c == 0) return named(emergency_code_column) + " holds a character that no code can hold";
    }
    r_.emergency_code = fixed_text(code, emergency_code_length);
  }
  return "";
}

}  // namespace

namespace {

// A field named by its column and the value the channel holds there, and
// whether the base channel gave it.
std::string held_value(const RecordReader& reader, Column c) {
  const ChannelRecord& r = reader.channel();
  std::string value;
  switch (c) {
    case time_out_column:
      value = shown(kind_on_off, r.tx_time_out_timer);
      break;
    case inhibit_column:
      value = shown(kind_on_off, r.tx_inhibit_timer);
      break;
    case lock_out_column:
      value = shown(kind_lock_out, r.lock_out);
      break;
    case ani_emergency_column:
      value = shown(kind_ani_emergency, r.ani_emergency);
      break;
    case tone_column:
      return "the base channel's RX tone";
    case duplex_column:
      return "the base channel's TX tone";
    default:
      return reader.named(c);
  }
  return column_name(c) + " " + value + (reader.has(c) ? "" : " (the base channel's)");
}

// The option the channel editor refuses on this channel, turned off.
void turn_off(ChannelRecord& r, Column c) {
  switch (c) {
    case time_out_column:
      r.tx_time_out_timer = off;
      break;
    case inhibit_column:
      r.tx_inhibit_timer = off;
      break;
    case lock_out_column:
      r.lock_out = lock_out_off;
      break;
    case ani_emergency_column:
      r.ani_emergency = ani_emergency_off;
      break;
    case tone_column:
      r.rx_tone_type = tone_none;
      break;
    default:
      r.tx_tone_type = tone_none;
      break;
  }
}

// The channel editor's checks, in its order: the fields, then the codes that
// the signalling needs. A frequency out of the band or a code the radio
// cannot send refuses the record; an option that the rest of the channel or
// the common data does not allow is turned off, one warning line each, so
// that the record's frequencies and tones win over options that a list
// (CHIRP's above all) may not even say.
std::string settle_options(RecordReader& reader, int channel, ProgrammingData& data) {
  ChannelRecord& r = reader.channel();
  const std::string code = trim_right_blanks(r.emergency_code);
  auto turned_off = [&](Column c, const char* message) {
    reader.warn("Location " + std::to_string(channel) + ": " + held_value(reader, c) +
                " is turned off: " + message_line(message));
    turn_off(r, c);
  };
  if (r.ani_emergency == ani_emergency_emergency && reader.flag() != on) {
    turned_off(ani_emergency_column, "EMERGENCY is for the emergency channel only (EmergencyChannel YES)");
  }
  for (int field = 1; field <= (r.ani_emergency == ani_emergency_emergency ? 11 : 10); ++field) {
    const std::string& text = field <= 2 ? reader.rx_text() : field <= 6 ? reader.tx_text() : code;
    const FieldRefusal refusal = channel_field_refusal(data, field, r.rx_tone_type, r.tx_tone_type,
                                                       r.tx_time_out_timer, r.tx_inhibit_timer, r.lock_out,
                                                       r.ani_emergency, text);
    if (!refusal.refused()) continue;
    switch (static_cast<ChannelField>(field)) {
      case ChannelField::rx_frequency:
        return reader.named(frequency_column) + ": " + message_line(refusal.text);
      case ChannelField::tx_frequency:
        return reader.named(reader.cell(duplex_column).empty() ? frequency_column : offset_column) + ": " +
               message_line(refusal.text);
      case ChannelField::rx_tone_type:  // only a base channel's tone on a channel that only transmits
        turned_off(tone_column, refusal.text);
        break;
      case ChannelField::tx_tone_type:
        turned_off(duplex_column, refusal.text);
        break;
      case ChannelField::time_out:
        turned_off(time_out_column, refusal.text);
        break;
      case ChannelField::inhibit:
        turned_off(inhibit_column, refusal.text);
        break;
      case ChannelField::lock_out:
        turned_off(lock_out_column, refusal.text);
        break;
      case ChannelField::ani_emergency:
        turned_off(ani_emergency_column, refusal.text);
        break;
      default:
        return reader.named(emergency_code_column) + ": " + message_line(refusal.text);
    }
  }
  const FieldRefusal refusal = signalling_refusal(data.common, r.ani_emergency, code);
  if (refusal.refused()) turned_off(ani_emergency_column, refusal.text);
  return "";
}

// A record without any fields counts as blank too, since all_of is true for an empty range.
bool is_blank(const CsvRecord& record) {
  return std::all_of(record.fields.begin(), record.fields.end(),
                     [](const std::string& f) { return trim_blanks(f).empty(); });
}

// A line the list keeps for people, as open radio tools write them.
bool is_comment(const CsvRecord& record) { return !record.fields.empty() && record.fields[0].starts_with('#'); }

// The columns of the header, by name without regard to case; other names are
// passed over. An empty text when every column is named once at most.
std::string find_columns(const CsvRecord& header, bool renumber, std::array<int, column_total>& columns) {
  columns.fill(-1);
  for (std::size_t i = 0; i < header.fields.size(); ++i) {
    const std::string name = trim_blanks(header.fields[i]);
    for (int c = 0; c < column_total; ++c) {
      if (!same_words(name, channel_csv_columns[static_cast<std::size_t>(c)])) continue;
      if (columns[static_cast<std::size_t>(c)] >= 0) return "the column " + quoted_cell(name) + " is named twice";
      columns[static_cast<std::size_t>(c)] = static_cast<int>(i);
    }
  }
  for (Column c : {location_column, frequency_column}) {
    if (columns[c] < 0 && !(c == location_column && renumber)) {
      return "not a channel list: its header names no " + column_name(c) + " column";
    }
  }
  // A list with one tone column holds that tone both ways, and one with one
  // DCS code column that code both ways, as the tools that write them mean.
  if (columns[r_tone_column] < 0) columns[r_tone_column] = columns[c_tone_column];
  if (columns[c_tone_column] < 0) columns[c_tone_column] = columns[r_tone_column];
  if (columns[rx_dtcs_column] < 0) columns[rx_dtcs_column] = columns[dtcs_column];
  return "";
}

std::string band_name(int16_t band) { return band == band_u ? "band U" : "band V"; }
std::string band_range(int16_t band) { return band == band_u ? "402-512 MHz" : "138-175 MHz"; }

// The band of the whole list, from the receive frequency of every record
// that lies in a band, before any record is measured: the band most records
// lie in, the first one's on a tie. A list of both bands gives one problem,
// on the first record of the other band.
int16_t list_band(const std::vector<const CsvRecord*>& records, int frequency_index,
                  std::vector<CsvProblem>& problems) {
  std::array<int, 3> count{}, first_line{};
  int16_t first = band_unset;
  for (const CsvRecord* record : records) {
    if (frequency_index < 0 || static_cast<std::size_t>(frequency_index) >= record->fields.size()) continue;
    const std::optional<int64_t> hz = fixed_point(
        trim_blanks(record->fields[static_cast<std::size_t>(frequency_index)]), 6);
    const int16_t band = hz ? band_of_frequency(static_cast<double>(*hz) / 1e6) : band_unset;
    if (band == band_unset) continue;
    if (count[static_cast<std::size_t>(band)]++ == 0) first_line[static_cast<std::size_t>(band)] = record->line;
    if (first == band_unset) first = band;
  }
  const int u = count[band_u], v = count[band_v];
  const int16_t band = u > v ? band_u : v > u ? band_v : first;
  if (u > 0 && v > 0) {
    const int16_t other = band == band_u ? band_v : band_u;
    problems.push_back({first_line[static_cast<std::size_t>(other)],
                        "the list mixes bands: " + std::to_string(count[static_cast<std::size_t>(band)]) +
                            " records of " + band_name(band) + ", " +
                            std::to_string(count[static_cast<std::size_t>(other)]) + " of " + band_name(other) +
                            " (the first on this line); the radio has one band, so every record is measured "
                            "against " +
                            band_name(band) + " (" + band_range(band) + ")"});
  }
  return band;
}

// A line the import reads: no blank line, no comment.
bool is_read(const CsvRecord& record) { return !is_blank(record) && !is_comment(record); }

// The fields kept of each record: as many as a list of every column with
// room to spare; a longer record is refused by its count alone.
constexpr std::size_t kept_fields = 256;

// Channel A as refresh_channel_a makes it from the emergency channel.
ChannelRecord copy_for_channel_a(const ChannelRecord& emergency) {
  ChannelRecord copy = emergency;
  if (copy.ani_emergency == ani_emergency_emergency) {
    copy.ani_emergency = ani_emergency_off;
    copy.emergency_code = fixed_text("", emergency_code_length);
  }
  return copy;
}

}  // namespace

ChannelCsvImport import_channel_csv(std::string_view text, const ProgrammingData& base, bool renumber) {
  // The header and one record more than the radio has channels are all that
  // is read; memory stays bounded whatever the list holds.
  const CsvText csv = parse_csv(text, {kept_fields, is_read, 2 + channel_total});
  if (!csv.problem.empty()) return {base, {{csv.problem_line, "not a CSV file: " + csv.problem}}, {}};
  std::vector<const CsvRecord*> records;
  for (const CsvRecord& record : csv.records) records.push_back(&record);
  if (records.empty()) return {base, {{1, "not a channel list: it holds no header"}}, {}};
  const CsvRecord& header = *records.front();
  records.erase(records.begin());
  std::array<int, column_total> columns{};
  if (std::string problem = find_columns(header, renumber, columns); !problem.empty()) {
    return {base, {{header.line, problem}}, {}};
  }
  // A list without a record would empty every channel of the base.
  if (records.empty()) {
    return {base,
            {{header.line, "the list holds no channel record, so it would empty every channel; nothing is taken"}},
            {}};
  }

  ChannelCsvImport result{.data = base, .problems = {}, .warnings = {}};
  ProgrammingData& data = result.data;
  std::vector<CsvProblem>& problems = result.problems;
  if (data.band == band_unset) data.band = list_band(records, columns[frequency_column], problems);
  std::array<int, channel_total + 1> line_of{};  // the record of each location
  std::array<bool, channel_total + 1> changed{};
  ChannelRecord a_record;  // channel A as the list's record for it reads
  int emergency_line = 0;
  int count = 0;
  for (const CsvRecord* record : records) {
    const int line = record->line;
    auto refuse = [&](std::string reason) { problems.push_back({line, std::move(reason)}); };
    if (++count > channel_total) {
      refuse("more than " + std::to_string(channel_total) + " channel records: this is the " +
             std::to_string(count) + "th, and the radio has 13 channels (1 to 12 and A)");
      break;
    }
    if (record->field_count != header.field_count) {
      // As CHIRP refuses a short row; a long one is as likely a shifted cell.
      refuse("the record has " + std::to_string(record->field_count) + " fields and the header " +
             std::to_string(header.field_count));
      continue;
    }
    RecordReader reader(columns, *record);
    int channel = count;
    if (!renumber) {
      const std::optional<int64_t> location = fixed_point(reader.cell(location_column), 0);
      if (!location || *location < 1 || *location > channel_total) {
        const bool number = location.has_value();
        refuse(reader.named(location_column) + " is not a channel (1 to 13, 13 for channel A)" +
               (number ? ": use --renumber to take the records in order as channels 1 to 13" : ""));
        continue;
      }
      channel = static_cast<int>(*location);
    }
    if (line_of[static_cast<std::size_t>(channel)] != 0) {
      refuse(reader.named(location_column) + " is given twice (also on line " +
             std::to_string(line_of[static_cast<std::size_t>(channel)]) + ")");
      continue;
    }
    line_of[static_cast<std::size_t>(channel)] = line;
    const ChannelRecord& was = base.channels[channel];
    const int16_t was_flag = channel == base.emergency_channel ? on : off;
    std::string problem = reader.read(channel, was, base.emergency_channel);
    // A record that says what the base channel holds changes nothing, and
    // says nothing: the data file keeps the channel as it is.
    const bool same = problem.empty() && !reader.is_empty() && reader.channel() == was &&
                      reader.flag() == was_flag;
    if (problem.empty() && !reader.is_empty() && !same) problem = settle_options(reader, channel, data);
    if (problem.empty() && !reader.is_empty() && reader.flag() == on) {
      if (emergency_line != 0) {
        problem = "EmergencyChannel YES: line " + std::to_string(emergency_line) +
                  " makes another channel the emergency channel";
      }
      emergency_line = line;
    }
    if (!problem.empty()) {
      refuse(std::move(problem));
      continue;
    }
    const ChannelRecord stored = reader.is_empty() ? ChannelRecord{} : reader.channel();
    if (channel == channel_total) a_record = same ? was : stored;
    if (same) continue;
    for (const std::string& warning : reader.warnings()) result.warnings.push_back({line, warning});
    changed[static_cast<std::size_t>(channel)] = true;
    store_channel_record(data, stored, channel, reader.is_empty() ? off : reader.flag());
  }
  // A channel the list leaves out is empty; an empty base channel keeps what
  // the data file holds for it.
  for (int channel = 1; channel <= channel_total; ++channel) {
    if (line_of[static_cast<std::size_t>(channel)] == 0 && !is_empty_channel(base.channels[channel])) {
      changed[static_cast<std::size_t>(channel)] = true;
      store_channel_record(data, ChannelRecord{}, channel, off);
    }
  }
  // Channel A follows the emergency channel 1 to 12 when the list changes
  // that channel or the designation, as the editor's save makes it; else it
  // stays as the data file holds it. A record that changes channel A is kept
  // as it says.
  const int16_t emergency = data.emergency_channel;
  const int a_line = line_of[channel_total];
  ChannelRecord& channel_a_record = data.channels[channel_total];
  if (emergency >= 1 && emergency < channel_total) {
    const bool emergency_changed = emergency != base.emergency_channel ||
                                   changed[static_cast<std::size_t>(emergency)];
    const ChannelRecord copy = copy_for_channel_a(data.channels[emergency]);
    if (a_line != 0 && changed[channel_total]) {
      channel_a_record = a_record;
      if (a_record != copy) {
        result.warnings.push_back(
            {a_line, "Location 13: channel A is kept as the list gives it, not as the copy of emergency channel " +
                         std::to_string(emergency) + "; the channel editor makes it the copy when channel " +
                         std::to_string(emergency) + " is next saved"});
      }
    } else {
      channel_a_record = emergency_changed ? copy : base.channels[channel_total];
    }
  }
  if (!problems.empty()) {
    std::stable_sort(problems.begin(), problems.end(),
                     [](const CsvProblem& a, const CsvProblem& b) { return a.line < b.line; });
    data = base;
  }
  std::stable_sort(result.warnings.begin(), result.warnings.end(),
                   [](const CsvProblem& a, const CsvProblem& b) { return a.line < b.line; });
  return result;
}

}  // namespace qm590
