#pragma once
// The DOS file services the system uses, on POSIX calls in the current
// directory. DOS names are matched without regard to case: a directory search
// reports names in capitals, and a name given back is resolved to the file on
// disk. Files are replaced atomically: a temporary file is written, synced and
// renamed over the old one only when it is complete.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qm590::platform {

// What a failed file call means to the operator.
enum class DiskError {
  none,
  disk_full,        // ENOSPC, EDQUOT
  write_protected,  // EROFS, EACCES, EPERM
  not_ready,        // EIO, a missing or unreadable directory
  not_a_file,       // a pipe, device or socket where a file should be
  broken_link,      // a symbolic link whose file does not exist
  other,
};

DiskError disk_error_from_errno(int error_number);
// The text of an errno in lower case ("no such file or directory").
std::string errno_text(int error_number);

// Directory search: the names in the current directory that match a DOS
// wildcard pattern ("*.DAT", "DISPLAY.CFG") without regard to case, in
// directory order, in capitals. Only regular files match; hidden files (a
// leading dot) never do. When the directory cannot be read the list is empty
// and *error, if given, says not_ready.
std::vector<std::string> dos_find(const std::string& pattern, DiskError* error = nullptr);

// True when a file name matches a DOS wildcard pattern ("*" and "?" in the
// name and in the extension), without regard to case.
bool dos_name_matches(const std::string& pattern, const std::string& name);

// The name on disk of a DOS name given in any case; empty when none exists.
std::string dos_resolve(const std::string& name);

// Reads a whole file given by its path, at most max_bytes of it (the rest is
// left unread), in chunks as the file holds them. Only a regular file is read:
// a pipe, device or socket is not_a_file at once and is never opened, so that
// no read waits for a writer. *error_number, if given, is the errno of the
// failure (EISDIR for a directory), or 0.
DiskError read_file(const std::string& path, std::string& bytes, std::size_t max_bytes,
                    int* error_number = nullptr);
// The same for standard input, whatever it is (a pipe, a terminal): what the
// user asked for by naming "-". It is read to its end or to the limit.
DiskError read_standard_input(std::string& bytes, std::size_t max_bytes, int* error_number = nullptr);
// The same for a DOS name in the current directory.
DiskError dos_read_file(const std::string& name, std::string& bytes, std::size_t max_bytes);

// Deletes a file given by its DOS name.
DiskError dos_delete(const std::string& name);

// Creates or replaces a file so that the old one stays whole until the new one
// is complete: open() makes a temporary file beside it, write() fills it, and
// commit() syncs it and renames it over the old file. Any failure, abandon()
// and the destructor remove the temporary file and leave the old one.
// A symbolic link stays a link: the file it names (through any chain of
// links) is the one replaced, with the temporary in that file's directory. A
// link to a missing file is broken_link; a directory (EISDIR) and a pipe,
// device or socket (not_a_file) are never replaced.
class ReplacementFile {
 public:
  ReplacementFile() = default;
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // The name is a DOS name: an existing file of that name in any case is the
  // one replaced; otherwise the file is created under the name as given. A
  // name with a directory part is a path, as open_path takes it.
  DiskError open(const std::string& name);
  // The same for a path in any directory, taken as given (no case matching):
  // the temporary file lies beside it, and the rename is synced there.
  DiskError open_path(const std::string& path);
  DiskError write(std::string_view bytes);
  DiskError commit();
  void abandon();
  bool is_open() const { return fd_ >= 0; }
  // The errno of the last failure, for a message in plain words; 0 when none.
  int error_number() const { return error_number_; }

 private:
  DiskError open_target(const std::string& path);
  DiskError fail(int error_number);
  DiskError fail(DiskError error);
  int fd_ = -1;
  int slot_ = -1;  // where the signal path finds the temporary
  int error_number_ = 0;
  std::string target_;
  std::string directory_;  // where the rename is synced
  std::string temporary_;
  std::size_t written_ = 0;
};

// Removes every temporary file that a ReplacementFile holds open: for the
// handler of a signal that ends the program. Async-signal-safe (unlink only).
void remove_temporary_files() noexcept;

// Removes the temporaries that an ended run (killed, or a power cut) left in
// the current directory: hidden files named as ReplacementFile::open names
// those of a ".DAT" file or of display.cfg, last changed at least min_age ago.
void remove_stale_temporaries(long min_age_seconds = 60);

// A seam for tests: the file being written fails with `error` on the write
// that would take it past `after_bytes` bytes (the bytes before that point are
// written), or on commit() when it holds exactly `after_bytes` bytes. It
// applies once; clear_write_fault() drops it unused.
void inject_write_fault(DiskError error, std::size_t after_bytes);
void clear_write_fault();
// The same fault for the platform's other writers: of `size` bytes to be
// written to a file that holds `written` bytes so far, how many may go
// (`allowed`) before the write fails with `error_number`. False when no fault
// applies (then nothing changes); a fault found is used up.
bool take_write_fault(std::size_t written, std::size_t size, std::size_t& allowed, int& error_number);

}  // namespace qm590::platform
