#pragma once
// The journal entry of a transfer's port, from its outcome: the dialogs, the
// commands and every port of a fleet keep their journal the same way.

#include <string>

#include "journal/journal.h"
#include "transfer/transfer.h"

namespace qm590 {

// The entry of a port on which a transfer took place (line_set_up); with
// the radio's own ANI code when the data file's was not the one it got.
JournalEntry journal_entry(JournalWhat what, const PortOutcome& outcome, const std::string& data_file,
                           const std::string& ani_code = {});
// Kept, with the image that went over the line; a port that never reached
// its line keeps nothing and is ok.
JournalResult keep_in_journal(JournalWhat what, const PortOutcome& outcome, const std::string& data_file,
                              const std::string& ani_code = {});

}  // namespace qm590
