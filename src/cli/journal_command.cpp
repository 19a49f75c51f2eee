/*
 * Lists the transfer journal as text or JSON, or turns the image kept with one entry back into a
 * data file. journal_command takes out --json, has the remaining words parsed, and goes to
 * list_journal when the restore number is 0, else to restore_entry. Both read the journal through
 * journal_scan, with a callback whose answer says whether to go on. What was passed over is told
 * on standard error, apart from the listing.
 */
#include "cli/journal_command.h"

#include <charconv>

#include "cli/command_support.h"
#include "cli/image_commands.h"
#include "cli/json_output.h"
#include "files/data_file.h"
#include "image/image_decode.h"
#include "image/radio_image.h"
#include "journal/journal.h"
#include "platform/text_escape.h"

namespace qm590 {
namespace {

// Holds good only after parse_journal_arguments has succeeded. The parser refuses entry number 0,
// which leaves 0 free to mean a listing, and it lets output be given only together with restore.
struct JournalArguments {
  std::size_t restore = 0;  // 0: list
  std::string output;
};

constexpr std::string_view restore_option = "--restore";

int parse_journal_arguments(const std::vector<std::string>& args, JournalArguments& a) {
  auto usage = [](const std::string& message) { return usage_error("journal", message); };
  bool have_restore = false, have_output = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") {
      // The journal takes no file: anything after the end of the options is one too many.
      if (i + 1 < args.size()) return usage("unexpected argument " + platform::escape_control_bytes(args[i + 1]));
      continue;
    }
    // --restore=N is --restore N.
    const bool joined = arg.starts_with(restore_option) && arg.size() > restore_option.size() &&
                        arg[restore_option.size()] == '=';
    const std::string option = joined ? std::string(restore_option) : arg;
    if (option == restore_option || option == "-o") {
      // Each option has its own flag, so a repeat is refused even when both values are equal:
      // --restore 3 --restore 3 is a usage error.
      bool& have = option == "-o" ? have_output : have_restore;
      if (have) return usage(option + " is given twice");
      if (!joined && i + 1 >= args.size())
        return usage(option == "-o" ? "-o needs a file name" : "--restore needs an entry number");
      have = true;
      // The joined form takes what follows the equals sign: --restore=12 gives 12. The separate
      // form steps over the next word whatever it looks like, so that "-o -" can name standard
      // output; the test above has made sure there is such a word.
      const std::string value = joined ? arg.substr(restore_option.size() + 1) : args[++i];
      if (option == "-o") {
        a.output = value;
        continue;
      }
      // from_chars stops at the first character that is no digit, so the end it reports must be
      // the end of the value: 12x stops at the x and is refused. A minus sign or a number too
      // large for size_t comes back as an error.
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), a.restore);
      if (value.empty() || error != std::errc() || end != value.data() + value.size() || a.restore == 0)
        return usage("--restore needs an entry number from 1, not " + platform::escape_control_bytes(value));
    } else {
      return usage((arg.size() > 1 && arg[0] == '-' ? "unknown option " : "unexpected argument ") +
                   platform::escape_control_bytes(arg));
    }
  }
  if (have_restore && !have_output) return usage("-o FILE.DAT is missing (- for standard output)");
  if (have_output && !have_restore) return usage("-o goes with --restore N");
  return command_succeeded;
}

// What the reading passed over, in one line beside the listing.
void say_skipped(const JournalScan& scan) {
  if (scan.skipped == 0) return;
  std::cerr << "qm590: " << platform::escape_control_bytes(journal_folder()) << "/journal.log: " << scan.skipped
            << (scan.skipped == 1 ? " line that is not an entry" : " lines that are not entries")
            << ", passed over\n";
}

// Newest first, written out as it is read: a long journal never sits in memory.
int list_journal(bool json) {
  std::string text = json ? journal_json_opening() : std::string();
  bool written = true;
  bool first = true;
  // The callback answers with `written`, so a failed write ends the scan instead of reading the
  // rest of the journal for nobody.
  const JournalScan scan = journal_scan(JournalOrder::newest_first, [&](const JournalListing& entry) {
    if (json) text += journal_entry_json(entry, first);
    else text += std::to_string(entry.number) + "  " + journal_listing_text(entry) + "\n";
    first = false;
    // The size is tested after a whole entry has been added, so a piece may exceed 64 KiB but
    // never ends inside an entry.
    if (text.size() >= 64 * 1024) {
      written = write_command_output("-", text);
      text.clear();
    }
    return written;
  });
  // Pieces written before the scan failed stay written; only what is still in the buffer is
  // dropped, and the JSON then has no closing part.
  if (!scan.ok()) return command_failure("journal", scan.message);
  if (json) text += journal_json_end(scan.skipped);
  else if (written && scan.entries == 0) text = std::string(journal_empty_text) + "\n";
  if (written && !text.empty()) written = write_command_output("-", text);
  say_skipped(scan);
  return written ? command_succeeded : command_failed;
}

int restore_entry(const JournalArguments& a) {
  JournalListing found;
  // This relies on the numbers rising in this order: for entry 3, entries 1 and 2 answer true, 3
  // is copied and answers false, and the scan ends there.
  const JournalScan scan = journal_scan(JournalOrder::oldest_first, [&](const JournalListing& entry) {
    if (entry.number == a.restore) found = entry;
    return entry.number < a.restore;
  });
  if (!scan.ok()) return command_failure("journal", scan.message);
  // The number is still 0 when no entry matched.
  if (found.number == 0) {
    if (scan.entries == 0)
      return command_failure("journal", "entry " + std::to_string(a.restore) + " does not exist (" +
                                            journal_empty_text + ")");
    return command_failure("journal", "entry " + std::to_string(a.restore) +
                                          " does not exist (the journal holds " + std::to_string(scan.entries) +
                                          ")");
  }
  if (found.image.empty()) {
    return command_failure("journal",
                           "entry " + std::to_string(a.restore) + " has no image (no byte went over the line)");
  }
  std::string bytes, message;
  if (journal_image_bytes(found, radio_image_size + 1, bytes, message) != 0)
    return command_failure("journal", message);
  RadioImage image{};
  // take_radio_image has already said what is wrong, so no second message is added here.
  if (!take_radio_image(platform::escape_control_bytes(found.image), bytes, image)) return command_failed;
  const DecodedImage decoded = decode_image(image, band_unset);
  // A radio programmed by other means is not locked out: its image is
  // restored as it decodes, and what no editor would take is named.
  if (const std::string refusal = decoded_image_refusal(image, decoded); !refusal.empty())
    command_failure("journal", "entry " + std::to_string(a.restore) +
                                   ": warning: the image holds what the radio's ranges do not: " + refusal);
  // The status of the warning above is dropped: an image outside the ranges is still written, and
  // only the write decides the exit status.
  return write_command_output(a.output, format_data_file(decoded.data)) ? command_succeeded : command_failed;
}

}  // namespace

int journal_command(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  // Taken out before parsing, because the parser knows only --restore and -o and would refuse it
  // as an unknown option.
  const bool json = take_flag(args, "--json");
  JournalArguments a;
  if (int status = parse_journal_arguments(args, a); status != command_succeeded) return status;
  if (json && a.restore != 0) return usage_error("journal", "--json goes with the listing, not with --restore");
  return a.restore == 0 ? list_journal(json) : restore_entry(a);
}

}  // namespace qm590
