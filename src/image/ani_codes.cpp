/*
 * Checks ANI codes, reads them from a typed first code or a list, and deals them out to batches of
 * radios. Text passes through typed_ani_code and then ani_code_problem before it becomes an
 * AniNumbering or a list entry, so AniCodes does no checking of its own. For each batch the caller
 * uses take and afterwards give_back, which share the queue of returned codes. Functions that
 * return a string report a problem with it, and an empty one means success.
 */
#include "image/ani_codes.h"

#include <algorithm>
#include <map>

#include "image/radio_image.h"
#include "model/entry_rules.h"
#include "model/programming_data.h"
#include "platform/text_escape.h"

namespace qm590 {
namespace {

constexpr std::string_view dtmf_characters = "0123456789ABCD*#";
constexpr std::string_view line_blanks = " \t\r";

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view text) {
  const std::size_t begin = text.find_first_not_of(line_blanks);
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(line_blanks) - begin + 1);
}

// Adds k to a decimal number in place, keeping its width; false on a carry
// out of the first digit.
bool add_in_width(std::string& digits, std::size_t k) {
  // Works from the last digit with k as the carry, so the width may exceed what an integer type
  // holds. "0099" plus 1: 9+1 leaves 0 and carries 1, twice, then 0+1 gives "0100". "99" plus 1
  // ends as "00" with k still 1, so on failure the digits have already been changed.
  for (std::size_t i = digits.size(); i-- > 0 && k > 0;) {
    const std::size_t sum = static_cast<std::size_t>(digits[i] - '0') + k % 10;
    k /= 10;
    digits[i] = static_cast<char>('0' + sum % 10);
    k += sum / 10;
  }
  return k == 0;
}

}  // namespace

std::string typed_ani_code(std::string_view text) {
  std::string code(text);
  for (char& c : code)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return code;
}

// Small letters are refused here, so callers run typed_ani_code first.
std::string ani_code_problem(const std::string& code) {
  if (code.empty()) return "the ANI code is empty";
  // The code field lets only DTMF characters through the check; a command
  // line or a file could hold any other, which the radio would send as 0.
  if (find_bad_code_character(code) != 0 || code.find_first_not_of(dtmf_characters) != std::string::npos)
    return "invalid ANI code " + code + ": ANI code should only contain 0-9, A-D, *, #";
  if (code.size() > ani_code_capacity)
    return "the ANI code " + code + " has " + std::to_string(code.size()) + " characters; the radio holds " +
           std::to_string(ani_code_capacity);
  return {};
}

// Reports one setting at a time, DTMF Signalling first; with both wrong, the second shows up once
// the first is changed.
std::string ani_refusal(const ProgrammingData& data) {
  const CommonData& c = data.common;
  if (c.dtmf_signalling != on)
    return "DTMF Signalling is OFF, so the radio sends no ANI code; it must be ON to give each radio its own code";
  if (!ani_code_sent(data))
    return "ANI Transmit Timing is ANI OFF, so the radio sends no ANI code; set it to PTT ON, PTT OFF or "
           "PTT ON/OFF (Common Data, ANI/EMERGENCY) to give each radio its own code";
  return {};
}

std::string parse_ani_first(std::string_view text, AniNumbering& numbering) {
  const std::string code = typed_ani_code(text);
  if (std::string problem = ani_code_problem(code); !problem.empty()) return problem;
  // Walks back over the digits at the end: "12*0001" stops at 3, giving "12*" and "0001", while
  // "1201" gives an empty prefix. The width stays fixed when counting, so later codes keep this
  // code's length and need no new check. On failure numbering is left as it was.
  std::size_t number = code.size();
  while (number > 0 && is_digit(code[number - 1])) --number;
  if (number == code.size()) return "the first ANI code " + code + " does not end in a decimal number";
  numbering = {code.substr(0, number), code.substr(number)};
  return {};
}

bool numbered_ani_code(const AniNumbering& numbering, std::size_t k, std::string& code) {
  // Counts on a copy, so a failed addition touches neither the numbering nor code.
  std::string digits = numbering.digits;
  if (!add_in_width(digits, k)) return false;
  code = numbering.prefix + digits;
  return true;
}

std::string parse_ani_list(std::string_view text, std::vector<AniListCode>& codes) {
  codes.clear();
  text = platform::without_byte_order_mark(text);  // a list saved by a Windows editor
  std::map<std::string, std::size_t> first_line;
  std::size_t line = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view entry = trimmed(text.substr(start, end - start));
    start = end + 1;
    // Counted before blank and # lines are skipped, so the numbers in messages match the lines of
    // the text.
    ++line;
    // A # is also a DTMF character, but a code that begins with it cannot be given in a list.
    if (entry.empty() || entry.front() == '#') continue;
    const std::string code = typed_ani_code(entry);
    if (std::string problem = ani_code_problem(code); !problem.empty())
      return "line " + std::to_string(line) + ": " + problem;
    // emplace keeps the earlier entry when the code is already there, which supplies the first
    // line for the message. Codes are compared in capitals, so "12a" and "12A" are the same.
    const auto [earlier, first] = first_line.emplace(code, line);
    if (!first)
      return "line " + std::to_string(line) + ": the ANI code " + code + " is given twice (first on line " +
             std::to_string(earlier->second) + ")";
    codes.push_back({code, line});
  }
  if (codes.empty()) return "it holds no ANI code";
  return {};
}

AniCodes AniCodes::numbered(const AniNumbering& first) {
  AniCodes codes;
  codes.first_ = first;
  return codes;
}

AniCodes AniCodes::listed(const std::vector<AniListCode>& list) {
  AniCodes codes;
  codes.is_list_ = true;
  for (const AniListCode& entry : list) codes.list_.push_back(entry.code);
  return codes;
}

// With numbering, list_ is empty while next_ grows; min keeps the unsigned subtraction from
// wrapping, and only the returned codes count.
std::size_t AniCodes::left() const { return returned_.size() + (list_.size() - std::min(next_, list_.size())); }

// Builds the batch first and changes returned_ and next_ only at the end, so a refused batch uses
// up no code and a smaller one can still be asked for.
bool AniCodes::take(std::size_t radios, std::vector<std::string>& codes, std::string& problem) {
  codes.assign(returned_.begin(),
               returned_.begin() + static_cast<std::ptrdiff_t>(std::min(radios, returned_.size())));
  std::size_t fresh = 0;
  for (; codes.size() < radios; ++fresh) {
    std::string code;
    if (is_list_) {
      // A list that runs out is no failure: the batch is just shorter, or empty.
      if (next_ + fresh >= list_.size()) break;
      code = list_[next_ + fresh];
    } else if (!numbered_ani_code(first_, next_ + fresh, code)) {
      problem = "counting from " + first_.prefix + first_.digits + " in its width ends at " + first_.prefix +
                std::string(first_.digits.size(), '9') + ", short of a code for each of the " +
                std::to_string(radios) + (radios == 1 ? " radio" : " radios");
      codes.clear();
      return false;
    }
    codes.push_back(code);
  }
  // Whatever is not fresh came from the front of returned_. With 2 returned codes and 5 radios,
  // fresh is 3, so 2 are erased and next_ moves on by 3.
  returned_.erase(returned_.begin(), returned_.begin() + static_cast<std::ptrdiff_t>(codes.size() - fresh));
  next_ += fresh;
  return true;
}

// Call it once per batch, since a code given back twice would be handed out twice. A radio without
// an entry in programmed counts as not programmed.
void AniCodes::give_back(const std::vector<std::string>& codes, const std::vector<bool>& programmed) {
  std::vector<std::string> back;
  for (std::size_t i = 0; i < codes.size(); ++i)
    if (i >= programmed.size() || !programmed[i]) back.push_back(codes[i]);
  // Goes in at the front, where take removed them, so the order holds: if A, B and C were taken
  // with D still waiting and only B was programmed, the queue becomes A, C, D.
  returned_.insert(returned_.begin(), back.begin(), back.end());
}

}  // namespace qm590
