#pragma once
// The File menu's Print: the data sheet on the printer, in its wait boxes.

namespace qm590 {

// The File menu's Print command: tests the printer with the check line, then
// prints the sheet of programming_data with form feeds, watching for Esc (also
// while the printer keeps it waiting). A printer fault is shown once, sets
// file_error and ends the printing.
void print_data_sheet();

}  // namespace qm590
