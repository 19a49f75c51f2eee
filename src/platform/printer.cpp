/*
 * Holds the pointer to the printer in use, with one printer that refuses all output and one that
 * records jobs in memory. The pointer owns nothing, so an installed printer must be replaced
 * before it is destroyed.
 */
#include "platform/printer.h"

namespace qm590::platform {
namespace {

class AbsentPrinter final : public Printer {
 public:
  uint8_t print_line(const std::string&) override { return printer_time_out; }
  uint8_t form_feed() override { return printer_time_out; }
  uint8_t end_job() override { return printer_time_out; }
  void cancel_job() override {}
};

AbsentPrinter absent;
Printer* current = &absent;

}  // namespace

Printer& printer() { return *current; }

void use_printer(Printer* p) { current = p ? p : &absent; }

CapturingPrinter::CapturingPrinter() { use_printer(this); }

CapturingPrinter::~CapturingPrinter() {
  // A printer installed after this one stays in place.
  if (&printer() == this) use_printer(nullptr);
}

uint8_t CapturingPrinter::print_line(const std::string& text) {
  ++calls_;
  if (on_print) on_print(calls_, text);
  if (calls_ == stall_) {
    int asks = 0;
    while (asks++ < 500 && !give_up_waiting()) continue;
    return printer_time_out;
  }
  uint8_t status = 0;
  for (const Failure& f : failures_) {
    if (f.line == calls_) status = f.status;
  }
  // This overrides single failures: with fail_line(3, 0x20) and fail_from(2, 0x01), call 3 answers
  // 0x01.
  if (fail_from_ > 0 && calls_ >= fail_from_) status = fail_from_status_;
  if (status != 0) return status;
  // Reached only by accepted lines, so a failed first line opens no job.
  if (!open_) {
    jobs_.push_back({{}, false, false, page_lines_, page_columns_});
    open_ = true;
  }
  jobs_.back().lines.push_back(text);
  return 0;
}

uint8_t CapturingPrinter::form_feed() { return print_line("\f"); }

uint8_t CapturingPrinter::end_job() {
  // A failed end leaves the job open: later lines join it, or cancel_job drops it.
  if (end_status_ != 0) return end_status_;
  if (open_) jobs_.back().ended = true;
  open_ = false;
  return 0;
}

void CapturingPrinter::cancel_job() {
  if (open_) jobs_.back().cancelled = true;
  open_ = false;
}

}  // namespace qm590::platform
