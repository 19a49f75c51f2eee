/*
 * Gives each radio of a fleet run its ANI code and reports on the codes, with the caller's
 * AniCodes carrying the state from call to call. prepare_fleet_ani fills it once, from a first
 * number or from a list. For each batch take_batch_codes then draws the codes,
 * codes_for_another_batch tells whether asking for one more makes sense, and tell_ani_totals
 * closes the run.
 */
#include "cli/fleet_ani.h"

#include <ostream>

#include "cli/command_support.h"
#include "platform/text_escape.h"

namespace qm590 {
namespace {

// A list of codes is a few lines for each radio of a fleet.
constexpr std::size_t ani_list_limit = std::size_t{1} << 20;

std::string codes_text(std::size_t n) { return std::to_string(n) + (n == 1 ? " ANI code" : " ANI codes"); }

}  // namespace

bool prepare_fleet_ani(const FleetAni& ani, const ProgrammingData& data, const std::string& data_file,
                       AniCodes& codes, std::ostream& err) {
  if (ani.list_file.empty()) {
    AniNumbering first;
    if (const std::string problem = parse_ani_first(ani.first, first); !problem.empty()) {
      command_failure("--ani " + ani.first, problem, err);
      return false;
    }
    codes = AniCodes::numbered(first);
  } else {
    std::string text;
    // One byte more than the limit is asked for, so that a list that is too large shows as
    // text.size() > ani_list_limit instead of being cut short and parsed.
    if (!read_command_input(ani.list_file, ani_list_limit + 1, text, err)) return false;
    std::vector<AniListCode> list;
    std::string problem = text.size() > ani_list_limit ? "not a list of ANI codes: it is larger than 1 MiB"
                                                       : parse_ani_list(text, list);
    if (!problem.empty()) {
      command_failure(ani.list_file, problem, err);
      return false;
    }
    codes = AniCodes::listed(list);
  }
  // Checked for numbers and lists alike, once the codes have parsed, so a bad code is reported
  // before a data file that cannot use one.
  if (const std::string refusal = ani_refusal(data); !refusal.empty()) {
    command_failure(data_file, refusal, err);
    return false;
  }
  return true;
}

bool take_batch_codes(const FleetAni& ani, AniCodes& codes, const std::vector<std::string>& devices,
                      std::vector<std::string>& batch, std::ostream& err) {
  std::string problem;
  if (!codes.take(devices.size(), batch, problem)) {
    command_failure("--ani " + ani.first, problem, err);
    return false;
  }
  if (batch.empty()) {
    err << "qm590: " << platform::escape_control_bytes(input_name(ani.list_file)) << ": every ANI code is used\n";
    return false;
  }
  // batch[i] belongs to devices[i], so a short batch serves the first devices: 2 codes for A, B
  // and C give "2 ANI codes left, for the radios on A and B only".
  if (batch.size() < devices.size()) {
    err << "qm590: " << platform::escape_control_bytes(input_name(ani.list_file)) << ": "
        << codes_text(batch.size()) << " left, for the radio" << (batch.size() == 1 ? " on " : "s on ");
    for (std::size_t i = 0; i < batch.size(); ++i)
      err << (i == 0 ? "" : i + 1 == batch.size() ? " and " : ", ") << platform::escape_control_bytes(devices[i]);
    err << " only\n";
  }
  for (std::size_t i = 0; i < batch.size(); ++i)
    err << "qm590: " << platform::escape_control_bytes(devices[i]) << ": ANI code " << batch[i] << "\n";
  return true;
}

bool codes_for_another_batch(const FleetAni& ani, const AniCodes& codes, std::ostream& err) {
  // Numbers have no list to use up; take_batch_codes finds out when they no longer fit.
  if (!codes.is_list()) return true;
  if (codes.left() == 0) return false;
  err << "qm590: " << platform::escape_control_bytes(input_name(ani.list_file)) << ": " << codes_text(codes.left())
      << " left\n";
  return true;
}

void tell_ani_totals(const FleetAni& ani, const AniCodes& codes, std::ostream& err) {
  const std::vector<std::string>& missed = codes.not_programmed();
  if (!missed.empty()) {
    err << "qm590: " << codes_text(missed.size()) << " not programmed:";
    for (const std::string& code : missed) err << " " << code;
    err << "\n";
  }
  if (codes.is_list()) {
    // left() counts the codes not programmed as well, so they are taken off here: 5 left with 2
    // not programmed reads "3 other ANI codes left".
    const std::size_t fresh = codes.left() - missed.size();
    // Beside the codes not programmed, the others.
    const std::string other = missed.empty() ? "" : " other";
    err << "qm590: " << platform::escape_control_bytes(input_name(ani.list_file)) << ": "
        << (fresh == 0 ? "no" + other + " ANI code is left"
                       : std::to_string(fresh) + other + (fresh == 1 ? " ANI code" : " ANI codes") + " left")
        << "\n";
  }
}

}  // namespace qm590
