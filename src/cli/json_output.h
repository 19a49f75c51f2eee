#pragma once
// --json of show, check, diff, verify, journal and ports: one JSON document
// on standard output, built from the same values as the text. The keys are
// the manual's (qm590(1), JSON OUTPUT) and stay as they are: a script reads
// them. Each function gives the document's text, one line with its line end.

#include <string>
#include <vector>

#include "cli/channel_commands.h"
#include "cli/data_diff.h"
#include "cli/ports_command.h"
#include "image/data_check.h"
#include "journal/journal.h"
#include "model/programming_data.h"

namespace qm590 {

// show: the file, its channels and its common data.
std::string show_json(const std::string& file, const ProgrammingData& data);
// check: whether it passed, the reference step or the reason of the refusal.
std::string check_json(const std::string& file, const DataCheck& check);
// diff: the two files, whether they program the same radio, the differences A -> B.
std::string diff_json(const std::string& a, const std::string& b, const std::vector<ValueDifference>& differences);
// verify: the file, the device, whether the radio holds the file, the
// differences FILE -> RADIO, and what the radio holds, as show gives it.
std::string verify_json(const std::string& file, const std::string& device, const ImageComparison& comparison,
                        const ProgrammingData& radio);

// journal: {"entries":[...],"skipped":N}, written a piece at a time as the
// listing is read, so that a long journal never sits in memory: the opening,
// one entry (after the first, with its comma), and the end.
std::string journal_json_opening();
std::string journal_entry_json(const JournalListing& entry, bool first);
std::string journal_json_end(std::size_t skipped);

// ports: the devices, and what COM1 and COM2 stand for.
std::string ports_json(const std::vector<PortRow>& rows, const std::vector<ComPortLine>& com);

}  // namespace qm590
