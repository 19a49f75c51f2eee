#pragma once
// The printer on the print service: one job on the default destination (the
// one lpoptions, LPDEST or PRINTER names, else the server's default), fed a
// line at a time as plain text. A fault is no destination or no server, a job
// the destination refuses, or a stopped printer.

#include <memory>

#include "platform/printer.h"

namespace qm590::platform {

class CupsPrinter final : public Printer {
 public:
  CupsPrinter();
  ~CupsPrinter() override;  // cancels a job left open
  CupsPrinter(const CupsPrinter&) = delete;
  CupsPrinter& operator=(const CupsPrinter&) = delete;

  uint8_t print_line(const std::string& text) override;
  uint8_t end_job() override;
  void cancel_job() override;

 private:
  struct Job;
  uint8_t open_job();
  std::unique_ptr<Job> job_;
};

}  // namespace qm590::platform
