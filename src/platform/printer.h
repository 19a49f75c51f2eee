#pragma once
// The printer, as the data sheet sees it: text lines and page ends that go
// into one job, and after a failed call the status of the PC's printer port,
// whose fault bits the caller tests. The real printer is a print service job
// (platform/cups); tests use the capturing printer below.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qm590::platform {

// Printer port status bits that count as a fault.
inline constexpr uint8_t printer_time_out = 0x01;
inline constexpr uint8_t printer_io_error = 0x08;
inline constexpr uint8_t printer_out_of_paper = 0x20;
inline constexpr uint8_t printer_fault_bits = printer_time_out | printer_io_error | printer_out_of_paper;

class Printer {
 public:
  virtual ~Printer() = default;
  // Prints one line and its CR LF. The first line after the last job ended
  // opens a new job. Answers 0 when the line went out, else the status read
  // after the failure; a line that failed is not part of the job.
  virtual uint8_t print_line(const std::string& text) = 0;
  // Ends the page with a form feed: what follows starts a new sheet of paper.
  // Answers as print_line does.
  virtual uint8_t form_feed() = 0;
  // Ends the job: its lines go onto the paper. 0, or the status after a failure.
  virtual uint8_t end_job() = 0;
  // Drops the open job, if any: none of its lines reaches the paper.
  virtual void cancel_job() = 0;

  // The page that the next job lays out: this many lines from the top of the
  // paper's printable area to its bottom, and this many columns across it.
  // 0 leaves the layout to the printer.
  void set_page(int lines, int columns) {
    page_lines_ = lines;
    page_columns_ = columns;
  }
  // Asked over and over while a call waits for the printer; answering true
  // gives the wait up, and the call fails with a time-out. Printing looks at
  // the keyboard for Esc here. An empty function never gives up.
  void set_wait_check(std::function<bool()> check) { wait_check_ = std::move(check); }

 protected:
  bool give_up_waiting() const { return wait_check_ && wait_check_(); }
  int page_lines_ = 0;
  int page_columns_ = 0;

 private:
  std::function<bool()> wait_check_;
};

// The printer in use. Until one is installed a stand-in answers every line
// with a time-out, as a port with no printer behind it does.
Printer& printer();
void use_printer(Printer* printer);  // nullptr: the stand-in

// A printer for tests: records every job, and fails the lines it is told to.
class CapturingPrinter final : public Printer {
 public:
  struct Job {
    std::vector<std::string> lines;
    bool ended = false;
    bool cancelled = false;
    int page_lines = 0;  // the page set when the job opened
    int page_columns = 0;
  };

  // Installs itself as the printer; the destructor puts the stand-in back.
  CapturingPrinter();
  ~CapturingPrinter() override;
  CapturingPrinter(const CapturingPrinter&) = delete;
  CapturingPrinter& operator=(const CapturingPrinter&) = delete;

  // Line n, counted from 1 over every print_line call, answers this status.
  void fail_line(int n, uint8_t status) { failures_.push_back({n, status}); }
  // Every line from n on answers this status (a printer switched off).
  void fail_from(int n, uint8_t status) {
    fail_from_ = n;
    fail_from_status_ = status;
  }
  void fail_end(uint8_t status) { end_status_ = status; }
  // Call n waits for a printer that never answers: it asks the wait check
  // until that gives up, and then fails with a time-out. (A check that never
  // gives up stands for the printer's own time limit after a few hundred asks.)
  void stall_call(int n) { stall_ = n; }
  // Called on every print_line and form_feed with its number and text (a form
  // feed is "\f"), before it is taken or failed: a test reads the screen
  // there, or queues a key. Form feeds are kept among the lines of a job.
  std::function<void(int n, const std::string& text)> on_print;

  const std::vector<Job>& jobs() const { return jobs_; }
  int calls() const { return calls_; }

  uint8_t print_line(const std::string& text) override;
  uint8_t form_feed() override;
  uint8_t end_job() override;
  void cancel_job() override;

 private:
  struct Failure {
    int line;
    uint8_t status;
  };
  bool open_ = false;
  int calls_ = 0;
  std::vector<Failure> failures_;
  int fail_from_ = 0;
  uint8_t fail_from_status_ = 0;
  uint8_t end_status_ = 0;
  int stall_ = 0;
  std::vector<Job> jobs_;
};

}  // namespace qm590::platform
