#include "wriread/transfer_record.h"

#include <algorithm>

#include "wriread/radio_image.h"

namespace qm590 {

bool RecordingFace::confirm(Instruction instruction) {
  // The radio instructions come after the set-up.
  if (instruction != Instruction::switch_box_on) record_.line_set_up = true;
  return face_.confirm(instruction);
}

void RecordingFace::set_up_failed(const std::string& reason) {
  record_.line_set_up = true;
  record_.failure = reason;
  face_.set_up_failed(reason);
}

void RecordingFace::programming_started() {
  record_.bytes = 0;
  face_.programming_started();
}

bool RecordingFace::stop_after_block(int pass, int block) {
  record_.bytes = (static_cast<std::size_t>(pass - 1) * block_count + static_cast<std::size_t>(block)) * frame_size;
  const platform::TimePoint now = platform::clock().now();
  if (record_.bytes == frame_size) {
    first_block_ = now;
  } else {
    record_.mean_byte_period = (now - first_block_) / static_cast<int64_t>(record_.bytes - frame_size);
  }
  return face_.stop_after_block(pass, block);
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

std::vector<uint8_t> journal_image(JournalWhat what, const TransferRecord& record) {
  if (what != JournalWhat::program) return record.image;
  const RadioImage pass = encode_image();
  const auto sent = static_cast<std::ptrdiff_t>(std::min(record.bytes, pass.size()));
  return {pass.begin(), pass.begin() + sent};
}

JournalResult keep_in_journal(JournalWhat what, TransferResult result, const TransferRecord& record,
                              const std::string& data_file) {
  if (!record.line_set_up) return {};
  return journal_record(journal_entry(what, result, record, data_file), journal_image(what, record));
}

}  // namespace qm590
