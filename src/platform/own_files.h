#pragma once
// The program's own files: the journal and ports.conf, in folders of the
// program's own under the user's state and config homes. What stands there
// may have been put there by someone else, so every open here
//   - never follows a symbolic link, neither for the file nor for the
//     program's own folders (the user's base folder is taken as it is);
//   - never waits: nothing but a plain file (or folder) is opened, and the
//     open itself does not block, should a pipe or device appear meanwhile;
//   - refuses a folder or file that is not the user's own, or that other
//     users may write, with one line that says so and how to mend it;
//   - makes folders 0700 and files 0600, and tightens older ones of the
//     user's to that.
// Failures are reported as an errno and one line naming the folder or file.

#include <cstddef>
#include <string>
#include <string_view>

namespace qm590::platform {

// Why an own folder or file cannot be used: the errno of the failure (for the
// refusals ELOOP a link, ENOTDIR or EINVAL what is no folder or plain file,
// EPERM another owner or a mode open to others), the folder or file, and the
// reason in plain words.
struct OwnFileError {
  int error = 0;
  std::string path;
  std::string reason;
  bool ok() const { return error == 0; }
  // "PATH: reason", control bytes of the path escaped.
  std::string message() const;
};

// A folder of the program's own, held open: the files in it are opened
// through it, so that nothing renamed above it meanwhile redirects them.
class OwnFolder {
 public:
  OwnFolder() = default;
  ~OwnFolder();
  OwnFolder(OwnFolder&& other) noexcept;
  OwnFolder& operator=(OwnFolder&& other) noexcept;
  OwnFolder(const OwnFolder&) = delete;
  OwnFolder& operator=(const OwnFolder&) = delete;

  // `base` is the user's folder ($XDG_STATE_HOME...), taken as it is and,
  // when `create`, made (0700) with the folders above it when missing.
  // `parts` are the program's own folders in it ("qm590/journal"), each
  // checked as above and, when `create`, made when missing. Without
  // `create`, a missing folder is ENOENT.
  static OwnFolder open(const std::string& base, std::string_view parts, bool create, OwnFileError& error);
  // The folder that holds a file path: its parent is the base, its last
  // part the one own folder ("/home/ann/.config/qm590" for ports.conf).
  static OwnFolder open_for(const std::string& file_path, bool create, OwnFileError& error);

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  std::string file_path(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  int fd_ = -1;
  std::string path_;
};

enum class OwnOpen {
  read,    // an existing file, for reading
  append,  // for appending, made when missing
};

// A descriptor on a plain file of the folder, or -1 with `error` filled
// (ENOENT when a file to read does not exist). The caller closes it.
int open_own_file(const OwnFolder& folder, std::string_view name, OwnOpen how, OwnFileError& error);

// The first `limit` bytes of a plain file of the folder, opened as above.
// 0, or the errno with `error` filled (ENOENT when the file does not exist).
int read_own_file(const OwnFolder& folder, std::string_view name, std::size_t limit, std::string& bytes,
                  OwnFileError& error);

// Writes a file of the folder whole or not at all: a new temporary beside it
// (never a name that stands already), synced, then renamed over the name,
// which replaces whatever entry stands there and never writes through it.
bool write_own_file(const OwnFolder& folder, std::string_view name, std::string_view bytes, OwnFileError& error);

// Holds an exclusive advisory lock on the file (released when the descriptor
// closes), so that writers of one log take turns; waits at most about two
// seconds for another holder. 0, or the errno (EWOULDBLOCK when it is held
// all that time).
int lock_own_file(int fd);

// Removes a file of the folder (the entry, never what a link names).
bool remove_own_file(const OwnFolder& folder, std::string_view name);

// One write(2) of all the bytes at the file's end (the descriptor is opened
// to append). 0 when all of them went, else the errno (ENOSPC for a short
// write). The injected write fault of dos_files applies here too.
int write_own_bytes(int fd, std::string_view bytes);

}  // namespace qm590::platform
