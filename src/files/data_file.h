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
#include "platform/dos_files.h"

namespace qm590 {

// The name of the current data file, a DOS name without a path. The chooser
// sets it to the name picked, to no_data_file when the directory holds no data
// file, or to the empty text when the operator cancelled; Save sets it from
// its dialog.
extern std::string data_file_name;
inline constexpr std::string_view no_data_file = "NO FILE";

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

// The whole file onto data, as Load does: false when the first value is not
// the tag "QM590" (leading blanks dropped), data then unchanged. Channel
// fields that fail keep the empty value; other values keep what data held.
// An emergency channel outside 0..13 names none and reads as 0, so that no
// later use of it can reach outside the channel table.
// values_found, when given, counts the values the file held: its lines, for
// a file the system wrote; fewer than data_file_line_count when it was cut.
bool read_data_file(std::string_view bytes, ProgrammingData& data, int* values_found = nullptr);
// For a data file that held only `values_found` values: where it ends and
// which channels it left empty ("the file ends after line 120; channels 8 to
// 13 are empty"); empty for a whole file.
std::string cut_data_file_text(int values_found);

// Whether the data holds what no data file holds: true once it differs from
// what a file held at the last Load or Save, or from the start-up data.
bool data_unsaved();
// The data as it stands is kept (read from or written to a file, or the
// start-up data, which holds nothing to lose).
void note_data_kept();
// A data file is read up to this size; a larger one reads as if it ended there.
inline constexpr std::size_t data_file_read_limit = 16u << 20;

}  // namespace qm590
