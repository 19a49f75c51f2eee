#pragma once
// qm590 program ... --ani FIRST | --ani-list FILE: each radio of a fleet gets
// the data file with its own ANI code. The codes are checked, with the data
// file, before any radio byte; after the run the codes that no radio took are
// named, and what a list has left.

#include <iosfwd>
#include <string>
#include <vector>

#include "image/ani_codes.h"

namespace qm590 {

struct FleetAni {
  std::string first{};      // --ani FIRST
  std::string list_file{};  // --ani-list FILE
  bool given() const { return !first.empty() || !list_file.empty(); }
};

// The codes of --ani or --ani-list for `data` (from `data_file`): false after the failure has been reported (a
// code that is no ANI code, a list that cannot be read or holds a bad or repeated code, a data file whose radio
// sends no ANI code).
bool prepare_fleet_ani(const FleetAni& ani, const ProgrammingData& data, const std::string& data_file,
                       AniCodes& codes, std::ostream& err);

// The codes for the next batch on `devices`, said a line per radio. False
// when none is left (a list used up: said, and the run ends), or the
// numbers no longer fit their width (said as a failure).
bool take_batch_codes(const FleetAni& ani, AniCodes& codes, const std::vector<std::string>& devices,
                      std::vector<std::string>& batch, std::ostream& err);

// Before asking for another batch: false when a list is used up (the run
// ends without asking); otherwise a list says how many codes it has left.
bool codes_for_another_batch(const FleetAni& ani, const AniCodes& codes, std::ostream& err);

// After the run: the codes handed out and never programmed, and for a list
// how many codes are left.
void tell_ani_totals(const FleetAni& ani, const AniCodes& codes, std::ostream& err);

}  // namespace qm590
