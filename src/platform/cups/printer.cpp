#include "platform/cups/printer.h"

#include <cups/cups.h>

#include <cstring>

namespace qm590::platform {
namespace {

constexpr int connect_timeout_ms = 10'000;

// A password prompt would write over the full-screen display: never ask.
const char* no_password(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

bool has_reason(const char* reasons, const char* reason) {
  return reasons != nullptr && std::strstr(reasons, reason) != nullptr;
}

// The fault bits of a destination as the server last described it.
uint8_t destination_fault(const cups_dest_t* dest) {
  const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
  const char* reasons = cupsGetOption("printer-state-reasons", dest->num_options, dest->options);
  const char* accepting =
      cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
  if (state != nullptr && std::strcmp(state, "5") == 0) {  // IPP_PSTATE_STOPPED
    const bool no_paper = has_reason(reasons, "media-empty") || has_reason(reasons, "media-needed");
    return no_paper ? printer_out_of_paper : printer_time_out;
  }
  if (accepting != nullptr && std::strcmp(accepting, "false") == 0) return printer_io_error;
  return 0;
}

// The scheduler that named the destination (CUPS_SERVER, client.conf or the
// local one) takes the job; it passes it on to a remote printer itself.
http_t* connect() {
  return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                      connect_timeout_ms, nullptr);
}

}  // namespace

struct CupsPrinter::Job {
  cups_dest_t* dest = nullptr;
  http_t* http = nullptr;
  cups_dinfo_t* info = nullptr;
  int id = 0;
  bool sending = false;  // a document request is open on http

  ~Job() {
    if (info != nullptr) cupsFreeDestInfo(info);
    if (http != nullptr) httpClose(http);
    if (dest != nullptr) cupsFreeDests(1, dest);
  }
};

CupsPrinter::CupsPrinter() { cupsSetPasswordCB2(no_password, nullptr); }

CupsPrinter::~CupsPrinter() { cancel_job(); }

uint8_t CupsPrinter::open_job() {
  auto job = std::make_unique<Job>();
  // The default destination, with the options lpoptions gives it.
  job->dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
  if (job->dest == nullptr) return printer_time_out;
  if (const uint8_t fault = destination_fault(job->dest)) return fault;
  job->http = connect();
  if (job->http == nullptr) return printer_time_out;
  job->info = cupsCopyDestInfo(job->http, job->dest);
  if (job->info == nullptr) return printer_io_error;
  if (cupsCreateDestJob(job->http, job->dest, job->info, &job->id, "QM590 data sheet",
                        job->dest->num_options, job->dest->options) != IPP_STATUS_OK) {
    return printer_io_error;
  }
  job_ = std::move(job);  // from here on a fault cancels the job on the server
  if (cupsStartDestDocument(job_->http, job_->dest, job_->info, job_->id, "data sheet",
                            CUPS_FORMAT_TEXT, 0, nullptr, 1) != HTTP_STATUS_CONTINUE) {
    return printer_io_error;
  }
  job_->sending = true;
  return 0;
}

uint8_t CupsPrinter::print_line(const std::string& text) {
  if (!job_) {
    if (const uint8_t fault = open_job()) return fault;
  }
  if (!job_->sending) return printer_io_error;
  const std::string line = text + "\r\n";
  if (cupsWriteRequestData(job_->http, line.data(), line.size()) != HTTP_STATUS_CONTINUE) {
    job_->sending = false;
    return printer_io_error;
  }
  return 0;
}

uint8_t CupsPrinter::end_job() {
  if (!job_) return 0;
  if (!job_->sending) return printer_io_error;
  job_->sending = false;
  if (cupsFinishDestDocument(job_->http, job_->dest, job_->info) != IPP_STATUS_OK) {
    return printer_io_error;
  }
  // A printer stopped while the job was sent would hold it in the queue.
  cups_dest_t* now = cupsGetNamedDest(CUPS_HTTP_DEFAULT, job_->dest->name, job_->dest->instance);
  const uint8_t fault = now == nullptr ? printer_time_out : destination_fault(now);
  if (now != nullptr) cupsFreeDests(1, now);
  if (fault != 0) return fault;
  job_.reset();
  return 0;
}

void CupsPrinter::cancel_job() {
  if (!job_) return;
  // Closing the connection abandons a document still being sent.
  httpClose(job_->http);
  job_->http = nullptr;
  if (http_t* http = connect()) {
    cupsCancelDestJob(http, job_->dest, job_->id);
    httpClose(http);
  }
  job_.reset();
}

}  // namespace qm590::platform
