/*
 * Turns CSV text into records in one forward pass, and fields back into CSV text. The reading
 * methods share one position and one line counter: a record takes fields until a line end or the
 * end of the text, and a field stops before its delimiter so that the record can decide what
 * follows. The first problem ends the reading, but records kept before it stay in the result.
 */
#include "files/csv_text.h"

#include "platform/text_escape.h"

namespace qm590 {

namespace {

class CsvReader {
 public:
  CsvReader(std::string_view text, const CsvKeep& keep)
      : text_(platform::without_byte_order_mark(text)), keep_(keep) {}

  // Text after the last kept record is not looked at, so a problem there goes unreported. A final
  // line end opens no further record.
  CsvText read() {
    while (at_ < text_.size() && out_.problem.empty() && out_.records.size() < keep_.record_limit) read_record();
    return out_;
  }

 private:
  bool at_line_end() const { return text_[at_] == '\n' || text_[at_] == '\r'; }

  // Passes over CR LF, LF or CR.
  void skip_line_end() {
    if (text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') ++at_;
    ++at_;
    ++line_;
  }

  void fail(int line, const char* problem) {
    out_.problem = problem;
    out_.problem_line = line;
  }

  void read_record() {
    // The line is taken now because quoted fields may move the counter on.
    CsvRecord record{line_, {}};
    for (;;) {
      std::string field;
      if (!read_field(field)) return;
      if (record.field_count++ < keep_.field_limit) record.fields.push_back(std::move(field));
      if (at_ >= text_.size()) break;
      if (text_[at_] == ',') {
        ++at_;  // a comma at the very end opens one more, empty, field
        continue;
      }
      skip_line_end();
      break;
    }
    // The filter sees only the fields kept, though field_count is complete; a record it turns down
    // does not count towards the record limit.
    if (keep_.wanted == nullptr || keep_.wanted(record)) out_.records.push_back(std::move(record));
  }

  // One field, up to the comma or line end after it (not taken).
  bool read_field(std::string& field) {
    if (at_ < text_.size() && text_[at_] == '"') return read_quoted(field);
    // A quote after the first character is ordinary text here: a"b stays a"b.
    while (at_ < text_.size() && text_[at_] != ',' && !at_line_end()) {
      if (text_[at_] == '\0') {
        fail(line_, "it holds a NUL byte, so it is not a text file");
        return false;
      }
      field += text_[at_++];
    }
    return true;
  }

  bool read_quoted(std::string& field) {
    const int opened = line_;
    ++at_;
    for (;;) {
      if (at_ >= text_.size()) {
        fail(opened, "a quoted field is not closed");
        return false;
      }
      const char c = text_[at_];
      if (c == '"') {
        if (at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
          field += '"';
          at_ += 2;
          continue;
        }
        ++at_;
        break;
      }
      if (c == '\0') {
        fail(line_, "it holds a NUL byte, so it is not a text file");
        return false;
      }
      // The CR of a CR LF is not counted, since its LF follows and is: one line, not two.
      if (c == '\n' || (c == '\r' && !(at_ + 1 < text_.size() && text_[at_ + 1] == '\n'))) ++line_;
      field += c;
      ++at_;
    }
    if (at_ < text_.size() && text_[at_] != ',' && !at_line_end()) {
      fail(line_, "a quoted field is followed by more than a comma or the line end");
      return false;
    }
    return true;
  }

  std::string_view text_;
  CsvKeep keep_;
  std::size_t at_ = 0;
  int line_ = 1;
  CsvText out_;
};

}  // namespace

CsvText parse_csv(std::string_view text, const CsvKeep& keep) { return CsvReader(text, keep).read(); }

std::string csv_field(std::string_view field) {
  // For example, a"b becomes "a""b".
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string csv_record(const std::vector<std::string>& fields) {
  std::string out;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    out += csv_field(fields[i]);
  }
  return out + "\r\n";
}

}  // namespace qm590
