#pragma once
// The printed data sheet: plain text lines for the printer, made by counting
// lines (no control codes, no form feeds). A page with the band and the common
// data comes first, then a block for each programmed channel.

#include <string>
#include <vector>

#include "model/programming_data.h"

namespace qm590 {

// One line of the sheet, without its line end. key_check marks the places
// where printing looks at the keyboard before the line goes out, so that Esc
// can end it there.
struct SheetLine {
  std::string text;
  bool key_check = false;
  bool operator==(const SheetLine&) const = default;
};

// Four blanks, printed alone to test the printer: the first line on the paper.
inline const std::string sheet_check_line = "    ";
// Lines of the common page, counted from its title line.
inline constexpr int sheet_common_page_lines = 64;
// The channel part fills this many lines, then pads the page with blank ones.
inline constexpr int sheet_channel_page_lines = 50;
inline constexpr int sheet_page_gap_lines = 14;

// The common page and the blocks of the programmed channels, page gaps
// included; the check line is not part of it.
std::vector<SheetLine> data_sheet_lines(const ProgrammingData& data);
// The bytes that reach the paper: the check line, then every sheet line, each
// ended by CR LF.
std::string format_data_sheet(const ProgrammingData& data);

// The File menu's Print command: tests the printer with the check line, then
// prints the sheet of programming_data, watching for Esc. A printer fault is
// shown once, sets file_error and ends the printing.
void print_data_sheet();

}  // namespace qm590
