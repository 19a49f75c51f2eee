#include "file_dialogs/print_dialog.h"

#include <cstdint>

#include "dialogs/wait_box.h"
#include "files/data_sheet.h"
#include "platform/keys.h"
#include "platform/printer.h"
#include "toolkit/general.h"
#include "toolkit/window.h"

namespace qm590 {

namespace {

// After a failed line: a fault drops the job, closes the wait box and is shown
// once; an error without a fault bit is passed over. True on a fault.
bool printer_fault(uint8_t status) {
  if ((status & platform::printer_fault_bits) == 0) return false;
  file_error = true;
  platform::printer().cancel_job();
  ui_close_window(wait_box_window);
  ui_alert(print_centred, "Printer fault|", 6, 22, 9, 58, "Cancel", "", "");
  return true;
}

// Esc ends the printing: the job is dropped and no fault is shown.
void abort_printing(platform::Printer& printer) {
  printer.cancel_job();
  ui_close_window(wait_box_window);
}

// While Print runs, the printer looks at the keyboard as long as the print
// service keeps it waiting; Esc, once seen, gives every wait up.
class EscWatch {
 public:
  explicit EscWatch(platform::Printer& printer) : printer_(printer) {
    printer_.set_wait_check([this] { return look(); });
  }
  ~EscWatch() { printer_.set_wait_check(nullptr); }
  EscWatch(const EscWatch&) = delete;
  EscWatch& operator=(const EscWatch&) = delete;

  // One key is taken at each look; only Esc means anything.
  bool look() {
    if (!seen_ && ui_inkey() == keys::esc) seen_ = true;
    return seen_;
  }
  bool seen() const { return seen_; }

 private:
  platform::Printer& printer_;
  bool seen_ = false;
};

// After a call that failed: Esc during its wait, or a fault. True when the
// printing ends.
bool printing_ends(platform::Printer& printer, const EscWatch& esc, uint8_t status) {
  if (status != 0 && esc.seen()) {
    abort_printing(printer);
    return true;
  }
  return printer_fault(status);
}

}  // namespace

void print_data_sheet() {
  platform::Printer& printer = platform::printer();
  EscWatch esc(printer);
  printer.set_page(sheet_page_lines, sheet_columns);
  file_error = false;
  show_wait_box("....Checking....", "Please Wait", "");
  if (printing_ends(printer, esc, printer.print_line(sheet_check_line))) return;
  ui_close_window(wait_box_window);

  show_wait_box("....Printing....", "Please Wait", "< ESC : Abort >");
  for (const SheetLine& line : data_sheet_lines(programming_data, PageEnd::form_feed)) {
    if (line.key_check && esc.look()) {
      abort_printing(printer);
      return;
    }
    const uint8_t status = line.form_feed ? printer.form_feed() : printer.print_line(line.text);
    if (printing_ends(printer, esc, status)) return;
  }
  // The job goes to paper only when it is ended, so its end can fail as well.
  if (printing_ends(printer, esc, printer.end_job())) return;
  ui_close_window(wait_box_window);
}

}  // namespace qm590
