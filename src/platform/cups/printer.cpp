#include "platform/cups/printer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/cups/cups_library.h"
#include "platform/cups/text_layout.h"

namespace qm590::platform {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Removing a job that the server has taken is a short request of its own.
constexpr milliseconds cancel_bound{2'000};
// A connection that takes longer is tried again, so that Esc is seen meanwhile.
constexpr milliseconds connect_slice{500};
// How long a request waits for the server between two looks at the keyboard.
constexpr double wait_slice_s = 0.1;

struct DestinationState {
  uint8_t fault = 0;
  std::string reason;
};

// The fault bits of a printer in a given state; `reasons` lists its state
// reasons, separated by commas.
DestinationState describe_state(const std::string& name, int state, const std::string& reasons, bool accepting) {
  if (state == IPP_PSTATE_STOPPED) {
    if (reasons.find("media-empty") != std::string::npos || reasons.find("media-needed") != std::string::npos) {
      return {printer_out_of_paper, "the printer " + name + " is out of paper"};
    }
    return {printer_time_out, "the printer " + name + " is stopped"};
  }
  if (!accepting) return {printer_io_error, "the printer " + name + " does not accept jobs"};
  return {};
}

// The state of a destination as the server described it when it was looked up.
DestinationState destination_state(const CupsLibrary& cups, const cups_dest_t* dest) {
  auto option = [&](const char* name) {
    const char* value = cups.cupsGetOption(name, dest->num_options, dest->options);
    return std::string(value != nullptr ? value : "");
  };
  const std::string state = option("printer-state");
  return describe_state(dest->name, state.empty() ? IPP_PSTATE_IDLE : std::atoi(state.c_str()),
                        option("printer-state-reasons"), option("printer-is-accepting-jobs") != "false");
}

// Asks the server for the destination's state now, on the job's connection.
// (Looking the destination up by name again would, where that fails, search
// on a connection of the library's own, which waits a minute.)
std::optional<DestinationState> current_state(const CupsLibrary& cups, http_t* http, const cups_dest_t* dest) {
  const char* uri = cups.cupsGetOption("printer-uri-supported", dest->num_options, dest->options);
  if (uri == nullptr) return std::nullopt;
  ipp_t* request = cups.ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  cups.ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  static const char* const wanted[] = {"printer-state", "printer-state-reasons", "printer-is-accepting-jobs"};
  cups.ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
  ipp_t* response = cups.cupsDoRequest(http, request, "/");  // takes the request
  if (response == nullptr) return std::nullopt;
  std::optional<DestinationState> found;
  if (cups.ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING) {
    ipp_attribute_t* state = cups.ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
    ipp_attribute_t* accepting = cups.ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    std::string reasons;
    if (ipp_attribute_t* attr = cups.ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
      for (int i = 0; i < cups.ippGetCount(attr); ++i) {
        const char* reason = cups.ippGetString(attr, i, nullptr);
        reasons += std::string(reason != nullptr ? reason : "") + ",";
      }
    }
    found = describe_state(dest->name, state != nullptr ? cups.ippGetInteger(state, 0) : IPP_PSTATE_IDLE, reasons,
                           accepting == nullptr || cups.ippGetBoolean(accepting, 0) != 0);
  }
  cups.ippDelete(response);
  return found;
}

std::string seconds_text(milliseconds ms) {
  const long tenths = static_cast<long>(ms.count() + 50) / 100;
  return std::to_string(tenths / 10) + (tenths % 10 != 0 ? "." + std::to_string(tenths % 10) : "") + " s";
}

// The paper of the destination's default media, as the server describes it.
std::optional<PaperSize> default_paper(const CupsLibrary& cups, http_t* http, cups_dest_t* dest,
                                       cups_dinfo_t* info) {
  cups_size_t size{};
  if (cups.cupsGetDestMediaDefault(http, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size) == 0) return std::nullopt;
  if (size.width <= 0 || size.length <= 0) return std::nullopt;
  return PaperSize{size.media, size.width, size.length, size.bottom, size.left, size.right, size.top};
}

}  // namespace

// The deadline of one call, and whether its waiting ended early.
struct CupsPrinter::Wait {
  Clock::time_point deadline;
  milliseconds bound{0};
  std::function<bool()> give_up;  // Esc; empty while cleaning up
  bool stopped = false;
  bool timed_out = false;
  int connect_error = 0;  // errno of a connection refused at once

  // Once over, the wait stays over: every later request of the call fails at
  // once instead of waiting anew.
  bool over() {
    if (stopped || timed_out) return true;
    if (give_up && give_up()) {
      stopped = true;
    } else if (Clock::now() >= deadline) {
      timed_out = true;
    }
    return stopped || timed_out;
  }
  // Whether a request gave its wait up, without looking again.
  bool ended() const { return stopped || timed_out; }
  milliseconds left() const {
    return std::max(milliseconds{0}, std::chrono::duration_cast<milliseconds>(deadline - Clock::now()));
  }
};

struct CupsPrinter::Job {
  explicit Job(const CupsLibrary& library) : cups(library) {}
  ~Job() {
    if (info != nullptr) cups.cupsFreeDestInfo(info);
    if (http != nullptr) cups.httpClose(http);
    if (dest != nullptr) cups.cupsFreeDests(1, dest);
  }
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  const CupsLibrary& cups;
  cups_dest_t* dest = nullptr;
  http_t* http = nullptr;
  cups_dinfo_t* info = nullptr;
  int id = 0;
  bool sending = false;     // a document request is open on http
  bool unanswered = false;  // the server let a request of this job time out
};

CupsPrinter::CupsPrinter(std::string library, milliseconds bound)
    : library_name_(std::move(library)), bound_(bound), wait_(std::make_unique<Wait>()) {}

CupsPrinter::~CupsPrinter() { cancel_job(); }

int CupsPrinter::keep_waiting(http_t*, void* wait) { return static_cast<Wait*>(wait)->over() ? 0 : 1; }

void CupsPrinter::begin_wait(milliseconds bound, bool esc_ends_it) {
  *wait_ = Wait{};
  wait_->bound = bound;
  wait_->deadline = Clock::now() + bound;
  if (esc_ends_it) wait_->give_up = [this] { return give_up_waiting(); };
}

// The scheduler that names the destination (CUPS_SERVER, client.conf or the
// local one) takes the job; it passes it on to a remote printer itself. Every
// request on the connection waits at most until the call's deadline.
http_t* CupsPrinter::connect() {
  const char* server = cups_->cupsServer();
  while (true) {
    const milliseconds slice = std::min(connect_slice, wait_->left());
    if (slice.count() <= 0) {
      wait_->timed_out = true;
      return nullptr;
    }
    const Clock::time_point start = Clock::now();
    http_t* http = cups_->httpConnect2(server, cups_->ippPort(), nullptr, AF_UNSPEC, cups_->cupsEncryption(), 1,
                                       static_cast<int>(slice.count()), nullptr);
    if (http != nullptr) {
      cups_->httpSetTimeout(http, wait_slice_s, keep_waiting, wait_.get());
      return http;
    }
    // Refused, or no such server: trying again would not help.
    if (Clock::now() - start < slice * 9 / 10) {
      wait_->connect_error = errno;
      return nullptr;
    }
    if (wait_->over()) return nullptr;
  }
}

uint8_t CupsPrinter::fail(uint8_t status, std::string reason) {
  reason_ = std::move(reason);
  return status;
}

// After a request that failed: the server kept silent until the deadline,
// Esc ended the wait, or the server said no.
uint8_t CupsPrinter::fail_request(uint8_t status, const std::string& what) {
  if (wait_->stopped) return fail(printer_time_out, "");
  if (wait_->timed_out) {
    if (job_) job_->unanswered = true;
    return fail(printer_time_out, "the print server " + std::string(cups_->cupsServer()) +
                                      " did not answer within " + seconds_text(wait_->bound) + " (" + what + ")");
  }
  const char* why = cups_->cupsLastErrorString();
  return fail(status, what + ": " + (why != nullptr && *why != '\0' ? why : "failed"));
}

uint8_t CupsPrinter::open_job() {
  std::string error;
  cups_ = load_cups_library(library_name_, error);
  if (cups_ == nullptr) {
    return fail(printer_time_out, error + " (printing needs the print service's client library, libcups2)");
  }
  cups_->cupsSetServer(nullptr);  // the server as CUPS_SERVER and client.conf name it now
  job_ = std::make_unique<Job>(*cups_);
  Job& job = *job_;
  job.http = connect();
  if (job.http == nullptr) {
    job_.reset();
    if (wait_->ended()) return fail_request(printer_time_out, "connecting");
    return fail(printer_time_out, "cannot reach the print server " + std::string(cups_->cupsServer()) + ": " +
                                      std::strerror(wait_->connect_error));
  }
  // The default destination, with the options lpoptions give it.
  job.dest = cups_->cupsGetNamedDest(job.http, nullptr, nullptr);
  if (job.dest == nullptr || wait_->ended()) {
    const uint8_t status = fail_request(printer_time_out, "no printer to print on");
    job_.reset();
    return status;
  }
  if (const DestinationState state = destination_state(*cups_, job.dest); state.fault != 0) {
    job_.reset();
    return fail(state.fault, state.reason);
  }
  job.info = cups_->cupsCopyDestInfo(job.http, job.dest);
  if (job.info == nullptr || wait_->ended()) {
    const uint8_t status = fail_request(printer_io_error,
                                        "asking " + std::string(job.dest->name) + " for its paper");
    job_.reset();
    return status;
  }
  int num_options = 0;
  cups_option_t* options = nullptr;
  for (int i = 0; i < job.dest->num_options; ++i) {
    num_options = cups_->cupsAddOption(job.dest->options[i].name, job.dest->options[i].value, num_options,
                                       &options);
  }
  if (page_lines_ > 0 && page_columns_ > 0) {
    const auto paper = default_paper(*cups_, job.http, job.dest, job.info);
    for (const auto& [name, value] : text_layout(paper, page_lines_, page_columns_)) {
      num_options = cups_->cupsAddOption(name.c_str(), value.c_str(), num_options, &options);
    }
  }
  const ipp_status_t created = cups_->cupsCreateDestJob(job.http, job.dest, job.info, &job.id, "QM590 data sheet",
                                                        num_options, options);
  cups_->cupsFreeOptions(num_options, options);
  if (created != IPP_STATUS_OK || wait_->ended()) {
    const uint8_t status = fail_request(printer_io_error, "creating the job on " + std::string(job.dest->name));
    if (job.id == 0) job_.reset();  // nothing on the server to cancel
    return status;
  }
  if (cups_->cupsStartDestDocument(job.http, job.dest, job.info, job.id, "data sheet", CUPS_FORMAT_TEXT, 0,
                                   nullptr, 1) != HTTP_STATUS_CONTINUE ||
      wait_->ended()) {
    return fail_request(printer_io_error, "sending the sheet to " + std::string(job.dest->name));
  }
  job.sending = true;
  return 0;
}

uint8_t CupsPrinter::write(const std::string& bytes) {
  begin_wait(bound_, true);
  if (!job_) {
    if (const uint8_t fault = open_job()) return fault;
  }
  if (!job_->sending) return fail(printer_io_error, "the print job was broken off");
  if (cups_->cupsWriteRequestData(job_->http, bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE ||
      wait_->ended()) {
    job_->sending = false;
    return fail_request(printer_io_error, "sending the sheet");
  }
  reason_.clear();
  return 0;
}

uint8_t CupsPrinter::print_line(const std::string& text) { return write(text + "\r\n"); }

uint8_t CupsPrinter::form_feed() { return write("\f"); }

uint8_t CupsPrinter::end_job() {
  if (!job_) return 0;
  begin_wait(bound_, true);
  if (!job_->sending) return fail(printer_io_error, "the print job was broken off");
  job_->sending = false;
  // A wait given up ends the request as if it had been answered: only the
  // wait tells them apart.
  if (cups_->cupsFinishDestDocument(job_->http, job_->dest, job_->info) != IPP_STATUS_OK || wait_->ended()) {
    return fail_request(printer_io_error, "finishing the job");
  }
  // A printer stopped while the job was sent would hold it in the queue.
  const std::optional<DestinationState> state = current_state(*cups_, job_->http, job_->dest);
  if (!state || wait_->ended()) return fail_request(printer_time_out, "asking for the printer's state");
  if (state->fault != 0) return fail(state->fault, state->reason);
  job_.reset();
  reason_.clear();
  return 0;
}

void CupsPrinter::cancel_job() {
  if (!job_) return;
  // Closing the connection abandons a document still being sent.
  cups_->httpClose(job_->http);
  job_->http = nullptr;
  // A server that did not answer would not answer this either.
  if (job_->id > 0 && !job_->unanswered) {
    begin_wait(cancel_bound, false);
    if (http_t* http = connect()) {
      cups_->cupsCancelDestJob(http, job_->dest, job_->id);
      cups_->httpClose(http);
    }
  }
  job_.reset();
}

}  // namespace qm590::platform
