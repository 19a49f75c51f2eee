/*
 * Turns the text of ports.conf into the devices kept for two ports, and a changed choice back into
 * text. Reading, rewriting and the check for foreign lines split the text with for_each_line and
 * judge each line with classify, so they agree on which lines belong to the file. The read path is
 * lenient: it keeps what it understands and reports the rest in a warning. The write path is
 * strict: it reads the present text first and refuses before writing if a line is foreign. Both
 * keep no state between calls.
 */
#include "link/ports_conf.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/dos_files.h"
#include "platform/local_state.h"
#include "platform/own_files.h"
#include "platform/text_escape.h"

namespace qm590::link {
namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// 0 or 1 for "com1"/"com2" in any case, -1 for anything else.
int port_index(std::string_view key) {
  if (key.size() != 4) return -1;
  std::string lower;
  for (char c : key) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "com1") return 0;
  if (lower == "com2") return 1;
  return -1;
}

// One line of the file: blank or a comment (index -1, ok), a port's line
// (its index and device), or a line that is none of these (not ok).
struct ConfLine {
  // -1 together with ok true means the line carries no port but may stay.
  int index = -1;
  // A view into the text being split, so it must be copied before that text goes away.
  std::string_view device;
  bool ok = true;
};

ConfLine classify(std::string_view raw) {
  const std::string_view line = trimmed(raw);
  if (line.empty() || line.front() == '#') return {};
  const std::size_t equals = line.find('=');
  // Split at the first '=', so a device path may itself contain one. "COM2 = /dev/a=b" gives index
  // 1 and "/dev/a=b"; a line without '=' gives -1 and counts as foreign.
  const int index = equals == std::string_view::npos ? -1 : port_index(trimmed(line.substr(0, equals)));
  const std::string_view device = equals == std::string_view::npos ? "" : trimmed(line.substr(equals + 1));
  if (index < 0 || !keepable_device(device)) return {-1, {}, false};
  return {index, device, true};
}

// Calls `each` with every line of the text, its line end left off.
template <typename Each>
void for_each_line(std::string_view text, Each each) {
  // A final newline adds no empty line after it, while blank lines in between are passed on and so
  // count in line numbers.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    each(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
}

// "line 3 and 2 more not of the form 'com1 = DEVICE'", or "" when every
// line is the file's own.
std::string foreign_lines(std::string_view text) {
  int line_number = 0, foreign = 0, first = 0;
  for_each_line(text, [&](std::string_view line) {
    ++line_number;
    // The count goes up only for foreign lines, and the old value 0 marks the first of them.
    if (!classify(line).ok && foreign++ == 0) first = line_number;
  });
  if (foreign == 0) return {};
  return "line " + std::to_string(first) + (foreign > 1 ? " and " + std::to_string(foreign - 1) + " more" : "") +
         " not of the form 'com1 = DEVICE'";
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
std::string file_name_of(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

std::string ports_conf_path() {
  std::string base = platform::config_home();
  if (base.empty()) return {};
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/qm590/ports.conf";
}

bool keepable_device(std::string_view device) {
  if (device == "none") return true;
  if (device.empty() || device.front() != '/' || device.size() > 4096) return false;
  // Unsigned, so that bytes of 0x80 and above, as in UTF-8 names, are not taken for negative
  // values below 0x20. A newline in a name would split its line in two.
  for (unsigned char c : device)
    if (c < 0x20 || c == 0x7F) return false;
  return true;
}

KeptPorts parse_ports_conf(std::string_view text, std::string& warning) {
  KeptPorts kept;
  for_each_line(text, [&kept](std::string_view line) {
    const ConfLine l = classify(line);
    if (l.index >= 0) kept.device[static_cast<std::size_t>(l.index)] = std::string(l.device);
  });
  warning = foreign_lines(text);
  if (!warning.empty()) warning += ", passed over";
  return kept;
}

std::string ports_conf_with(std::string_view text, std::size_t index, const std::string& device) {
  const std::string line = "com" + std::to_string(index + 1) + " = " + device;
  std::string out;
  bool placed = false;
  for_each_line(text, [&](std::string_view raw) {
    const ConfLine l = classify(raw);
    if (l.index == static_cast<int>(index)) {
      if (!placed) out += line + "\n";
      placed = true;
      return;
    }
    // The raw line goes back, not the trimmed one, so indentation and a '\r' survive. A last line
    // without a newline gains one, which keeps an added line from running into it.
    out.append(raw);
    out += '\n';
  });
  if (!placed) out += line + "\n";
  return out;
}

KeptPorts read_ports_conf(const std::string& path, std::string& warning) {
  warning.clear();
  if (path.empty()) return {};
  std::string text;
  platform::OwnFileError error;
  const platform::OwnFolder folder = platform::OwnFolder::open_for(path, false, error);
  // One byte beyond the limit tells a file that is too long from one that fits.
  if (folder.is_open()) platform::read_own_file(folder, file_name_of(path), ports_conf_limit + 1, text, error);
  // Covers both the folder and the file, since the file is read only once the folder is open.
  if (!error.ok()) {
    if (error.error != ENOENT) warning = error.message() + "; no port is kept";
    return {};
  }
  const std::string shown = platform::escape_control_bytes(path);
  if (text.empty()) {
    warning = shown + ": the file is empty; no port is kept";
    return {};
  }
  std::string problem;
  if (text.size() > ports_conf_limit) {
    // The line the limit cuts is not read either.
    text.resize(ports_conf_limit);
    // Cuts back to the last complete line, since a shortened path could still pass as a valid
    // device. With no newline at all, nothing is left to parse.
    text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    problem = "longer than " + std::to_string(ports_conf_limit) + " bytes, only the lines before that read";
  }
  std::string lines_warning;
  KeptPorts kept = parse_ports_conf(text, lines_warning);
  if (!lines_warning.empty()) problem += (problem.empty() ? "" : "; ") + lines_warning;
  if (!problem.empty()) warning = shown + ": " + problem;
  return kept;
}

bool keep_port(const std::string& path, std::size_t index, const std::string& device, std::string& error) {
  error.clear();
  if (path.empty()) {
    error = "no place for ports.conf (neither XDG_CONFIG_HOME nor HOME is set)";
    return false;
  }
  constexpr const char* left = "; it is left as it is";
  platform::OwnFileError problem;
  const platform::OwnFolder folder = platform::OwnFolder::open_for(path, true, problem);
  std::string text;
  if (folder.is_open()) platform::read_own_file(folder, file_name_of(path), ports_conf_limit + 1, text, problem);
  // ENOENT passes because a first save has no file yet; the text then stays empty and the new line
  // becomes the whole file.
  if (!problem.ok() && problem.error != ENOENT) {
    error = problem.message() + (folder.is_open() ? left : "");
    return false;
  }
  // Reached when opening the folder itself ended in ENOENT, which the test above lets through.
  if (!folder.is_open()) {
    error = problem.message();
    return false;
  }
  // What the file holds beyond the ports is someone's: never lost to a new line.
  const std::string shown = platform::escape_control_bytes(path);
  if (text.size() > ports_conf_limit) {
    error = shown + ": longer than " + std::to_string(ports_conf_limit) + " bytes" + left;
    return false;
  }
  if (const std::string foreign = foreign_lines(text); !foreign.empty()) {
    error = shown + ": " + foreign + left + " (mend or remove the line)";
    return false;
  }
  if (!platform::write_own_file(folder, file_name_of(path), ports_conf_with(text, index, device), problem)) {
    error = problem.message();
    return false;
  }
  return true;
}

}  // namespace qm590::link
