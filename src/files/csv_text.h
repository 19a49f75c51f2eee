#pragma once
// Comma-separated values as spreadsheets and channel directories write them:
// records end in CR LF, LF or CR; a field in double quotes may hold commas,
// line ends and doubled quotes ("" for one ").

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qm590 {

struct CsvRecord {
  int line = 0;  // the line of the text on which the record begins, from 1
  std::vector<std::string> fields;
  // How many fields the record has, also beyond those kept.
  std::size_t field_count = 0;
};

// What a reader of a large text keeps: records past which fields are only
// counted, which records are kept at all, and after how many kept records
// reading ends. Memory then stays bounded whatever the text holds.
struct CsvKeep {
  std::size_t field_limit = static_cast<std::size_t>(-1);
  bool (*wanted)(const CsvRecord&) = nullptr;  // null keeps every record
  std::size_t record_limit = static_cast<std::size_t>(-1);
};

struct CsvText {
  std::vector<CsvRecord> records;
  // Why the text is not CSV, and on which line; empty when it is.
  std::string problem;
  int problem_line = 0;
};

// Every record of the text. A UTF-8 byte order mark before the first record
// is passed over. Empty lines are records of one empty field.
CsvText parse_csv(std::string_view text, const CsvKeep& keep = {});

// One field as a record holds it: in quotes, with its quotes doubled, when it
// holds a comma, a quote or a line end, else as it is.
std::string csv_field(std::string_view field);
// The fields joined by commas, ending in CR LF.
std::string csv_record(const std::vector<std::string>& fields);

}  // namespace qm590
