/*
 * Lists the transfers kept in the journal, or turns the image of one of them back into a data
 * file. The arguments are read into JournalArguments, whose entry number chooses between the two.
 * Both ways read the entries first, and the number shown in the list is the one --restore takes. A
 * restore uses the image reader and decoder of the decode command, so it refuses the same images.
 */
#include "cli/journal_command.h"

#include <charconv>

#include "cli/command_support.h"
#include "cli/image_commands.h"
#include "wriread/journal.h"
#include "wriread/radio_image.h"

namespace qm590 {
namespace {

struct JournalArguments {
  std::size_t restore = 0;  // 0: list
  std::string output;
};

// The two options need each other: either one alone is a usage error, and neither means the list.
int parse_journal_arguments(const std::vector<std::string>& args, JournalArguments& a) {
  auto usage = [](const std::string& message) { return usage_error("journal", message); };
  bool have_restore = false, have_output = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--restore" || arg == "-o") {
      // A reference, so that setting it below marks the flag of the option at hand.
      bool& have = arg == "-o" ? have_output : have_restore;
      if (have) return usage(arg + " is given twice");
      if (i + 1 >= args.size()) return usage(arg == "-o" ? "-o needs a file name" : "--restore needs an entry number");
      have = true;
      const std::string& value = args[++i];
      if (arg == "-o") {
        a.output = value;
        continue;
      }
      // from_chars stops at the first character that is no digit, so the end is compared too:
      // "12x" stops after 12 and is refused. A number too large for the type gives an error, and 0
      // is refused because it stands for the list.
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), a.restore);
      if (error != std::errc() || end != value.data() + value.size() || a.restore == 0)
        return usage("--restore needs an entry number from 1, not " + value);
    } else {
      // A lone "-" is too short to be an option and is called an unexpected argument.
      return usage((arg.size() > 1 && arg[0] == '-' ? "unknown option " : "unexpected argument ") + arg);
    }
  }
  if (have_restore && !have_output) return usage("-o FILE.DAT is missing (- for standard output)");
  if (have_output && !have_restore) return usage("-o goes with --restore N");
  return command_succeeded;
}

}  // namespace

int journal_command(const std::vector<std::string>& args) {
  JournalArguments a;
  if (int status = parse_journal_arguments(args, a); status != command_succeeded) return status;
  std::vector<JournalListing> entries;
  if (const int error = journal_entries(entries)) return command_failure(journal_folder() + "/journal.log", errno_text(error));

  if (a.restore == 0) {
    std::string text;
    for (std::size_t n = 0; n < entries.size(); ++n)
      text += std::to_string(n + 1) + "  " + journal_listing_text(entries[n]) + "\n";
    // An empty journal writes nothing and still succeeds.
    return text.empty() || write_command_output("-", text) ? command_succeeded : command_failed;
  }
  if (a.restore > entries.size()) {
    return command_failure("journal", "entry " + std::to_string(a.restore) + " does not exist (the journal holds " +
                                          std::to_string(entries.size()) + ")");
  }
  // Entry 1 is at index 0. Numbers past the end were refused above and 0 took the list, so the
  // index is in range.
  const JournalListing& entry = entries[a.restore - 1];
  if (entry.image.empty()) {
    return command_failure("journal", "entry " + std::to_string(a.restore) + " has no image (no byte went over the line)");
  }
  RadioImage image{};
  if (!read_radio_image(entry.image, image)) return command_failed;
  return write_command_output(a.output, decoded_data_file(image)) ? command_succeeded : command_failed;
}

}  // namespace qm590
