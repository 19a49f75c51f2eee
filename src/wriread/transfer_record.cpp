/*
 * Notes what a transfer did while it runs, then turns the notes into what the journal keeps. The
 * overrides store their facts before they pass the call on to the wrapped face. Once the transfer
 * has returned, keep_in_journal builds the entry and the image from the same record and hands both
 * to journal_record.
 */
#include "wriread/transfer_record.h"

#include <algorithm>

#include "wriread/radio_image.h"

namespace qm590 {

void RecordingFace::setting_up_line() {
  record_.line_set_up = true;
  face_.setting_up_line();
}

// Marks the set-up here too, so that a failure is kept even if setting_up_line was not called
// first.
void RecordingFace::set_up_failed(const std::string& reason) {
  record_.line_set_up = true;
  record_.failure = reason;
  face_.set_up_failed(reason);
}

// The sender's record is complete once the wait box goes.
void RecordingFace::programming_ended() {
  const SendRecord& sent = last_program_record();
  record_.bytes = sent.bytes;
  record_.mean_byte_period = sent.mean_period();
  record_.largest_lateness = sent.largest_lateness;
  face_.programming_ended();
}

void RecordingFace::line_failed(const std::string& reason) {
  record_.failure = reason;
  face_.line_failed(reason);
}

void RecordingFace::image_bytes(std::span<const uint8_t> received) {
  record_.image.assign(received.begin(), received.end());
  record_.bytes = received.size();
  face_.image_bytes(received);
}

// The reason stays in the record when a retry then succeeds; journal_entry reads it only for a
// failed outcome.
bool RecordingFace::retry_read(const std::string& reason) {
  record_.failure = reason;
  return face_.retry_read(reason);
}

JournalEntry journal_entry(JournalWhat what, TransferResult result, const TransferRecord& record,
                           const std::string& data_file) {
  JournalEntry e;
  e.what = what;
  e.device = record.device;
  e.data_file = data_file;
  e.ani_code = record.ani_code;
  e.bytes = record.bytes;
  if (what == JournalWhat::program) {
    e.mean_byte_period = record.mean_byte_period;
    e.largest_lateness = record.largest_lateness;
  }
  switch (result) {
    case TransferResult::completed: e.outcome = JournalOutcome::completed; break;
    case TransferResult::stopped:
    case TransferResult::cancelled: e.outcome = JournalOutcome::stopped; break;
    default:
      e.outcome = JournalOutcome::failed;
      e.reason = record.failure.empty() ? "no whole image came" : record.failure;
      break;
  }
  return e;
}

// For Program the data in memory is encoded anew, so call this before that data changes.
std::vector<uint8_t> journal_image(JournalWhat what, const TransferRecord& record) {
  if (what != JournalWhat::program) return record.image;
  RadioImage pass = encode_image();
  if (!record.ani_code.empty()) put_ani_code(pass, record.ani_code);
  // The count runs over all passes: a stop in pass 3 keeps one whole image, a stop early in pass 1
  // only the bytes sent.
  const auto sent = static_cast<std::ptrdiff_t>(std::min(record.bytes, pass.size()));
  return {pass.begin(), pass.begin() + sent};
}

JournalResult keep_in_journal(JournalWhat what, TransferResult result, const TransferRecord& record,
                              const std::string& data_file) {
  if (!record.line_set_up) return {};
  return journal_record(journal_entry(what, result, record, data_file), journal_image(what, record));
}

}  // namespace qm590
