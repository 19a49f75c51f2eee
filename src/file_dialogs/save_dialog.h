#pragma once
// The File menu's Save: a dialog for the file name, its check, and the
// question before an existing file is replaced.

namespace qm590 {

inline constexpr int file_name_accepted = 2;
inline constexpr int file_name_rejected = 1;

// Checks and completes data_file_name (blanks already trimmed, letters in
// capitals): ".DAT" is the only extension and is added to a bare name of up
// to 8 characters; an existing file is replaced only when the operator says
// Overwrite. Every rejection has shown its message.
int check_file_name();

void save_data();

}  // namespace qm590
