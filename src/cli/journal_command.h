#pragma once
// qm590 journal: the transfers kept in the journal, newest first, numbered
// from 1, one line each. qm590 journal --restore N -o FILE.DAT decodes the
// image of entry N as decode does and writes the data file. 0 done; 1 when
// the journal cannot be read, entry N does not exist or has no image, or the
// file cannot be written; 2 a usage error.

#include <string>
#include <vector>

namespace qm590 {

int journal_command(const std::vector<std::string>& args);

}  // namespace qm590
