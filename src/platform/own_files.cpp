/*
 * Opens, reads, replaces, locks and removes files through a held folder descriptor, so that each
 * step after the folder is opened works relative to that descriptor and not to a path looked up
 * again. OwnFolder::open walks down from the base one part at a time and passes each part through
 * check_own; open_own_file does the same for a file, and read_own_file builds on it.
 * write_own_file goes another way, through a fresh temporary and a rename. Errors are filled in by
 * the fail helpers, which need errno handed over before another system call can change it.
 */
#include "platform/own_files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "platform/dos_files.h"
#include "platform/text_escape.h"

namespace qm590::platform {
namespace {

constexpr mode_t folder_mode = 0700;
constexpr mode_t file_mode = 0600;
// Descriptors that never wait, never follow the last part, never become a
// controlling terminal and are not inherited by a program started later.
constexpr int own_flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// Returns false so that a bool function can fill the error and leave in one statement; callers
// that return a descriptor or a folder ignore the result.
bool fail(OwnFileError& error, int error_number, const std::string& path, std::string reason) {
  error = {error_number, path, std::move(reason)};
  return false;
}

bool fail_errno(OwnFileError& error, int error_number, const std::string& path) {
  return fail(error, error_number, path, errno_text(error_number));
}

// The name is copied into a string of its own because getpwuid may reuse its storage: check_own
// calls this twice in one message. A uid without an account entry comes out as, say, "uid 1001".
std::string user_name(uid_t uid) {
  if (const passwd* pw = ::getpwuid(uid)) return pw->pw_name;
  return "uid " + std::to_string(uid);
}

std::string octal_mode(mode_t mode) {
  char text[8];
  // The mask drops the file type bits, so a plain file's 0100664 reads "0664"; at most four digits
  // and the terminator go into the buffer.
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// What a failed open or look at an entry means: a link and anything but a
// folder or plain file are said as such, other failures by their errno.
bool fail_entry(OwnFileError& error, int dir_fd, const std::string& name, const std::string& path,
                int error_number, bool folder) {
  struct stat st {};
  // The entry is looked at again because the errno of an open does not tell enough: O_DIRECTORY
  // with O_NOFOLLOW can answer ENOTDIR for a link. When the entry is gone or is of the wanted
  // kind, the caller's error number stands, such as ENOENT or EACCES.
  if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) return fail(error, ELOOP, path, "a symbolic link, not followed");
    if (folder && !S_ISDIR(st.st_mode)) return fail(error, ENOTDIR, path, "not a folder");
    if (!folder && !S_ISREG(st.st_mode))
      return fail(error, S_ISDIR(st.st_mode) ? EISDIR : EINVAL, path,
                  S_ISDIR(st.st_mode) ? "a folder, not a file"
                                      : "not a plain file (a pipe, device or socket), not opened");
  }
  return fail_errno(error, error_number, path);
}

// The user's own, written by nobody else; tightened to the owner alone.
bool check_own(int fd, const std::string& path, bool folder, OwnFileError& error) {
  // Asks the open descriptor, not the path, so the answer holds for the very object the caller
  // goes on to use, even if the name has been given to another meanwhile.
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail_errno(error, errno, path);
  if (folder && !S_ISDIR(st.st_mode)) return fail(error, ENOTDIR, path, "not a folder");
  if (!folder && !S_ISREG(st.st_mode))
    return fail(error, EINVAL, path, "not a plain file (a pipe, device or socket), not opened");
  if (st.st_uid != ::geteuid())
    return fail(error, EPERM, path,
                "belongs to " + user_name(st.st_uid) + ", not to " + user_name(::geteuid()) + "; not used");
  const mode_t own = folder ? folder_mode : file_mode;
  // Write permission for others is refused, not mended, since the contents may already be theirs:
  // a file of mode 0664 fails here, while 0644 passes and goes on to be tightened to 0600.
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    char fix[16];
    std::snprintf(fix, sizeof fix, "%o", static_cast<unsigned>(own));
    return fail(error, EPERM, path,
                "other users may write to it (mode " + octal_mode(st.st_mode) +
                    "); not used until it is the user's "
                    "alone: chmod " +
                    fix + " " + escape_control_bytes(path));
  }
  // Readable by others: the user's own all the same, now for the user alone.
  if ((st.st_mode & 077) != 0) ::fchmod(fd, own);
  return true;
}

// Keeps a name to one entry directly in the folder; a slash or ".." would lead openat, renameat or
// unlinkat out of it.
bool plain_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// mkdir -p for the user's base folder, each new folder 0700.
int make_base(const std::string& path) {
  // The search starts at 1 to pass over a leading slash. "/home/ann/.config" makes "/home",
  // "/home/ann" and then, when no slash is left and substr takes everything, the whole path.
  // EEXIST counts as made.
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (!folder.empty() && ::mkdir(folder.c_str(), folder_mode) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) return 0;
  }
}

std::string temporary_name(std::string_view name) {
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::string text = "." + std::string(name) + ".";
  // The size less one leaves out the terminating zero, so 62 letters are drawn from. The name is
  // only unlikely to be taken; O_EXCL in write_own_file settles whether it is.
  for (int i = 0; i < 6; ++i) text += letters[random() % (sizeof letters - 1)];
  return text;
}

}  // namespace

// Only the path is escaped here, so a reason that quotes a path must escape it itself, as
// check_own does.
std::string OwnFileError::message() const { return escape_control_bytes(path) + ": " + reason; }

OwnFolder::~OwnFolder() {
  if (fd_ >= 0) ::close(fd_);
}

OwnFolder::OwnFolder(OwnFolder&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) {
  // The descriptor has one owner; without this both destructors would close the same number.
  other.fd_ = -1;
}

OwnFolder& OwnFolder::operator=(OwnFolder&& other) noexcept {
  // Assigning a folder to itself would otherwise close the descriptor it is about to keep.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

OwnFolder OwnFolder::open(const std::string& base, std::string_view parts, bool create, OwnFileError& error) {
  error = {};
  OwnFolder folder;
  if (base.empty()) {
    fail(error, ENOENT, "$HOME", "no home folder is known");
    return folder;
  }
  std::string path = base;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // A base that cannot be had is said of the folder wanted in it.
  const std::string wanted = parts.empty() ? path : (path == "/" ? "" : path) + "/" + std::string(parts);
  if (create) {
    if (const int e = make_base(base)) {
      fail_errno(error, e, wanted);
      return folder;
    }
  }
  // No O_NOFOLLOW and no check_own for the base: it may be a link or belong to someone else. With
  // empty parts this folder is the result, unchecked.
  int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    fail_errno(error, errno, wanted);
    return folder;
  }
  // Emptied so that the first part gives "/name" and not "//name"; the end of the function puts
  // "/" back if no part followed.
  if (path == "/") path.clear();
  while (!parts.empty()) {
    const std::size_t slash = parts.find('/');
    const std::string part(parts.substr(0, slash));
    parts = slash == std::string_view::npos ? std::string_view() : parts.substr(slash + 1);
    // Doubled or trailing slashes give empty parts, which are skipped: "a//b" opens "a" and then
    // "b".
    if (part.empty()) continue;
    path += "/" + part;
    // A folder that stands already is no failure here, for the open and check_own below judge it
    // like any other.
    if (create && ::mkdirat(fd, part.c_str(), folder_mode) != 0 && errno != EEXIST) {
      fail_errno(error, errno, path);
      ::close(fd);
      return folder;
    }
    const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | own_flags);
    // Comes before the close, because fail_entry looks the part up through the parent's descriptor
    // and errno must still be that of the open.
    if (next < 0) fail_entry(error, fd, part, path, errno, true);
    ::close(fd);
    if (next < 0) return folder;
    fd = next;
    if (!check_own(fd, path, true, error)) {
      ::close(fd);
      return folder;
    }
  }
  folder.fd_ = fd;
  folder.path_ = path.empty() ? "/" : path;
  return folder;
}

OwnFolder OwnFolder::open_for(const std::string& file_path, bool create, OwnFileError& error) {
  const std::size_t last = file_path.rfind('/');
  // For "/home/ann/.config/qm590/ports.conf" the base is "/home/ann/.config" and the part "qm590".
  // "/etc/x" gives base "/" and part "etc"; "/x" and "a/x" have no second slash and are refused.
  const std::size_t before = last == std::string::npos || last == 0 ? std::string::npos
                                                                    : file_path.rfind('/', last - 1);
  if (before == std::string::npos) {
    error = {ENOENT, file_path, "not in a folder of the program's own"};
    return {};
  }
  return open(before == 0 ? "/" : file_path.substr(0, before), file_path.substr(before + 1, last - before - 1),
              create, error);
}

int open_own_file(const OwnFolder& folder, std::string_view name, OwnOpen how, OwnFileError& error) {
  error = {};
  const std::string path = folder.file_path(name);
  if (!folder.is_open() || !plain_name(name)) {
    fail(error, EINVAL, path, "not a file name of the program's own");
    return -1;
  }
  const std::string entry(name);
  struct stat st {};
  // Looked at first, so that a pipe or device is never opened at all.
  if (::fstatat(folder.fd(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
    fail_entry(error, folder.fd(), entry, path, EINVAL, false);
    return -1;
  }
  // An appender reads the last byte to see whether the file ends its last line.
  const int flags = how == OwnOpen::read ? O_RDONLY : O_RDWR | O_APPEND | O_CREAT;
  // A missing entry passes the look above and is settled here: ENOENT for reading, a new file for
  // appending. The flags cover an entry swapped in after that look.
  const int fd = ::openat(folder.fd(), entry.c_str(), flags | own_flags, file_mode);
  if (fd < 0) {
    fail_entry(error, folder.fd(), entry, path, errno, false);
    return -1;
  }
  if (!check_own(fd, path, false, error)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int read_own_file(const OwnFolder& folder, std::string_view name, std::size_t limit, std::string& bytes,
                  OwnFileError& error) {
  bytes.clear();
  const int fd = open_own_file(folder, name, OwnOpen::read, error);
  if (fd < 0) return error.error;
  char buffer[16384];
  while (bytes.size() < limit) {
    // Never asks for more than is left of the limit, so a longer file is cut there without an
    // error. With a limit of 4096 the first read asks for 4096 bytes, not 16384.
    const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, limit - bytes.size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail_errno(error, errno, folder.file_path(name));
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return error.error;
}

int write_own_bytes(int fd, std::string_view bytes) {
  struct stat st {};
  // The size before the write, or 0 when it cannot be had, goes to the fault check together with
  // the length.
  const std::size_t size = ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  std::size_t allowed = bytes.size();
  int fault = 0;
  const bool faulty = take_write_fault(size, bytes.size(), allowed, fault);
  ssize_t n = 0;
  do {
    n = allowed == 0 ? 0 : ::write(fd, bytes.data(), allowed);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return errno;
  // An injected fault is reported even after its allowed part was written; with nothing allowed,
  // write is not called at all.
  if (faulty) return fault;
  return static_cast<std::size_t>(n) == bytes.size() ? 0 : ENOSPC;  // a short write: the disk is full
}

bool write_own_file(const OwnFolder& folder, std::string_view name, std::string_view bytes, OwnFileError& error) {
  error = {};
  const std::string path = folder.file_path(name);
  if (!folder.is_open() || !plain_name(name))
    return fail(error, EINVAL, path, "not a file name of the program's own");
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary = temporary_name(name);
    // O_EXCL makes the open fail on a name that stands, link or not; only then is another name
    // tried, up to 100 times.
    fd = ::openat(folder.fd(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | own_flags, file_mode);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return fail_errno(error, errno, folder.file_path(temporary));
  int e = write_own_bytes(fd, bytes);
  // Synced before the rename, or a crash could leave the name on a file whose bytes never reached
  // the disk. The close below runs in any case, and the first error is the one kept.
  if (e == 0 && ::fsync(fd) != 0) e = errno;
  if (::close(fd) != 0 && e == 0) e = errno;
  if (e == 0 && ::renameat(folder.fd(), temporary.c_str(), folder.fd(), std::string(name).c_str()) != 0) e = errno;
  if (e != 0) {
    ::unlinkat(folder.fd(), temporary.c_str(), 0);
    return fail_errno(error, e, path);
  }
  ::fsync(folder.fd());  // the rename reaches the disk with the folder
  return true;
}

int lock_own_file(int fd) {
  // Writers hold it for one write; only a stuck or hostile holder keeps it.
  for (int attempt = 0;; ++attempt) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EWOULDBLOCK && errno != EINTR) return errno;
    // Gives up after 2000 sleeps of a millisecond. Trying without blocking is what allows a limit,
    // as a plain flock would wait as long as the holder keeps the lock.
    if (attempt == 2000) return EWOULDBLOCK;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A refused name, a closed folder and a failed unlink all answer false alike. The zero flag means
// that a folder is not removed.
bool remove_own_file(const OwnFolder& folder, std::string_view name) {
  return folder.is_open() && plain_name(name) && ::unlinkat(folder.fd(), std::string(name).c_str(), 0) == 0;
}

}  // namespace qm590::platform
