#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace qm590::platform {
namespace {

struct WriteFault {
  DiskError error;
  std::size_t after_bytes;
};
std::optional<WriteFault> pending_fault;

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
    case EDQUOT: return DiskError::disk_full;
    case EROFS:
    case EACCES:
    case EPERM: return DiskError::write_protected;
    case EIO:
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
    case ESTALE: return DiskError::not_ready;
    default: return DiskError::other;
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

DiskError dos_read_file(const std::string& name, std::string& bytes, std::size_t max_bytes) {
  bytes.clear();
  std::string path = dos_resolve(name);
  if (path.empty()) return DiskError::other;
  return read_path(path, bytes, max_bytes);
}

DiskError read_path(const std::string& path, std::string& bytes, std::size_t max_bytes, int* error_number) {
  bytes.clear();
  if (error_number) *error_number = 0;
  auto fail = [&](int e) {
    if (error_number) *error_number = e;
    return disk_error_from_errno(e);
  };
  // Not waiting in open() for a writer: a FIFO of that name must not hold the program.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(errno);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(EINVAL);
  }
  char buffer[4096];
  DiskError result = DiskError::none;
  while (bytes.size() < max_bytes) {
    std::size_t want = std::min(sizeof buffer, max_bytes - bytes.size());
    ssize_t n = ::read(fd, buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      result = fail(errno);
      break;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return result;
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
  std::string target = dos_resolve(name);
  return open_beside(target.empty() ? name : target, ".", "");
}

DiskError ReplacementFile::open_path(const std::string& path) {
  abandon();
  error_number_ = 0;
  std::size_t slash = path.rfind('/');
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") return fail(path.empty() ? ENOENT : EISDIR);
  std::string prefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  return open_beside(path, prefix.empty() ? "." : prefix, prefix);
}

// The temporary file is the target's directory prefix, a dot, the target's
// base name and a unique suffix: a hidden file that no directory search lists.
DiskError ReplacementFile::open_beside(const std::string& target, const std::string& directory,
                                       const std::string& prefix) {
  target_ = target;
  directory_ = directory;
  std::string pattern = prefix + "." + target_.substr(prefix.size()) + ".XXXXXX";
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return fail(errno);
  fd_ = fd;
  temporary_ = pattern;
  written_ = 0;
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
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(errno);
  temporary_.clear();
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
}

DiskError ReplacementFile::fail(int error_number) {
  abandon();
  error_number_ = error_number;
  return disk_error_from_errno(error_number);
}

// An injected fault stands for the errno a real disk would give.
DiskError ReplacementFile::fail(DiskError error) {
  abandon();
  error_number_ = error == DiskError::disk_full ? ENOSPC : error == DiskError::write_protected ? EROFS : EIO;
  return error;
}

void inject_write_fault(DiskError error, std::size_t after_bytes) {
  pending_fault = WriteFault{error, after_bytes};
}

void clear_write_fault() { pending_fault.reset(); }

}  // namespace qm590::platform
