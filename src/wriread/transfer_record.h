#pragma once
// What a transfer did, for the journal its caller keeps. A RecordingFace
// stands between the transfer and the caller's face: it passes every call on
// and notes what went over the line, so that the dialogs, the commands and
// each port of a fleet keep their journal the same way.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "wriread/journal.h"
#include "wriread/transfer.h"

namespace qm590 {

struct TransferRecord {
  std::string device;        // the line, as the messages name it (set by the caller)
  std::string ani_code;      // the radio's own ANI code, put into the data's image; empty for none
  bool line_set_up = false;  // the set-up ran (whether it worked or not): a transfer took place
  std::string failure;       // the set-up, the line, or no whole image: why
  std::size_t bytes = 0;     // Program: sent; Read: received, the sync bytes included
  std::vector<uint8_t> image;  // Read: the bytes of the last attempt, as received
  // Program: from the return of the first byte's write to the last one's,
  // per byte, and the largest lateness of a write after its due time.
  platform::Duration mean_byte_period{};
  platform::Duration largest_lateness{};
};

class RecordingFace final : public TransferFace {
 public:
  explicit RecordingFace(TransferFace& face) : face_(face) {}
  const TransferRecord& record() const { return record_; }

  void no_port() override { face_.no_port(); }
  bool data_check_passed() override { return face_.data_check_passed(); }
  bool confirm(Instruction instruction) override { return face_.confirm(instruction); }
  void set_up_failed(const std::string& reason) override;
  void setting_up_line() override;
  void programming_started() override { face_.programming_started(); }
  void pacing_refused(const std::string& reason) override { face_.pacing_refused(reason); }
  bool stop_after_block(int pass, int block) override { return face_.stop_after_block(pass, block); }
  void programming_ended() override;
  void look_at_led() override { face_.look_at_led(); }
  void line_failed(const std::string& reason) override;
  void reading_started() override { face_.reading_started(); }
  bool stop_waiting() override { return face_.stop_waiting(); }
  void image_progress(std::size_t received) override { face_.image_progress(received); }
  void image_bytes(std::span<const uint8_t> received) override;
  void image_received() override { face_.image_received(); }
  bool retry_read(const std::string& reason) override;

 private:
  TransferFace& face_;
  TransferRecord record_;
};

// The journal entry of a transfer that took place (line_set_up), from what
// the record holds and how it ended.
JournalEntry journal_entry(JournalWhat what, TransferResult result, const TransferRecord& record,
                           const std::string& data_file);
// The image the journal keeps: the first pass as sent, encoded again from the
// data the Program sent with the radio's own ANI code (as far as its bytes
// went), or the bytes a Read received.
std::vector<uint8_t> journal_image(JournalWhat what, const TransferRecord& record);
// Both, kept; a transfer that never reached the line keeps nothing and is ok.
JournalResult keep_in_journal(JournalWhat what, TransferResult result, const TransferRecord& record,
                              const std::string& data_file);

}  // namespace qm590
