/*
 * Checks the CSV parser and the record writer against short literal texts. The parsing tests
 * compare records together with the line each one starts on, the error test compares the problem
 * text and its line, and the last test feeds a written record back through the parser.
 */
#include "files/csv_text.h"

#include <gtest/gtest.h>

namespace qm590 {
namespace {

using Fields = std::vector<std::string>;

struct Expected {
  int line;
  Fields fields;
};

// The assertions return from this helper only, so a failing text does not stop the later calls in
// the test. The size is asserted before the loop because the loop indexes both vectors with the
// same i.
void expect_records(const char* text, const std::vector<Expected>& expected) {
  const CsvText csv = parse_csv(text);
  ASSERT_EQ(csv.problem, "") << text;
  ASSERT_EQ(csv.records.size(), expected.size()) << text;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(csv.records[i].line, expected[i].line) << text << " record " << i;
    EXPECT_EQ(csv.records[i].fields, expected[i].fields) << text << " record " << i;
  }
}

TEST(ParseCsv, ReadsFieldsAsSpreadsheetsWriteThem) {
  expect_records("a,b\r\nc,d\r\n", {{1, {"a", "b"}}, {2, {"c", "d"}}});
  expect_records("a,b\nc,d", {{1, {"a", "b"}}, {2, {"c", "d"}}});  // LF, no end on the last line
  expect_records("a\rb\r", {{1, {"a"}}, {2, {"b"}}});              // CR alone
  expect_records("\xEF\xBB\xBFLocation,Name\n", {{1, {"Location", "Name"}}});
  expect_records("a,,b,\n", {{1, {"a", "", "b", ""}}});
  expect_records("a\n\nb\n", {{1, {"a"}}, {2, {""}}, {3, {"b"}}});
  // Quoted fields keep commas, doubled quotes and line ends; the record after
  // one spanning lines begins on its own line.
  expect_records("\"x, y\",\"say \"\"hi\"\"\"\n\"two\r\nlines\",z\nlast\n",
                 {{1, {"x, y", "say \"hi\""}}, {2, {"two\r\nlines", "z"}}, {4, {"last"}}});
  expect_records("\"\",  b  \n", {{1, {"", "  b  "}}});
}

TEST(ParseCsv, SaysWhyATextIsNotCsvAndWhere) {
  const struct {
    // A std::string and not a char pointer, because the last text holds a NUL and needs its
    // explicit length of 10 bytes.
    std::string text;
    int line;
    const char* problem;
  } cases[] = {
      {"a,b\nc,\"open\nstill open\n", 2, "a quoted field is not closed"},
      {"a\n\"closed\"x,b\n", 2, "a quoted field is followed by more than a comma or the line end"},
      {std::string("QM590\r\n\0\r\n", 10), 2, "it holds a NUL byte, so it is not a text file"},
  };
  for (const auto& c : cases) {
    const CsvText csv = parse_csv(c.text);
    EXPECT_EQ(csv.problem, c.problem) << c.text;
    EXPECT_EQ(csv.problem_line, c.line) << c.text;
  }
}

TEST(CsvRecord, QuotesOnlyTheFieldsThatNeedIt) {
  EXPECT_EQ(csv_record({"1", "CH, A", "say \"hi\"", "", "a\nb"}), "1,\"CH, A\",\"say \"\"hi\"\"\",,\"a\nb\"\r\n");
  const Fields fields = {"x,y", "\"", "plain", ""};
  const CsvText back = parse_csv(csv_record(fields));
  ASSERT_EQ(back.records.size(), 1u);
  EXPECT_EQ(back.records[0].fields, fields);
}

}  // namespace
}  // namespace qm590
