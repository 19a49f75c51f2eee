#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>
#include <optional>

namespace qm590::platform {
namespace {

struct WriteFault {
  DiskError error;
  std::size_t after_bytes;
};
std::optional<WriteFault> pending_fault;

// The temporaries being written, where a signal handler finds them without
// allocating. A slot's path is complete before the slot is marked in use.
struct TemporarySlot {
  volatile sig_atomic_t in_use = 0;
  char path[PATH_MAX]{};
};
TemporarySlot temporary_slots[4];  // one file is written at a time; a spare or two

// The slot that now names the temporary; -1 when none is free (the file is
// still written, only a signal would leave it behind).
int hold_temporary(const std::string& path) {
  if (path.size() >= sizeof temporary_slots[0].path) return -1;
  for (int i = 0; i < static_cast<int>(std::size(temporary_slots)); ++i) {
    TemporarySlot& slot = temporary_slots[i];
    if (slot.in_use) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.in_use = 1;
    return i;
  }
  return -1;
}

void release_temporary(int& slot) {
  if (slot >= 0) temporary_slots[slot].in_use = 0;
  slot = -1;
}

// Holds every signal back while a temporary comes into being or is renamed,
// so that the signal path neither misses a temporary nor removes a name that
// has just become the target's.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &saved_);
  }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t saved_;
};

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Glob matching of one part of a name: "*" any run of characters, "?" one.
bool part_matches(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0, star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// A DOS name is a base name and an extension, split at the last dot.
std::pair<std::string, std::string> split_name(const std::string& name) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) return {name, ""};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

// The random part that mkstemp puts at the end of a temporary's name.
constexpr std::size_t temporary_suffix_length = 6;

// ".NAME.XXXXXX" for a NAME that the full-screen program writes in the
// current directory: a ".DAT" file or display.cfg, in any case.
bool is_own_temporary_name(const std::string& name) {
  if (name.size() < 3 + temporary_suffix_length || name[0] != '.') return false;
  const std::size_t dot = name.size() - temporary_suffix_length - 1;
  if (name[dot] != '.') return false;
  for (std::size_t i = dot + 1; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  const std::string target = upper(name.substr(1, dot - 1));
  return target == "DISPLAY.CFG" || (target.size() > 4 && target.ends_with(".DAT"));
}

// ".NAME.XXXXXX" for the file NAME; a name too long for that keeps its end
// (the extension that is_own_temporary_name looks at), so that the
// temporary stays within the length of a file name.
std::string temporary_name_for(const std::string& name) {
  constexpr std::size_t room = NAME_MAX - 2 - temporary_suffix_length;  // the two dots and the suffix
  const std::string kept = name.size() <= room ? name : name.substr(name.size() - room);
  return "." + kept + "." + std::string(temporary_suffix_length, 'X');
}

// The folder part of a path: "." for none, "/" for the root.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The rule of the kernel's protected_symlinks, kept where the kernel does not
// keep it: a link in a sticky folder that others may write (/tmp) is
// followed only when it is the user's own or the folder owner's, since
// anyone could have put it there. Each link of a chain is looked at.
bool may_follow_links(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat link {};
    if (::lstat(at.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return true;
    const std::string folder = folder_of(at);
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0) return true;  // the follow itself fails then
    if ((dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH) && link.st_uid != ::geteuid() &&
        link.st_uid != dir.st_uid)
      return false;
    char next[PATH_MAX];
    const ssize_t n = ::readlink(at.c_str(), next, sizeof next - 1);
    if (n < 0) return true;
    next[n] = '\0';
    at = next[0] == '/' ? std::string(next) : folder + "/" + next;
  }
  return true;  // the follow fails with ELOOP
}

bool is_regular_file(const char* name) {
  struct stat st {};
  return ::stat(name, &st) == 0 && S_ISREG(st.st_mode);
}

// The names in the current directory in directory order; false when it cannot be read.
bool directory_names(std::vector<std::string>& names) {
  DIR* dir = ::opendir(".");
  if (!dir) return false;
  struct stat st {};
  if (::fstat(::dirfd(dir), &st) != 0 || st.st_nlink == 0) {  // removed under us, like a pulled disk
    ::closedir(dir);
    return false;
  }
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  bool complete = errno == 0;
  ::closedir(dir);
  return complete;
}

bool write_all(int fd, const char* data, std::size_t size, int& error_number) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_number = errno;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The mode a new file gets: the old file's, else what the umask allows.
mode_t mode_for(const std::string& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) return st.st_mode & 07777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string errno_text(int error_number) {
  std::string text = std::strerror(error_number);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

DiskError disk_error_from_errno(int error_number) {
  switch (error_number) {
    case ENOSPC:
    case EDQUOT:
      return DiskError::disk_full;
    case EROFS:
    case EACCES:
    case EPERM:
      return DiskError::write_protected;
    case EIO:
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
    case ESTALE:
      return DiskError::not_ready;
    default:
      return DiskError::other;
  }
}

bool dos_name_matches(const std::string& pattern, const std::string& name) {
  auto [pattern_base, pattern_ext] = split_name(upper(pattern));
  auto [base, ext] = split_name(upper(name));
  return part_matches(pattern_base, base) && part_matches(pattern_ext, ext);
}

std::vector<std::string> dos_find(const std::string& pattern, DiskError* error) {
  std::vector<std::string> names;
  if (!directory_names(names)) {
    if (error) *error = DiskError::not_ready;
    return {};
  }
  if (error) *error = DiskError::none;
  std::vector<std::string> found;
  for (const std::string& name : names) {
    if (name.empty() || name[0] == '.') continue;
    if (dos_name_matches(pattern, name) && is_regular_file(name.c_str())) found.push_back(upper(name));
  }
  return found;
}

std::string dos_resolve(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return {};
  struct stat st {};
  if (::lstat(name.c_str(), &st) == 0) return name;  // the exact name wins over other cases
  std::vector<std::string> names;
  directory_names(names);
  std::string wanted = upper(name);
  for (const std::string& on_disk : names)
    if (upper(on_disk) == wanted) return on_disk;
  return {};
}

namespace {

// Opens a regular file for reading; *fd is -1 on any failure. It is looked at
// before it is opened, since opening a pipe waits for a writer and opening a
// device can act on it; and opened without waiting, should the name have
// become a pipe since the look.
DiskError open_regular_file(const std::string& path, int& fd, int& error_number) {
  fd = -1;
  auto failed = [&error_number](int e) {
    error_number = e;
    return disk_error_from_errno(e);
  };
  auto kind = [&failed](const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return failed(EISDIR);
    return S_ISREG(st.st_mode) ? DiskError::none : DiskError::not_a_file;
  };
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    const int e = errno;
    struct stat link {};
    if (e == ENOENT && ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      error_number = e;
      return DiskError::broken_link;
    }
    return failed(e);
  }
  if (DiskError error = kind(st); error != DiskError::none) return error;
  const int opened = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (opened < 0) return failed(errno);
  DiskError error = ::fstat(opened, &st) != 0 ? failed(errno) : kind(st);
  if (error != DiskError::none) {
    ::close(opened);
    return error;
  }
  fd = opened;
  return DiskError::none;
}

}  // namespace

namespace {

// Up to max_bytes of an open descriptor, to its end; the errno of a failure in `number`.
DiskError read_to_end(int fd, std::string& bytes, std::size_t max_bytes, int& number) {
  char buffer[16384];
  while (bytes.size() < max_bytes) {
    std::size_t want = std::min(sizeof buffer, max_bytes - bytes.size());
    ssize_t n = ::read(fd, buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      number = errno;
      return disk_error_from_errno(number);
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return DiskError::none;
}

}  // namespace

DiskError read_file(const std::string& path, std::string& bytes, std::size_t max_bytes, int* error_number) {
  bytes.clear();
  int unused = 0;
  int& number = error_number != nullptr ? *error_number : unused;
  number = 0;
  int fd = -1;
  if (DiskError error = open_regular_file(path, fd, number); error != DiskError::none) return error;
  // Room for what the file holds now and one byte more to see its end; a
  // file that grows meanwhile is read on up to the limit.
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_size >= 0)
    bytes.reserve(std::min(max_bytes, static_cast<std::size_t>(st.st_size) + 1));
  const DiskError result = read_to_end(fd, bytes, max_bytes, number);
  ::close(fd);
  return result;
}

DiskError read_standard_input(std::string& bytes, std::size_t max_bytes, int* error_number) {
  bytes.clear();
  int unused = 0;
  int& number = error_number != nullptr ? *error_number : unused;
  number = 0;
  return read_to_end(STDIN_FILENO, bytes, max_bytes, number);
}

DiskError dos_read_file(const std::string& name, std::string& bytes, std::size_t max_bytes) {
  bytes.clear();
  std::string path = dos_resolve(name);
  if (path.empty()) return DiskError::other;
  return read_file(path, bytes, max_bytes);
}

DiskError dos_delete(const std::string& name) {
  std::string path = dos_resolve(name);
  if (path.empty()) return DiskError::other;
  return ::unlink(path.c_str()) == 0 ? DiskError::none : disk_error_from_errno(errno);
}

ReplacementFile::~ReplacementFile() { abandon(); }

DiskError ReplacementFile::open(const std::string& name) {
  abandon();
  error_number_ = 0;
  if (name.empty()) return fail(EINVAL);
  // A name with a directory part is a path, taken as given.
  if (name.find('/') != std::string::npos) return open_path(name);
  std::string on_disk = dos_resolve(name);
  return open_target(on_disk.empty() ? name : on_disk);
}

DiskError ReplacementFile::open_path(const std::string& path) {
  abandon();
  error_number_ = 0;
  std::size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") return fail(path.empty() ? ENOENT : EISDIR);
  return open_target(path);
}

// The file replaced is the one a link names; the temporary file is its
// directory prefix, a dot, its base name and a unique suffix: a hidden file
// that no directory search lists.
DiskError ReplacementFile::open_target(const std::string& path) {
  std::string target = path;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      if (!may_follow_links(path)) return fail(EACCES);
      char* real = ::realpath(path.c_str(), nullptr);
      if (real == nullptr) return errno == ENOENT ? fail(DiskError::broken_link) : fail(errno);
      target = real;
      std::free(real);
      if (::stat(target.c_str(), &st) != 0) return fail(errno);
    }
    if (S_ISDIR(st.st_mode)) return fail(EISDIR);
    if (!S_ISREG(st.st_mode)) return fail(DiskError::not_a_file);
  } else if (errno != ENOENT) {
    return fail(errno);
  }  // else a new file; a missing directory fails below

  const std::size_t slash = target.rfind('/');
  const std::string prefix = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  target_ = target;
  directory_ = prefix.empty() ? "." : prefix;
  std::string pattern = prefix + temporary_name_for(target_.substr(prefix.size()));
  int fd = -1;
  {
    SignalsHeld held;
    fd = ::mkstemp(pattern.data());
    if (fd >= 0) {
      fd_ = fd;
      temporary_ = pattern;
      slot_ = hold_temporary(temporary_);
    }
  }
  if (fd < 0) return fail(errno);
  written_ = 0;
  // mkstemp made it 0600; it gets the old file's mode, or the umask's.
  if (::fchmod(fd_, mode_for(target_)) != 0) return fail(errno);
  return DiskError::none;
}

DiskError ReplacementFile::write(std::string_view bytes) {
  if (fd_ < 0) return DiskError::other;
  std::optional<WriteFault> fault;
  std::size_t allowed = bytes.size();
  if (pending_fault && written_ + bytes.size() > pending_fault->after_bytes) {
    fault = pending_fault;
    pending_fault.reset();
    allowed = fault->after_bytes > written_ ? fault->after_bytes - written_ : 0;
  }
  int error_number = 0;
  if (!write_all(fd_, bytes.data(), allowed, error_number)) return fail(error_number);
  written_ += allowed;
  if (fault) return fail(fault->error);
  return DiskError::none;
}

DiskError ReplacementFile::commit() {
  if (fd_ < 0) return DiskError::other;
  if (pending_fault) {
    // A fault at the file's end fails the commit; one beyond it never fires
    // and must not wait for the next file.
    std::optional<WriteFault> fault = pending_fault;
    pending_fault.reset();
    if (written_ >= fault->after_bytes) return fail(fault->error);
  }
  if (::fsync(fd_) != 0) return fail(errno);
  int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return fail(errno);
  {
    SignalsHeld held;
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(errno);
    temporary_.clear();
    release_temporary(slot_);
  }
  // The rename itself reaches the disk with the directory.
  int dir = ::open(directory_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return DiskError::none;
}

void ReplacementFile::abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
  release_temporary(slot_);
}

DiskError ReplacementFile::fail(int error_number) {
  abandon();
  error_number_ = error_number;
  return disk_error_from_errno(error_number);
}

// An injected fault stands for the errno a real disk would give; a link to
// a missing file for the errno of following it. A pipe, device or socket has
// no errno of its own.
DiskError ReplacementFile::fail(DiskError error) {
  abandon();
  switch (error) {
    case DiskError::disk_full:
      error_number_ = ENOSPC;
      break;
    case DiskError::write_protected:
      error_number_ = EROFS;
      break;
    case DiskError::broken_link:
      error_number_ = ENOENT;
      break;
    case DiskError::not_a_file:
      error_number_ = 0;
      break;
    default:
      error_number_ = EIO;
      break;
  }
  return error;
}

void remove_temporary_files() noexcept {
  for (const TemporarySlot& slot : temporary_slots)
    if (slot.in_use) ::unlink(slot.path);
}

void remove_stale_temporaries(long min_age_seconds) {
  std::vector<std::string> names;
  if (!directory_names(names)) return;
  const std::time_t now = std::time(nullptr);
  for (const std::string& name : names) {
    if (!is_own_temporary_name(name)) continue;
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (now - st.st_mtime < min_age_seconds) continue;  // perhaps a save going on now
    ::unlink(name.c_str());
  }
}

void inject_write_fault(DiskError error, std::size_t after_bytes) {
  pending_fault = WriteFault{error, after_bytes};
}

void clear_write_fault() { pending_fault.reset(); }

bool take_write_fault(std::size_t written, std::size_t size, std::size_t& allowed, int& error_number) {
  if (!pending_fault || written + size <= pending_fault->after_bytes) return false;
  const WriteFault fault = *pending_fault;
  pending_fault.reset();
  allowed = fault.after_bytes > written ? fault.after_bytes - written : 0;
  error_number = fault.error == DiskError::disk_full         ? ENOSPC
                 : fault.error == DiskError::write_protected ? EROFS
                                                             : EIO;
  return true;
}

}  // namespace qm590::platform
