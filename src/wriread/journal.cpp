#include "wriread/journal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "platform/dos_files.h"
#include "platform/local_state.h"
#include "wriread/radio_image.h"

namespace qm590 {
namespace {

constexpr char log_name[] = "journal.log";
// The same mark that field() puts in place of empty text, so an empty image name also reads back
// as no image.
constexpr char no_image[] = "-";

// Names made by this process in the same second stay apart.
std::atomic<unsigned> images_made{0};

// A field never holds the tab that separates fields, nor a line break.
std::string field(std::string_view text) {
  std::string out(text);
  // The cast matters where char is signed: without it, UTF-8 bytes from 0x80 up would compare as
  // negative and turn into "?".
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out.empty() ? std::string("-") : out;
}

std::string outcome_text(const JournalEntry& e) {
  switch (e.outcome) {
    case JournalOutcome::completed: return "completed";
    case JournalOutcome::stopped: return e.reason.empty() ? "stopped by the operator" : e.reason;
    case JournalOutcome::failed: return "failed: " + e.reason;
  }
  return "completed";
}

std::string plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Program: whole passes, then blocks (and bytes) of the pass cut short.
std::string amount_text(const JournalEntry& e) {
  if (e.what != JournalWhat::program) return plural(e.bytes, "byte", "bytes") + " received";
  // 17500 bytes are 1 pass of 17424 with 76 left, which is 2 blocks of 36 and 4 bytes: "1 pass and
  // 2 blocks and 4 bytes sent".
  const std::size_t passes = e.bytes / radio_image_size;
  const std::size_t rest = e.bytes % radio_image_size;
  std::string text = plural(passes, "pass", "passes");
  if (rest / frame_size > 0) text += " and " + plural(rest / frame_size, "block", "blocks");
  if (rest % frame_size > 0) text += " and " + plural(rest % frame_size, "byte", "bytes");
  return text + " sent";
}

// Three decimals, to the nearest microsecond.
std::string milliseconds(platform::Duration d) {
  // Adding half a unit away from zero before the truncating division rounds both signs alike:
  // 1234567 gives 1235, printed as "1.235 ms", and -500 gives -1.
  const long long us = (d.count() + (d.count() < 0 ? -500 : 500)) / 1000;
  char text[48];
  // The sign is printed apart because -1 / 1000 is 0 and would lose it; -1 comes out as "-0.001
  // ms".
  std::snprintf(text, sizeof text, "%s%lld.%03lld ms", us < 0 ? "-" : "", std::llabs(us) / 1000, std::llabs(us) % 1000);
  return text;
}

// Without a home this would give a path directly under the root, so callers check journal_folder()
// for empty first.
std::string folder_path(const std::string& name) { return journal_folder() + "/" + name; }

// One image at a time: the replacement writer keeps its temporaries in a
// table that is not shared between threads.
std::mutex image_writer;

// The image file, written whole or not at all. 0 or the errno.
int write_image(const std::string& path, std::span<const uint8_t> image) {
  // Declared before the file object, so the lock is released only after that object has been
  // destroyed.
  const std::lock_guard<std::mutex> one_at_a_time(image_writer);
  platform::ReplacementFile file;
  const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
  if (file.open_private(path) != platform::DiskError::none || file.write(bytes) != platform::DiskError::none ||
      file.commit() != platform::DiskError::none) {
    // EIO stands in when no errno was kept, since a 0 here would tell the caller that the image
    // was written.
    return file.error_number() != 0 ? file.error_number() : EIO;
  }
  return 0;
}

std::vector<std::string> split_fields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  // Yields one field more than there are tabs, and a single empty one for empty text, so the
  // result always has a last element.
  for (;;) {
    const std::size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return fields;
    start = tab + 1;
  }
}

}  // namespace

const char* journal_what_name(JournalWhat what) {
  switch (what) {
    case JournalWhat::program: return "program";
    case JournalWhat::read: return "read";
    case JournalWhat::verify: return "verify";
  }
  return "program";
}

std::string journal_folder() {
  const std::string home = platform::state_home();
  return home.empty() ? std::string() : home + "/qm590/journal";
}

std::string journal_line(const JournalEntry& e, const std::string& time, const std::string& image_name) {
  std::string line = field(time) + "\t" + journal_what_name(e.what) + "\t" + field(outcome_text(e)) + "\t" +
                     field(e.device) + "\t" + field(e.data_file) + "\t" + amount_text(e);
  if (e.what == JournalWhat::program && e.bytes > 0) {
    line += "\tmean byte period " + milliseconds(e.mean_byte_period) + "\tlargest lateness " +
            milliseconds(e.largest_lateness);
  }
  // Fields that are not always there name themselves, before the image.
  if (!e.ani_code.empty()) line += "\tANI code " + field(e.ani_code);
  return line + "\t" + field(image_name) + "\n";
}

JournalResult journal_record(const JournalEntry& entry, std::span<const uint8_t> image) {
  const std::string folder = journal_folder();
  if (folder.empty()) return {ENOENT, "$HOME"};
  if (const int error = platform::make_private_folders(folder)) return {error, folder};
  const platform::LocalTime now = platform::local_time();
  JournalResult result;
  std::string image_name = no_image;
  if (!image.empty()) {
    image_name = now.compact + "-" + std::to_string(platform::process_id()) + "-" +
                 std::to_string(++images_made) + "-" + journal_what_name(entry.what) + ".img";
    if (const int error = write_image(folder_path(image_name), image)) {
      result = {error, folder_path(image_name)};
      image_name = no_image;
    }
  }
  if (const int error = platform::append_line(folder_path(log_name), journal_line(entry, entry.time.empty() ? now.text : entry.time, image_name)))
    return {error, folder_path(log_name)};
  return result;
}

int journal_entries(std::vector<JournalListing>& entries) {
  entries.clear();
  const std::string folder = journal_folder();
  if (folder.empty()) return 0;
  std::string bytes;
  // A log of a transfer a line stays small; 64 MiB is some hundred thousand of them.
  if (const int error = platform::read_state_file(folder_path(log_name), bytes, std::size_t{64} << 20))
    return error == ENOENT ? 0 : error;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();  // a line cut short by a full disk
    const std::string line = bytes.substr(start, end - start);
    // For a last line without a line break this lands one past the end, which ends the loop.
    start = end + 1;
    if (line.empty()) continue;
    JournalListing listing;
    listing.fields = split_fields(line);
    const std::string image = listing.fields.back();
    // A name from the log never leads out of the folder.
    if (listing.fields.size() > 1 && image != no_image && image.find('/') == std::string::npos &&
        image != "." && image != "..") {
      listing.image = folder_path(image);
    }
    // A line without tabs has no image field, so its only field stays to be shown.
    if (listing.fields.size() > 1) listing.fields.pop_back();
    entries.push_back(std::move(listing));
  }
  std::reverse(entries.begin(), entries.end());
  return 0;
}

std::string journal_listing_text(const JournalListing& entry) {
  std::string text;
  for (const std::string& f : entry.fields) {
    // Placeholders are dropped here, so the shown position of a field can differ from its position
    // in the log.
    if (f == "-") continue;
    text += (text.empty() ? "" : "  ") + f;
  }
  return text;
}

}  // namespace qm590
