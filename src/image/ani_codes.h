#pragma once
// ANI codes for a fleet: every radio of a Program on several ports, batch
// after batch, gets its own code, either counted up from a first code
// (1201, 1202, ...) or taken from a list, one code a line. A radio that is not
// programmed gives its code back, and the next batch hands it out first, so
// no code is skipped and none is given twice.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/programming_data.h"

namespace qm590 {

// The characters the radio holds of an ANI code (blocks 0x0280 and 0x0290).
inline constexpr std::size_t ani_code_capacity = 32;

// A code as the code field types it: letters in capitals.
std::string typed_ani_code(std::string_view text);
// Why a code cannot be an ANI code, empty when it can: one to 32 characters
// that pass the DTMF code check, which with the code field's typing leaves
// 0-9, A-D, * and #.
std::string ani_code_problem(const std::string& code);

// Why the data cannot give their radios an ANI code of their own,
// empty when it can: the setting to change, in one line.
std::string ani_refusal(const ProgrammingData& data);

// A first code: DTMF characters ending in a decimal number.
struct AniNumbering {
  std::string prefix;  // what comes before the number ("12*" of "12*0001")
  std::string digits;  // the number with its width ("0001")
};
// Empty with the numbering, else why the text is no first code.
std::string parse_ani_first(std::string_view text, AniNumbering& numbering);
// The first code plus `k` in the first code's width ("0099" plus 1 is
// "0100"); false when the number no longer fits that width.
bool numbered_ani_code(const AniNumbering& numbering, std::size_t k, std::string& code);

// One code of a list and the line it stands on (from 1).
struct AniListCode {
  std::string code;
  std::size_t line = 0;
};
// The codes of a list in order: blank lines and lines beginning with # are
// skipped, blanks around a code are not part of it. Empty with the codes,
// else why the list cannot be used ("line 7: ...").
std::string parse_ani_list(std::string_view text, std::vector<AniListCode>& codes);

// Hands the codes out batch by batch.
class AniCodes {
 public:
  static AniCodes numbered(const AniNumbering& first);
  static AniCodes listed(const std::vector<AniListCode>& list);

  // The codes for the next batch of up to `radios` radios: the codes that
  // came back first, then new ones. A list gives what it has left (fewer at
  // its end, none once used up); numbering gives `radios` codes, or false
  // with why when the numbers no longer fit the first code's width.
  bool take(std::size_t radios, std::vector<std::string>& codes, std::string& problem);
  // After the batch: the codes of the radios not programmed come back, in
  // the order given, before any other.
  void give_back(const std::vector<std::string>& codes, const std::vector<bool>& programmed);

  bool is_list() const { return is_list_; }
  // A list: the codes not handed out yet, those that came back included.
  std::size_t left() const;
  // The codes that came back and have not been programmed since.
  const std::vector<std::string>& not_programmed() const { return returned_; }

 private:
  bool is_list_ = false;
  AniNumbering first_;
  std::vector<std::string> list_;
  std::size_t next_ = 0;               // the next new code: list index, or k of the numbering
  std::vector<std::string> returned_;  // the codes that came back, first out
};

}  // namespace qm590
