#pragma once
// The journal of transfers: every Program, Read and verify, from the full
// screen and from the commands, leaves one line in journal.log and the image
// it sent (one pass) or received, under $XDG_STATE_HOME/qm590/journal/. The
// folders are the user's own (0700), and so are the files (0600).
//
// journal_record may be called from several threads at once, one per port:
// each image goes to a file of its own and each line is one append.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace qm590 {

enum class JournalWhat : uint8_t { program, read, verify };
enum class JournalOutcome : uint8_t { completed, stopped, failed };

// "program", "read", "verify": the journal's word, which is the command's name.
const char* journal_what_name(JournalWhat what);

// One transfer, as its caller saw it end.
struct JournalEntry {
  JournalWhat what = JournalWhat::program;
  JournalOutcome outcome = JournalOutcome::completed;
  std::string reason;     // why it failed; how it stopped ("stopped by Ctrl-C after block 72 of pass 2")
  std::string time;       // the local time it ended, as local_time() gives it; empty: now
  std::string device;     // the line, as the messages name it
  std::string data_file;  // empty when there is none
  std::string ani_code;   // the radio's own ANI code in place of the data file's; empty for none
  // Program: the bytes sent (whole passes and blocks follow from them), the
  // mean time from one byte's write to the next and the largest lateness of
  // a write after its due time. Read and verify: the bytes received.
  std::size_t bytes = 0;
  platform::Duration mean_byte_period{};
  platform::Duration largest_lateness{};
};

// What could not be written: the file and the errno; error 0 when the entry
// was kept whole.
struct JournalResult {
  int error = 0;
  std::string path;
  bool ok() const { return error == 0; }
};

// Keeps the entry and its image (no image file when it is empty: no byte
// went). The line is written even when the image could not be.
JournalResult journal_record(const JournalEntry& entry, std::span<const uint8_t> image);

// $XDG_STATE_HOME/qm590/journal (default ~/.local/state/qm590/journal);
// empty when no home is known.
std::string journal_folder();

// The line of journal.log for an entry at a time, naming its image file
// ("-" for none). Fields are separated by tabs; the listing shows them apart.
std::string journal_line(const JournalEntry& entry, const std::string& time, const std::string& image_name);

// The kept entries, newest first.
struct JournalListing {
  std::vector<std::string> fields;  // time, what, outcome, device, data file, amount, timing...
  std::string image;                // the image file's path, empty when the entry has none
};
// 0 with the entries (none when nothing was kept yet), else the errno of
// journal.log.
int journal_entries(std::vector<JournalListing>& entries);

// The text of a field list on one line.
std::string journal_listing_text(const JournalListing& entry);

}  // namespace qm590
