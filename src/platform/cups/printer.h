#pragma once
// The printer on the print service: one job on the default destination (the
// one lpoptions, LPDEST or PRINTER names, else the server's default), fed a
// line at a time as plain text that the service lays out on its paper. A
// fault is no client library, no destination or no server, a server that does
// not answer in time, a job the destination refuses, or a stopped printer.

#include <chrono>
#include <memory>
#include <string>

#include "platform/printer.h"

struct _http_s;  // the client library's connection, http_t

namespace qm590::platform {

struct CupsLibrary;

// The soname of the client library's ABI that the printer calls.
inline constexpr const char* cups_soname = "libcups.so.2";

class CupsPrinter final : public Printer {
 public:
  // The client library is loaded from `library` when the first job opens.
  // No call waits for the print service longer than `bound`; the default
  // leaves a second of the ten that a fault may take to show for the
  // library's own short waits and the alert.
  explicit CupsPrinter(std::string library = cups_soname,
                       std::chrono::milliseconds bound = std::chrono::seconds(9));
  ~CupsPrinter() override;  // cancels a job left open
  CupsPrinter(const CupsPrinter&) = delete;
  CupsPrinter& operator=(const CupsPrinter&) = delete;

  uint8_t print_line(const std::string& text) override;
  uint8_t form_feed() override;
  uint8_t end_job() override;
  void cancel_job() override;

  // Why the last call failed, in plain words; empty after one that worked.
  const std::string& fault_reason() const { return reason_; }

 private:
  struct Job;
  struct Wait;
  static int keep_waiting(::_http_s* http, void* wait);
  void begin_wait(std::chrono::milliseconds bound, bool esc_ends_it);
  ::_http_s* connect();
  uint8_t open_job();
  uint8_t write(const std::string& bytes);
  uint8_t fail(uint8_t status, std::string reason);
  uint8_t fail_request(uint8_t status, const std::string& what);
  std::string library_name_;
  std::chrono::milliseconds bound_;
  const CupsLibrary* cups_ = nullptr;
  std::unique_ptr<Wait> wait_;  // the deadline of the call under way
  std::unique_ptr<Job> job_;
  std::string reason_;
};

}  // namespace qm590::platform
