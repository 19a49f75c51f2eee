#pragma once
// Comma-separated values as spreadsheets and channel directories write them:
// records end in CR LF, LF or CR; a field in double quotes may hold commas,
// line ends and doubled quotes ("" for one ").

#include <string>
#include <string_view>
#include <vector>

namespace qm590 {

struct CsvRecord {
  int line = 0;  // the line of the text on which the record begins, from 1
  std::vector<std::string> fields;
};

struct CsvText {
  std::vector<CsvRecord> records;
  // Why the text is not CSV, and on which line; empty when it is.
  std::string problem;
  int problem_line = 0;
};

// Every record of the text. A UTF-8 byte order mark before the first record
// is passed over. Empty lines are records of one empty field.
CsvText parse_csv(std::string_view text);

// One field as a record holds it: in quotes, with its quotes doubled, when it
// holds a comma, a quote or a line end, else as it is.
std::string csv_field(std::string_view field);
// The fields joined by commas, ending in CR LF.
std::string csv_record(const std::vector<std::string>& fields);

}  // namespace qm590
