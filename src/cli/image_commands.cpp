#include "cli/image_commands.h"

#include <algorithm>
#include <string_view>

#include "cli/command_support.h"
#include "cli/json_output.h"
#include "files/data_file.h"
#include "image/data_check.h"
#include "image/image_decode.h"
#include "image/radio_image.h"
#include "model/programming_data.h"

namespace qm590 {
namespace {

// The bytes the radio sends first; a read keeps them as bytes 1 to 3.
constexpr std::string_view sync_bytes = "\x60\x70\x80";

// The arguments, the data file they name, and the data check on it.
int load_and_check(const CommandForm& form, const std::vector<std::string>& args, CommandFiles& files,
                   ProgrammingData& data, DataCheck& check) {
  if (int status = parse_command_files(form, args, files); status != command_succeeded) return status;
  if (!load_command_data(files.input, data) || !passes_data_check(files.input, data, check)) return command_failed;
  return command_succeeded;
}

}  // namespace

bool read_radio_image(const std::string& name, RadioImage& image) {
  std::string bytes;
  if (!read_command_input(name, radio_image_size + 1, bytes)) return false;
  return take_radio_image(name, bytes, image);
}

bool take_radio_image(const std::string& name, const std::string& bytes, RadioImage& image) {
  if (bytes.size() != radio_image_size) {
    const std::string size = bytes.size() > radio_image_size ? "more than " + std::to_string(radio_image_size)
                                                             : std::to_string(bytes.size());
    command_failure(name,
                    "not a radio image: it holds " + size + " bytes, not " + std::to_string(radio_image_size));
    return false;
  }
  if (!bytes.starts_with(sync_bytes)) {
    command_failure(name, "not a radio image: it does not begin with the sync bytes 0x60 0x70 0x80");
    return false;
  }
  std::copy(bytes.begin(), bytes.end(), image.begin());
  return true;
}


int check_command(const std::vector<std::string>& arguments) {
  std::vector<std::string> args = arguments;
  const bool json = take_flag(args, "--json");
  CommandFiles files;
  ProgrammingData data;
  DataCheck check;
  if (json) {
    // A refusal is a result too: the document says why, and the usual line
    // on standard error says it to a person.
    if (int status = parse_command_files({"check", "data file", false}, args, files); status != command_succeeded)
      return status;
    if (!load_command_data(files.input, data)) return command_failed;
    const bool passed = passes_data_check(files.input, data, check);
    if (!write_command_output("-", check_json(files.input, check))) return command_failed;
    return passed ? command_succeeded : command_failed;
  }
  if (int status = load_and_check({"check", "data file", false}, args, files, data, check);
      status != command_succeeded) {
    return status;
  }
  return write_command_output("-", step_text(check.step) + "\n") ? command_succeeded : command_failed;
}

int encode_command(const std::vector<std::string>& args) {
  CommandFiles files;
  ProgrammingData data;
  DataCheck check;
  if (int status = load_and_check({"encode", "data file", true}, args, files, data, check);
      status != command_succeeded) {
    return status;
  }
  const RadioImage image = encode_image(data, check.step);
  const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
  return write_command_output(files.output, bytes) ? command_succeeded : command_failed;
}

int decode_command(const std::vector<std::string>& args) {
  CommandFiles files;
  if (int status = parse_command_files({"decode", "image", true}, args, files); status != command_succeeded) {
    return status;
  }
  RadioImage image{};
  if (!read_radio_image(files.input, image)) return command_failed;
  // Frames a radio never sends are not its image; values outside the
  // ranges are decoded, as the journal restores them, and named: a radio
  // programmed by other means is not locked out.
  if (const std::string fault = image_line_fault(image); !fault.empty())
    return command_failure(files.input, "not a radio image: " + fault);
  // A read decodes over the data in memory; here that is a fresh start's.
  const DecodedImage decoded = decode_image(image, band_unset);
  if (const std::string refusal = decoded_image_refusal(image, decoded); !refusal.empty())
    command_failure(files.input, "warning: the image holds what the radio's ranges do not: " + refusal);
  return write_command_output(files.output, format_data_file(decoded.data)) ? command_succeeded : command_failed;
}

}  // namespace qm590
