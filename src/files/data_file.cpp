#include "files/data_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "model/defaults.h"
#include "model/number_text.h"
#include "platform/dos_files.h"

namespace qm590 {
namespace {

// Takes the values of a data file one after the other.
class DataFileReader {
 public:
  // The bytes must outlive the reader.
  explicit DataFileReader(std::string_view bytes) : bytes_(bytes) {}

  // How many values were found before the end of the file.
  int values_found() const { return values_; }
  // The next value as text; false (text untouched) at the end of the file.
  bool read_text(std::string& text);
  // The next value as a number; false (value untouched) at the end of the
  // file or when the value is not a number.
  bool read_number(double& value);
  // Number values for the two kinds of fields: a real takes any finite
  // number, an integer only a whole number from -32768 to 32767.
  void read_real(double& value);
  void read_integer(int16_t& value);

 private:
  int peek() const { return position_ < bytes_.size() ? static_cast<unsigned char>(bytes_[position_]) : -1; }
  void next() { ++position_; }
  // Takes the characters of one value, at most the limit, and leaves the
  // reader on the character that ends it. False at the end of the file.
  bool take_value(bool number, std::string& value);
  // Passes over the comma or the line end that ends a value.
  void pass_separator();

  std::string_view bytes_;
  std::size_t position_ = 0;
  bool overlong_ = false;  // the last value went on past the limit
  int values_ = 0;
};

// The order of the values in the file, shared by the writer and the reader.
// A text of length 0 keeps its length; the codes have fixed lengths.
template <class Common, class Visitor>
void visit_common(Common& c, Visitor& v) {
  v.integer(c.battery_save);  // line 4
  v.integer(c.battery_save_on_time);
  v.integer(c.battery_save_off_time);
  v.integer(c.battery_save_resume_time);
  v.integer(c.time_out_timer);  // line 8
  v.real(c.tx_time_out_time);
  v.integer(c.tx_inhibit_time);
  v.real(c.extra_time_1);  // line 11
  v.integer(c.extra_switch_3);
  v.integer(c.ctcss_reverse_burst);
  v.integer(c.dtmf_signalling);
  v.integer(c.dtmf_flag);  // line 15
  v.integer(c.first_delay);
  v.integer(c.tone_on);
  v.integer(c.tone_off);
  v.integer(c.ani_transmit_timing);
  v.text(c.ani_code, 0);  // line 20
  v.integer(c.extra_switch_2);
  v.real(c.extra_time_2);  // line 22
}

template <class Record, class Visitor>
void visit_channel(Record& r, Visitor& v) {
  v.real(r.rx_frequency);
  v.real(r.tx_frequency);
  v.integer(r.rx_tone_type);
  v.integer(r.tx_tone_type);
  v.integer(r.rx_tone_index);
  v.integer(r.tx_tone_index);
  v.integer(r.tx_time_out_timer);
  v.integer(r.tx_inhibit_timer);
  v.integer(r.lock_out);
  v.integer(r.tx_low_power);
  v.integer(r.ani_emergency);
  v.text(r.emergency_code, emergency_code_length);
  v.integer(r.priority_mark);
  v.text(r.tag_text, tag_text_length);
}

// A text is written as it is, except for the characters that would end its
// value early when the file is read: a comma or a line end becomes a blank.
// The dialogs never let them be typed; a read from a radio may bring them.
std::string text_line(const std::string& text) {
  std::string line = text;
  std::replace_if(
      line.begin(), line.end(), [](char c) { return c == ',' || c == '\r' || c == '\n'; }, ' ');
  return line;
}

struct LineWriter {
  std::vector<std::string>& lines;
  void integer(int16_t value) { lines.push_back(number_field(value)); }
  void real(double value) { lines.push_back(number_field(value)); }
  void text(const std::string& value, std::size_t length) {
    if (length != 0) {
      lines.push_back(text_line(fixed_text(value, length)));
    } else {
      lines.push_back(value.empty() ? std::string(" ") : text_line(value));
    }
  }
};

struct ValueReader {
  DataFileReader& reader;
  void integer(int16_t& value) { reader.read_integer(value); }
  void real(double& value) { reader.read_real(value); }
  void text(std::string& value, std::size_t length) {
    std::string read;
    if (!reader.read_text(read)) return;
    value = length != 0 ? fixed_text(read, length) : read;
  }
};

// The whole text must be a decimal number; a "+" may stand before it.
bool parse_number(std::string_view text, double& value) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return false;
  }
  double parsed = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::general);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

bool is_line_end(int c) { return c == '\r' || c == '\n'; }

bool DataFileReader::take_value(bool number, std::string& value) {
  if (peek() < 0) return false;
  ++values_;
  while (peek() == ' ') next();
  value.clear();
  overlong_ = false;
  for (int c = peek(); c >= 0 && c != ',' && !is_line_end(c) && !(number && c == ' '); c = peek()) {
    if (value.size() < data_file_value_limit) {
      value.push_back(static_cast<char>(c));
    } else {
      overlong_ = true;
    }
    next();
  }
  return true;
}

void DataFileReader::pass_separator() {
  int c = peek();
  if (c == ',') {
    next();
  } else if (c == '\r') {
    next();
    if (peek() == '\n') next();
  } else if (c == '\n') {
    next();
  }
}

bool DataFileReader::read_text(std::string& text) {
  std::string value;
  if (!take_value(false, value)) return false;
  pass_separator();
  text = std::move(value);
  return true;
}

bool DataFileReader::read_number(double& value) {
  std::string field;
  if (!take_value(true, field)) return false;
  // Blanks after a number are passed over up to the comma or the line end;
  // anything else there starts the next value.
  while (peek() == ' ') next();
  pass_separator();
  // A number cut at the limit would read as another number.
  return !overlong_ && parse_number(field, value);
}

void DataFileReader::read_real(double& value) { read_number(value); }

void DataFileReader::read_integer(int16_t& value) {
  double number = 0;
  if (!read_number(number)) return;
  if (number != std::floor(number) || number < -32768 || number > 32767) return;
  value = static_cast<int16_t>(number);
}

bool read_tag(DataFileReader& reader) {
  std::string tag;
  return reader.read_text(tag) && tag == data_file_tag;
}

// Lines 2 to 22: the band, the emergency channel (kept apart until the
// channels are read) and the common data.
void read_settings(DataFileReader& reader, ProgrammingData& data, int16_t& emergency) {
  reader.read_integer(data.band);
  reader.read_integer(emergency);
  if (emergency < 0 || emergency > channel_total) emergency = 0;
  ValueReader values{reader};
  visit_common(data.common, values);
}

void read_channel(DataFileReader& reader, ChannelRecord& record) {
  ValueReader values{reader};
  visit_channel(record, values);
}

}  // namespace

std::vector<std::string> data_file_lines(const ProgrammingData& data) {
  std::vector<std::string> lines;
  lines.reserve(data_file_line_count);
  lines.emplace_back(data_file_tag);
  LineWriter writer{lines};
  writer.integer(data.band);
  writer.integer(data.emergency_channel);
  visit_common(data.common, writer);
  for (int c = 1; c <= channel_total; ++c) visit_channel(data.channels[c], writer);
  return lines;
}

std::string format_data_file(const ProgrammingData& data) {
  std::string file;
  for (const std::string& line : data_file_lines(data)) file += line + "\r\n";
  return file;
}

bool read_data_file(std::string_view bytes, ProgrammingData& data, int* values_found) {
  DataFileReader reader(bytes);
  const bool tagged = read_tag(reader);
  if (tagged) {
    int16_t emergency = data.emergency_channel;
    read_settings(reader, data, emergency);
    data.channels = ChannelTable{};  // every channel empty, as clearing leaves it
    for (int c = 1; c <= channel_total; ++c) read_channel(reader, data.channels[c]);
    data.emergency_channel = emergency;
  }
  if (values_found != nullptr) *values_found = reader.values_found();
  return tagged;
}

std::string cut_data_file_text(int values_found) {
  if (values_found >= data_file_line_count) return {};
  // The first channel that got no value at all, and where the last value lies.
  const int past_settings = values_found - data_file_settings_lines;
  const int first_empty = past_settings <= 0
                              ? 1
                              : 1 + (past_settings + data_file_channel_lines - 1) / data_file_channel_lines;
  std::string text = "the file ends after line " + std::to_string(values_found);
  if (past_settings < 0) text += ", in the common data";
  else if (past_settings % data_file_channel_lines != 0) text += ", in channel " + std::to_string(first_empty - 1);
  if (first_empty == channel_total) text += "; channel " + std::to_string(channel_total) + " is empty";
  else if (first_empty < channel_total)
    text += "; channels " + std::to_string(first_empty) + " to " + std::to_string(channel_total) + " are empty";
  return text;
}

namespace {
std::string kept_data_text;  // the data file of the data as last kept
}

bool data_unsaved() { return format_data_file(programming_data) != kept_data_text; }

void note_data_kept() { kept_data_text = format_data_file(programming_data); }

std::string data_file_name;

}  // namespace qm590
