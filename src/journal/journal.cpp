#include "journal/journal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "image/radio_image.h"
#include "journal/journal_system_log.h"
#include "platform/dos_files.h"
#include "platform/local_state.h"
#include "platform/own_files.h"
#include "platform/text_escape.h"

namespace qm590 {
namespace {

constexpr char log_name[] = "journal.log";
constexpr char no_image[] = "-";
constexpr char own_parts[] = "qm590/journal";
// A line the program writes stays below a kilobyte or two; a longer one is
// not one of its entries, and is passed over without being held whole.
constexpr std::size_t longest_line = 16 * 1024;
constexpr std::size_t piece_size = 64 * 1024;
// Time, what, outcome, device, data file, amount, image.
constexpr std::size_t fewest_fields = 7;

// Names made by this process in the same second stay apart.
std::atomic<unsigned> images_made{0};

// A field never holds the tab that separates fields, nor a line break: its
// control bytes are kept as \xHH, as the listing shows them.
std::string field(std::string_view text) {
  std::string out = platform::escape_control_bytes(text);
  return out.empty() ? std::string("-") : out;
}

constexpr std::string_view failed_prefix = "failed: ";
constexpr std::string_view ani_code_prefix = "ANI code ";

std::string outcome_text(const JournalEntry& e) {
  switch (e.outcome) {
    case JournalOutcome::completed:
      return e.verdict.empty() ? "completed" : e.verdict;
    case JournalOutcome::stopped:
      return e.reason.empty() ? "stopped by the operator" : e.reason;
    case JournalOutcome::failed:
      return std::string(failed_prefix) + e.reason;
  }
  return "completed";
}

std::string plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Program: whole passes, then blocks (and bytes) of the pass cut short.
std::string amount_text(const JournalEntry& e) {
  if (e.what != JournalWhat::program) return plural(e.bytes, "byte", "bytes") + " received";
  const std::size_t passes = e.bytes / radio_image_size;
  const std::size_t rest = e.bytes % radio_image_size;
  std::string text = plural(passes, "pass", "passes");
  if (rest / frame_size > 0) text += " and " + plural(rest / frame_size, "block", "blocks");
  if (rest % frame_size > 0) text += " and " + plural(rest % frame_size, "byte", "bytes");
  return text + " sent";
}

// Three decimals, to the nearest microsecond.
std::string milliseconds(platform::Duration d) {
  const long long us = (d.count() + (d.count() < 0 ? -500 : 500)) / 1000;
  char text[48];
  std::snprintf(text, sizeof text, "%s%lld.%03lld ms", us < 0 ? "-" : "", std::llabs(us) / 1000,
                std::llabs(us) % 1000);
  return text;
}

platform::OwnFolder open_journal_folder(bool create, platform::OwnFileError& error) {
  return platform::OwnFolder::open(platform::state_home(), own_parts, create, error);
}

JournalResult not_kept(const platform::OwnFileError& error, const char* what_is_held) {
  JournalResult result;
  result.error = error.error;
  result.path = error.path;
  result.message = error.message() + " (" + what_is_held + ")";
  return result;
}

JournalResult not_kept(int error_number, const std::string& path, const char* what_is_held) {
  return not_kept(platform::OwnFileError{error_number, path, platform::errno_text(error_number)}, what_is_held);
}

constexpr char nothing_held[] = "the journal does not hold this transfer";
constexpr char line_without_image[] = "the journal holds this transfer without its image";

// The entries in [0, end) of the log.
std::size_t entries_before(int fd, off_t end);

// The line at the log's end, in one write. A log whose last line has no
// line end (a file cut short, or edited by hand) gets one first, so that no
// entry is glued to what stands before it; a write that fails is cut off
// again, so that no torn line stays. 0, or the errno with `path` the file.
// `number`, when given, gets the entry's number.
JournalResult append_entry(const platform::OwnFolder& folder, const std::string& line, std::size_t* number) {
  platform::OwnFileError error;
  const int fd = platform::open_own_file(folder, log_name, platform::OwnOpen::append, error);
  if (fd < 0) return not_kept(error, nothing_held);
  const std::string path = folder.file_path(log_name);
  auto done = [fd](JournalResult result) {
    ::close(fd);
    return result;
  };
  // One writer at a time, so that a cut-off never takes another's line.
  if (const int e = platform::lock_own_file(fd)) return done(not_kept(e, path, nothing_held));
  struct stat st {};
  if (::fstat(fd, &st) != 0) return done(not_kept(errno, path, nothing_held));
  std::string text;
  char last = '\n';
  if (st.st_size > 0 && ::pread(fd, &last, 1, st.st_size - 1) != 1)
    return done(not_kept(errno ? errno : EIO, path, nothing_held));
  if (last != '\n') text = "\n";
  text += line;
  if (const int e = platform::write_own_bytes(fd, text)) {
    if (::ftruncate(fd, st.st_size) != 0) {
      // Nothing more can be done here; the reader passes over a torn line.
    }
    return done(not_kept(e, path, nothing_held));
  }
  if (number != nullptr) *number = entries_before(fd, st.st_size) + 1;  // still under the lock
  return done({});
}

// The form of the time stamp: "2026-12-25 11:16:03 +0000".
bool is_time_stamp(std::string_view text) {
  static constexpr std::string_view form = "dddd-dd-dd dd:dd:dd sdddd";
  if (text.size() != form.size()) return false;
  for (std::size_t i = 0; i < form.size(); ++i) {
    const char c = text[i];
    const bool fits = form[i] == 'd' ? c >= '0' && c <= '9' : form[i] == 's' ? c == '+' || c == '-' : c == form[i];
    if (!fits) return false;
  }
  return true;
}

bool is_what(std::string_view text) { return text == "program" || text == "read" || text == "verify"; }

// A name in the folder, never one that leads out of it.
bool is_image_name(std::string_view name) {
  return name == no_image || (!name.empty() && name.front() != '.' && name.find('/') == std::string_view::npos);
}

// An entry as the program writes it: its fields, the time stamp and what
// first, an image name last. A control byte in a field (a log written by
// hand or by an older program) is kept, and the listing shows it as \xHH.
// Anything else in the log is not an entry.
bool parse_entry(std::string_view line, std::vector<std::string>& fields) {
  fields.clear();
  for (;;) {
    const std::size_t tab = line.find('\t');
    fields.emplace_back(line.substr(0, tab));
    if (tab == std::string_view::npos) break;
    line.remove_prefix(tab + 1);
  }
  return fields.size() >= fewest_fields && is_time_stamp(fields[0]) && is_what(fields[1]) &&
         is_image_name(fields.back());
}

// The lines of [0, end) of the file, one at a time, in either direction,
// with never more than a piece and one line in memory. A line longer than
// longest_line comes as overlong, without its bytes. False on a read error.
class LineWalk {
 public:
  using Visit = std::function<bool(std::string_view line, bool overlong)>;
  LineWalk(int fd, off_t end) : fd_(fd), end_(end) {}

  bool forward(const Visit& visit) {
    std::string carry;
    bool overlong = false;
    for (off_t at = 0; at < end_;) {
      const ssize_t n = read_piece(at);
      if (n <= 0) return n == 0;
      at += n;
      std::string_view piece(buffer_.data(), static_cast<std::size_t>(n));
      for (std::size_t newline; (newline = piece.find('\n')) != std::string_view::npos;) {
        add(carry, overlong, piece.substr(0, newline), false);
        if (!visit(carry, overlong)) return true;
        carry.clear();
        overlong = false;
        piece.remove_prefix(newline + 1);
      }
      add(carry, overlong, piece, false);
    }
    if (!carry.empty() || overlong) visit(carry, overlong);
    return true;
  }

  bool backward(const Visit& visit) {
    std::string carry;
    bool overlong = false;
    for (off_t at = end_; at > 0;) {
      const off_t length = std::min<off_t>(at, static_cast<off_t>(piece_size));
      at -= length;
      const ssize_t n = read_piece(at, static_cast<std::size_t>(length));
      if (n != length) return false;
      std::string_view piece(buffer_.data(), static_cast<std::size_t>(n));
      for (std::size_t newline; (newline = piece.rfind('\n')) != std::string_view::npos;) {
        add(carry, overlong, piece.substr(newline + 1), true);
        if (!visit(carry, overlong)) return true;
        carry.clear();
        overlong = false;
        piece = piece.substr(0, newline);
      }
      add(carry, overlong, piece, true);
    }
    if (!carry.empty() || overlong) visit(carry, overlong);
    return true;
  }

 private:
  static void add(std::string& carry, bool& overlong, std::string_view part, bool in_front) {
    if (overlong) return;
    if (carry.size() + part.size() > longest_line) {
      overlong = true;
      carry.clear();
      return;
    }
    carry.insert(in_front ? 0 : carry.size(), part);
  }

  ssize_t read_piece(off_t at, std::size_t length = piece_size) {
    buffer_.resize(piece_size);
    length = std::min<std::size_t>(length, static_cast<std::size_t>(end_ - at));
    for (;;) {
      const ssize_t n = ::pread(fd_, buffer_.data(), length, at);
      if (n < 0 && errno == EINTR) continue;
      return n;
    }
  }

  int fd_;
  off_t end_;
  std::string buffer_;
};

std::size_t entries_before(int fd, off_t end) {
  std::size_t count = 0;
  std::vector<std::string> fields;
  LineWalk(fd, end).forward([&](std::string_view line, bool overlong) {
    if (!overlong && parse_entry(line, fields)) ++count;
    return true;
  });
  return count;
}

}  // namespace

const char* journal_what_name(JournalWhat what) {
  switch (what) {
    case JournalWhat::program:
      return "program";
    case JournalWhat::read:
      return "read";
    case JournalWhat::verify:
      return "verify";
  }
  return "program";
}

std::string journal_folder() {
  const std::string home = platform::state_home();
  return home.empty() ? std::string() : home + "/" + own_parts;
}

std::string journal_line(const JournalEntry& e, const std::string& time, const std::string& image_name) {
  std::string line = field(time) + "\t" + journal_what_name(e.what) + "\t" + field(outcome_text(e)) + "\t" +
                     field(e.device) + "\t" + field(e.data_file) + "\t" + amount_text(e);
  if (e.what == JournalWhat::program && e.bytes > 0) {
    line += "\tmean byte period " + milliseconds(e.mean_byte_period) + "\tlargest lateness " +
            milliseconds(e.largest_lateness);
  }
  // Fields that are not always there name themselves, before the image.
  if (!e.ani_code.empty()) line += "\t" + std::string(ani_code_prefix) + field(e.ani_code);
  return line + "\t" + field(image_name) + "\n";
}

JournalResult journal_record(const JournalEntry& entry, std::span<const uint8_t> image) {
  platform::OwnFileError error;
  const platform::OwnFolder folder = open_journal_folder(true, error);
  if (!folder.is_open()) return not_kept(error, nothing_held);
  const platform::LocalTime now = platform::local_time();
  JournalResult result;
  std::string image_name = no_image;
  if (!image.empty()) {
    image_name = now.compact + "-" + std::to_string(platform::process_id()) + "-" + std::to_string(++images_made) +
                 "-" + journal_what_name(entry.what) + ".img";
    const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
    if (!platform::write_own_file(folder, image_name, bytes, error)) {
      result = not_kept(error, line_without_image);
      image_name = no_image;
    }
  }
  const std::string text = journal_line(entry, entry.time.empty() ? now.text : entry.time, image_name);
  // The machine's log too, with the entry's number as the log gave it.
  const bool to_system_log = platform::system_log_enabled();
  std::size_t number = 0;
  const JournalResult line = append_entry(folder, text, to_system_log ? &number : nullptr);
  if (line.ok()) {
    if (image_name != no_image) result.image = folder.file_path(image_name);
    if (to_system_log) platform::system_log(journal_log_fields(entry, number, text, image));
    return result;
  }
  // An image that no line names is of no use to anyone.
  if (image_name != no_image) platform::remove_own_file(folder, image_name);
  return line;
}

JournalScan journal_scan(JournalOrder order, const std::function<bool(const JournalListing&)>& each) {
  JournalScan scan;
  platform::OwnFileError error;
  const platform::OwnFolder folder = open_journal_folder(false, error);
  int fd = -1;
  if (folder.is_open()) fd = platform::open_own_file(folder, log_name, platform::OwnOpen::read, error);
  if (fd < 0) {
    // Nothing kept yet is no fault.
    if (error.error != ENOENT) scan = {error.error, error.message()};
    return scan;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    scan.error = errno;
    scan.message = platform::escape_control_bytes(folder.file_path(log_name)) + ": " +
                   platform::errno_text(scan.error);
    ::close(fd);
    return scan;
  }
  // What the log held when the reading began; entries added meanwhile wait
  // for the next reading.
  LineWalk walk(fd, st.st_size);
  std::vector<std::string> fields;
  bool read_whole = true;
  std::size_t number = 0;
  if (order == JournalOrder::newest_first) {
    read_whole = walk.forward([&](std::string_view line, bool overlong) {
      if (!overlong && parse_entry(line, fields)) ++number;
      return true;
    });
    ++number;
  }
  const auto visit = [&](std::string_view line, bool overlong) {
    if (!overlong && line.empty()) return true;
    if (overlong || !parse_entry(line, fields)) {
      ++scan.skipped;
      return true;
    }
    ++scan.entries;
    JournalListing listing;
    listing.number = order == JournalOrder::newest_first ? --number : ++number;
    listing.fields = std::move(fields);
    const std::string name = listing.fields.back();
    listing.fields.pop_back();
    if (name != no_image) listing.image = folder.file_path(name);
    return each(listing);
  };
  if (read_whole) read_whole = order == JournalOrder::newest_first ? walk.backward(visit) : walk.forward(visit);
  if (!read_whole) {
    scan.error = errno ? errno : EIO;
    scan.message = platform::escape_control_bytes(folder.file_path(log_name)) + ": " +
                   platform::errno_text(scan.error);
  }
  ::close(fd);
  return scan;
}

std::size_t journal_number_of_image(const std::string& image) {
  std::size_t number = 0;
  if (image.empty()) return 0;
  journal_scan(JournalOrder::newest_first, [&](const JournalListing& entry) {
    if (entry.image == image) number = entry.number;
    return number == 0;
  });
  return number;
}

int journal_entries(std::vector<JournalListing>& entries) {
  entries.clear();
  return journal_scan(JournalOrder::newest_first,
                      [&entries](const JournalListing& e) {
                        entries.push_back(e);
                        return true;
                      })
      .error;
}

int journal_image_bytes(const JournalListing& entry, std::size_t limit, std::string& bytes, std::string& message) {
  bytes.clear();
  message.clear();
  platform::OwnFileError error;
  const platform::OwnFolder folder = open_journal_folder(false, error);
  if (folder.is_open())
    platform::read_own_file(folder, entry.image.substr(entry.image.rfind('/') + 1), limit, bytes, error);
  if (!error.ok()) message = error.message();
  return error.error;
}

std::string journal_listing_text(const JournalListing& entry) {
  std::string text;
  for (const std::string& f : entry.fields) {
    if (f == "-") continue;
    text += (text.empty() ? "" : "  ") + platform::escape_control_bytes(f);
  }
  return text;
}

JournalOutcome listing_outcome(const JournalListing& entry) {
  const std::string& outcome = entry.fields.size() > 2 ? entry.fields[2] : std::string();
  if (outcome.starts_with(failed_prefix)) return JournalOutcome::failed;
  if (outcome.starts_with("stopped")) return JournalOutcome::stopped;
  return JournalOutcome::completed;
}

std::string listing_ani_code(const JournalListing& entry) {
  for (std::size_t i = 6; i < entry.fields.size(); ++i)
    if (entry.fields[i].starts_with(ani_code_prefix)) return entry.fields[i].substr(ani_code_prefix.size());
  return {};
}

const char* journal_outcome_name(JournalOutcome outcome) {
  switch (outcome) {
    case JournalOutcome::completed:
      return "completed";
    case JournalOutcome::stopped:
      return "stopped";
    case JournalOutcome::failed:
      return "failed";
  }
  return "completed";
}

}  // namespace qm590
