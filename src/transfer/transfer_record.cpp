/*
 * Maps one port's transfer outcome to a journal entry, then records that entry together with the
 * outcome's image.
 */
#include "transfer/transfer_record.h"

namespace qm590 {

JournalEntry journal_entry(JournalWhat what, const PortOutcome& o, const std::string& data_file,
                           const std::string& ani_code) {
  JournalEntry e;
  e.what = what;
  e.device = o.device;
  e.data_file = data_file;
  e.ani_code = ani_code;
  e.time = o.ended;
  e.verdict = o.verdict;
  // Programming takes its byte count from the send record; any other kind uses the image's size
  // and leaves both timing fields at their defaults.
  if (what == JournalWhat::program) {
    e.bytes = o.record.bytes;
    e.mean_byte_period = o.record.mean_period();
    e.largest_lateness = o.record.largest_lateness;
  } else {
    e.bytes = o.image.size();
  }
  switch (o.result) {
    case TransferResult::completed:
      e.outcome = JournalOutcome::completed;
      break;
    case TransferResult::stopped:
    case TransferResult::cancelled:
      e.outcome = JournalOutcome::stopped;
      e.reason = stop_text(o);
      break;
    // Any result not named above, a newly added one included, is journalled as failed, and never
    // with an empty reason.
    default:
      e.outcome = JournalOutcome::failed;
      e.reason = o.reason.empty() ? "no whole image came" : o.reason;
      break;
  }
  return e;
}

JournalResult keep_in_journal(JournalWhat what, const PortOutcome& o, const std::string& data_file,
                              const std::string& ani_code) {
  // journal_entry does not test line_set_up itself, so this check has to come first.
  if (!o.line_set_up) return {};
  return journal_record(journal_entry(what, o, data_file, ani_code), o.image);
}

}  // namespace qm590
