/*
 * Turns the text of ports.conf into a KeptPorts and back, and moves that text between memory and
 * disk. Reading runs from read_file through a cut at the size limit to parse_ports_conf, which
 * trims each line, finds the port's slot and tests the device. Writing makes the folders, then
 * hands the text of ports_conf_text to a ReplacementFile. Nothing is remembered between calls: the
 * caller passes the path in, and an empty one reads as no ports and fails a write.
 */
#include "platform/ports_conf.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/dos_files.h"

namespace qm590::platform {
namespace {

// The result points into the caller's text and lives no longer than it. A carriage return is cut
// at the back only, so a file with CR LF line ends reads the same.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// 0 or 1 for "com1"/"com2" in any case, -1 for anything else.
int port_index(std::string_view key) {
  if (key.size() != 4) return -1;
  std::string lower;
  // Folded by hand for ASCII letters, so the locale has no say in what matches.
  for (char c : key) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "com1") return 0;
  if (lower == "com2") return 1;
  return -1;
}

// Each missing folder of the path's directory, made for the user alone.
bool make_folders(const std::string& path, int& error_number) {
  // The search starts at 1 to skip the root slash. "/a/b/ports.conf" makes "/a", then "/a/b"; no
  // slash follows the file name, so it is never made a folder.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      error_number = errno;
      return false;
    }
  }
  return true;
}

}  // namespace

std::string ports_conf_path() {
  // A relative XDG_CONFIG_HOME is not one: the base directories are absolute.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (config && config[0] == '/') {
    base = config;
  } else {
    const char* home = std::getenv("HOME");
    // An unset or relative HOME falls back to the home directory of the user database.
    if ((!home || home[0] != '/')) {
      const passwd* pw = ::getpwuid(::getuid());
      home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || home[0] != '/') return {};
    base = std::string(home) + "/.config";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/qm590/ports.conf";
}

bool keepable_device(std::string_view device) {
  if (device == "none") return true;
  if (device.empty() || device.front() != '/' || device.size() > 4096) return false;
  // Unsigned, so the bytes of UTF-8 names (0x80 and up) do not count as negative and fail the
  // test. A newline in a device would split its line in the file.
  for (unsigned char c : device)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

KeptPorts parse_ports_conf(std::string_view text, std::string& warning) {
  warning.clear();
  KeptPorts kept;
  int line_number = 0, passed_over = 0, first_passed = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = trimmed(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++line_number;
    if (line.empty() || line.front() == '#') continue;
    // Split at the first equals sign, so a device path may contain others.
    const std::size_t equals = line.find('=');
    const int index = equals == std::string_view::npos ? -1 : port_index(trimmed(line.substr(0, equals)));
    const std::string_view device = equals == std::string_view::npos ? "" : trimmed(line.substr(equals + 1));
    // "com1 =" is passed over too, as an empty device is not keepable; a value from an earlier
    // line then stays.
    if (index < 0 || !keepable_device(device)) {
      if (passed_over++ == 0) first_passed = line_number;
      continue;
    }
    kept.device[static_cast<std::size_t>(index)] = std::string(device);
  }
  if (passed_over > 0)
    warning = "line " + std::to_string(first_passed) + (passed_over > 1 ? " and " + std::to_string(passed_over - 1) + " more" : "") +
              " not of the form 'com1 = DEVICE', passed over";
  return kept;
}

std::string ports_conf_text(const KeptPorts& kept) {
  std::string text;
  for (std::size_t i = 0; i < kept.device.size(); ++i)
    if (!kept.device[i].empty()) text += "com" + std::to_string(i + 1) + " = " + kept.device[i] + "\n";
  return text;
}

KeptPorts read_ports_conf(const std::string& path, std::string& warning) {
  warning.clear();
  if (path.empty()) return {};
  std::string text;
  int error_number = 0;
  // One byte beyond the limit tells a file that is too long from one that fits.
  const DiskError error = read_file(path, text, ports_conf_limit + 1, &error_number);
  if (error != DiskError::none) {
    const bool not_a_file = error == DiskError::not_a_file || error_number == EISDIR;
    const bool broken_link = error == DiskError::broken_link;
    // Only a plain ENOENT stays silent; a link to a missing file is reported whatever the error
    // number.
    if (not_a_file || broken_link || error_number != ENOENT)
      warning = path + ": " +
                (not_a_file ? "not a plain file" : broken_link ? "a link to a missing file" : errno_text(error_number)) +
                "; no port is kept";
    return {};
  }
  if (text.empty()) {
    warning = path + ": the file is empty; no port is kept";
    return {};
  }
  std::string problem;
  if (text.size() > ports_conf_limit) {
    // The line the limit cuts is not read either.
    text.resize(ports_conf_limit);
    // A device path cut short could pass for a whole one. With the last newline at offset 4090,
    // 4091 bytes stay; with no newline at all, none do.
    text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    problem = "longer than " + std::to_string(ports_conf_limit) + " bytes, only the lines before that read";
  }
  std::string lines_warning;
  KeptPorts kept = parse_ports_conf(text, lines_warning);
  if (!lines_warning.empty()) problem += (problem.empty() ? "" : "; ") + lines_warning;
  if (!problem.empty()) warning = path + ": " + problem;
  return kept;
}

bool write_ports_conf(const std::string& path, const KeptPorts& kept, std::string& error) {
  error.clear();
  int error_number = 0;
  if (path.empty()) {
    error = "no place for ports.conf (neither XDG_CONFIG_HOME nor HOME is set)";
    return false;
  }
  if (!make_folders(path, error_number)) {
    error = path + ": " + errno_text(error_number);
    return false;
  }
  ReplacementFile file;
  // The first failure stops the chain, so commit runs only after a complete write.
  if (file.open_path(path) != DiskError::none || file.write(ports_conf_text(kept)) != DiskError::none ||
      file.commit() != DiskError::none) {
    // EIO stands in when the failed step left no error number.
    error = path + ": " + errno_text(file.error_number() != 0 ? file.error_number() : EIO);
    return false;
  }
  return true;
}

}  // namespace qm590::platform
