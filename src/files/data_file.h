#pragma once
// The ".DAT" data file: 204 text lines ending in CR LF, one value each. Line 1
// is the tag "QM590", lines 2 and 3 the band and the emergency channel, lines 4
// to 22 the common data, then 14 lines for each of the 13 channels.
//
// The reader follows the tolerant rules of the files in the field: values are
// taken one after the other, a comma or a line end ends a value, leading blanks
// are dropped, and a value that is missing or does not convert leaves the field
// as it was.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/programming_data.h"

namespace qm590 {

inline constexpr std::string_view data_file_tag = "QM590";
inline constexpr int data_file_line_count = 204;
inline constexpr int data_file_settings_lines = 22;  // the tag, band, emergency channel, common data
inline constexpr int data_file_channel_lines = 14;
// The longest value the reader takes. The rest of a longer text is passed
// over; a longer number does not convert.
inline constexpr std::size_t data_file_value_limit = 255;

// The 204 lines of the file for the data, without their line ends.
std::vector<std::string> data_file_lines(const ProgrammingData& data);
// The whole file: every line followed by CR LF.
std::string format_data_file(const ProgrammingData& data);

// Takes the values of a data file one after the other.
class DataFileReader {
 public:
  // The bytes must outlive the reader.
  explicit DataFileReader(std::string_view bytes) : bytes_(bytes) {}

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
};

// Loading happens in the steps below, so that the caller can clear the
// channels between the settings and the channels as Load does.
//
// True when the first value is the tag "QM590" (leading blanks dropped).
bool read_data_file_tag(DataFileReader& reader);
// Lines 2 to 22 into data.band and data.common, and the emergency channel into
// `emergency`. A number outside 0..13 there names no channel and gives 0, so
// that no later use of it can reach outside the channel table.
void read_data_file_settings(DataFileReader& reader, ProgrammingData& data, int16_t& emergency);
// One block of 14 lines into a record. The codes are cut or padded to their
// fixed lengths.
void read_data_file_channel(DataFileReader& reader, ChannelRecord& record);

// The whole file onto data, as Load does: false when it is not a data file,
// data then unchanged. Channel fields that fail keep the empty value; other
// values keep what data held.
bool read_data_file(std::string_view bytes, ProgrammingData& data);

}  // namespace qm590
