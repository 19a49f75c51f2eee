#pragma once
// A journal entry in the machine's own log as well, where a site's log
// forwarding gathers every bench's record: the line a person reads as the
// message, and fields a script selects on (journalctl -t qm590
// QM590_RESULT=failed).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "journal/journal.h"
#include "platform/system_log.h"

namespace qm590 {

// The fields of the entry numbered `number`, whose line in journal.log is
// `line` (journal_line's), for the image that went.
std::vector<platform::LogField> journal_log_fields(const JournalEntry& entry, std::size_t number,
                                                   const std::string& line, std::span<const uint8_t> image);

// The SHA-256 of the bytes, in lower-case hex.
std::string sha256_hex(std::span<const uint8_t> bytes);

}  // namespace qm590
