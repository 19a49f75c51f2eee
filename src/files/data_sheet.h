#pragma once
// The printed data sheet: plain text lines for the printer, made by counting
// lines. A page with the band and the common data comes first, then a block
// for each programmed channel. As a text (qm590 sheet) a page is padded to
// its length with blank lines, as continuous paper needs; a print job ends
// the page with a form feed in their place, so that each page of the sheet
// is a sheet of paper whatever length the paper has.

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
  bool form_feed = false;  // not a line: the page ends here (text is empty)
  bool operator==(const SheetLine&) const = default;
};

// How a page of the sheet ends.
enum class PageEnd { blank_lines, form_feed };

// Four blanks, printed alone to test the printer: the first line on the paper.
inline const std::string sheet_check_line = "    ";
// Lines of a page, the common page counted from its title line; the job lays
// them out on the printable height, columns across its width.
inline constexpr int sheet_page_lines = 64;
inline constexpr int sheet_columns = 80;
// The channel part fills this many lines of a page, then ends the page.
inline constexpr int sheet_channel_page_lines = 50;

// The common page and the blocks of the programmed channels, each page (the
// last one too) ended as `page_end` says; the check line is not part of it.
std::vector<SheetLine> data_sheet_lines(const ProgrammingData& data, PageEnd page_end = PageEnd::blank_lines);
// The bytes of the sheet: every sheet line ended by CR LF, and a form feed
// byte at each page end of a print job. Blank lines make every page, the last
// one too, exactly sheet_page_lines long. The check line goes to a printer
// only, to test it, and is not part of the sheet.
std::string format_data_sheet(const ProgrammingData& data, PageEnd page_end = PageEnd::blank_lines);

}  // namespace qm590
