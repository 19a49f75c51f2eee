#pragma once
// The journal of transfers: every Program, Read and verify, from the full
// screen and from the commands, leaves one line in journal.log and the image
// it sent (one pass) or received, under $XDG_STATE_HOME/qm590/journal/. The
// folders are the user's own (0700), and so are the files (0600); they are
// opened as the program's own files are (platform/own_files): no link is
// followed, nothing but a plain file is opened, nothing others may write is
// used.
//
// journal.log only grows, a whole line at a time: each entry is one write of
// its whole line, a line that could not be written whole is cut off again,
// and a log that does not end in a line end gets one before the next entry.
// So an entry's number, counted from the oldest, never changes.
//
// A line is fields apart by tabs: the local time, what (program, read,
// verify), the outcome, the device, the data file, the amount, then fields
// that only some entries have (the timing of a program), and last the image
// file's name ("-" for none). A new field goes after those before the image
// name, as a text that names itself ("verdict holds", "ANI 123"): a reader
// takes the first six fields and the last by their place and shows the
// others as they stand, so older lines and older readers keep working.
//
// journal_record may be called from several threads at once, one per port:
// each image goes to a file of its own and each line is one append.

#include <cstddef>
#include <cstdint>
#include <functional>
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
  std::string verdict;    // verify, completed: "holds" or "differs (N)", shown in place of "completed"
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

// What could not be kept: the errno and the folder or file; error 0 when the
// entry was kept whole. `message` is the one line for the operator: what
// failed and which part of the transfer the journal holds ("...: no space
// left on device (the journal does not hold this transfer)").
struct JournalResult {
  int error = 0;
  std::string path;
  std::string message;
  std::string image;  // kept: the path of the entry's image file, empty when it has none
  bool ok() const { return error == 0; }
};

// Keeps the entry and its image (no image file when it is empty: no byte
// went). The line is written even when the image could not be; an image
// whose line could not be written is removed again.
JournalResult journal_record(const JournalEntry& entry, std::span<const uint8_t> image);

// $XDG_STATE_HOME/qm590/journal (default ~/.local/state/qm590/journal);
// empty when no home is known.
std::string journal_folder();

// The line of journal.log for an entry at a time, naming its image file
// ("-" for none). Fields are separated by tabs; the listing shows them apart.
std::string journal_line(const JournalEntry& entry, const std::string& time, const std::string& image_name);

// One entry of the log.
struct JournalListing {
  std::size_t number = 0;           // from 1 for the oldest; never changes once given
  std::vector<std::string> fields;  // time, what, outcome, device, data file, amount, further fields
  std::string image;                // the image file's path in the folder, empty when the entry has none
};

// What became of the transfer of a listed entry, read back from its outcome
// field as the journal writes it: "failed: ..." failed; "stopped by ..." (how
// a transfer says it stopped) stopped; "completed" or a verdict completed.
JournalOutcome listing_outcome(const JournalListing& entry);
// The radio's own ANI code of an entry ("ANI code 123"); "" when it has none.
std::string listing_ani_code(const JournalListing& entry);
// The listing's word for an outcome: "completed", "stopped", "failed".
const char* journal_outcome_name(JournalOutcome outcome);

// What a reading of the log saw.
struct JournalScan {
  int error = 0;            // errno; 0 also when there is no log yet
  std::string message;      // "PATH: reason" when error is not 0
  std::size_t entries = 0;  // the entries in the log
  std::size_t skipped = 0;  // lines that are not entries (not counting empty ones)
  bool ok() const { return error == 0; }
};

// Which way a reading goes. Either way the log is read as it stood when the
// reading began, in pieces: the memory it takes does not grow with the log.
enum class JournalOrder : uint8_t { oldest_first, newest_first };

// Calls `each` for every entry, in the order asked, until it answers false.
// newest_first reads the log twice: once to count, once from its end.
JournalScan journal_scan(JournalOrder order, const std::function<bool(const JournalListing&)>& each);

// The entries, newest first, for a journal small enough to hold (tests);
// journal_scan for anything else. 0 with the entries (none when nothing was
// kept yet), else the errno of the log.
int journal_entries(std::vector<JournalListing>& entries);

// The number of the entry whose image is this file (JournalResult::image);
// 0 when none is, or the log cannot be read.
std::size_t journal_number_of_image(const std::string& image);

// The image of an entry, through the folder as the journal's own files are
// opened, at most `limit` bytes of it. 0, or the errno with `message`.
int journal_image_bytes(const JournalListing& entry, std::size_t limit, std::string& bytes, std::string& message);

// The fields of an entry on one line, two blanks apart, with its control
// bytes escaped.
std::string journal_listing_text(const JournalListing& entry);

// The line a listing says when the log holds no entry.
inline constexpr const char* journal_empty_text = "the journal holds no transfer";

}  // namespace qm590
