#pragma once
// The DOS file services the system uses, on POSIX calls in the current
// directory. DOS names are matched without regard to case: a directory search
// reports names in capitals, and a name given back is resolved to the file on
// disk. Files are replaced atomically: a temporary file is written, synced and
// renamed over the old one only when it is complete.

#include <string>
#include <vector>

namespace qm590::platform {

// What a failed file call means to the operator.
enum class DiskError {
  none,
  disk_full,        // ENOSPC, EDQUOT
  write_protected,  // EROFS, EACCES, EPERM
  not_ready,        // EIO, a missing or unreadable directory
  other,
};

DiskError disk_error_from_errno(int error_number);

// Directory search: the names in the current directory that match a DOS
// wildcard pattern ("*.DAT", "DISPLAY.CFG") without regard to case, in
// directory order, in capitals. Only regular files match.
std::vector<std::string> dos_find(const std::string& pattern);

// The name on disk of a DOS name given in any case; empty when none exists.
std::string dos_resolve(const std::string& name);

}  // namespace qm590::platform
