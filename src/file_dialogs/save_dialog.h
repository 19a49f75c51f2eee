#pragma once
// The File menu's Save: a dialog for the file name, its check, and the
// question before an existing file is replaced.

#include "platform/dos_files.h"

namespace qm590 {

inline constexpr int file_name_accepted = 2;
inline constexpr int file_name_rejected = 1;

// Checks and completes data_file_name (blanks already trimmed, letters in
// capitals): ".DAT" is the only extension and is added to a bare name of up
// to 8 characters; an existing file is replaced only when the operator says
// Overwrite. Every rejection has shown its message.
int check_file_name();

void save_data();

// Writes the data to the file named by data_file_name, with the saving wait
// box; Esc aborts. True when the whole file was written. The file is
// replaced only once it is complete: an abort or a disk error leaves any
// earlier file of the name as it was.
bool write_data_file();
// Tells why the file named by data_file_name cannot be written, and sets
// file_error: the three disk conditions by their messages, a link to a missing
// file and anything else (a directory or a pipe of that name) by their own.
void report_write_failure(platform::DiskError error);

}  // namespace qm590
