/*
 * Gives sub-commands one form of error message and one way to load a data file.
 * read_data_file_named takes the raw bytes from read_bytes, hands them to read_data_file and turns
 * a failure of either into a reason that fits command_failure. The message functions answer 2 for
 * wrong usage and 1 for a failure, so a caller can report and return in one statement.
 */
#include "app/command_support.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/commands.h"
#include "files/data_file.h"

namespace qm590 {
namespace {

// A data file is about 2 KB; the reader never looks past its 204 values.
constexpr std::size_t read_limit = 1 << 20;

bool read_bytes(const std::string& name, std::string& bytes, int& error_number) {
  std::error_code ec;
  // Opening a directory as a stream can succeed on some systems and fail only at the read, so it
  // is refused here with its own error number.
  if (std::filesystem::is_directory(name, ec)) {
    error_number = EISDIR;
    return false;
  }
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    error_number = errno;
    return false;
  }
  bytes.resize(read_limit);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (in.bad()) {
    error_number = errno;
    return false;
  }
  return true;
}

}  // namespace

int command_usage_error(const std::string& command, const std::string& message, std::ostream& err) {
  const Command* c = find_command(command);
  err << "qm590: " << command << ": " << message << "\nusage: qm590 " << command << " "
            << (c ? c->arguments : "") << "\n";
  return 2;
}

int command_failure(const std::string& name, const std::string& reason, std::ostream& err) {
  err << "qm590: " << name << ": " << reason << "\n";
  return 1;
}

std::string errno_text(int error_number) {
  std::string text = std::strerror(error_number);
  // The cast keeps a byte above 127 from reaching tolower as a negative value, which is undefined.
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

bool read_data_file_named(const std::string& name, ProgrammingData& data, std::string& reason) {
  std::string bytes;
  int error_number = 0;
  if (!read_bytes(name, bytes, error_number)) {
    reason = errno_text(error_number);
    return false;
  }
  if (!read_data_file(bytes, data)) {
    reason = "not a data file of the QM590 radio (its first line is not QM590)";
    return false;
  }
  return true;
}

}  // namespace qm590
