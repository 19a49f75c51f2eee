#include "files/sheet_command.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/commands.h"
#include "files/data_file.h"
#include "files/data_sheet.h"

namespace qm590 {
namespace {

// A data file is about 2 KB; the reader never looks past its 204 values.
constexpr std::size_t read_limit = 1 << 20;

int usage_error(const std::string& message) {
  std::cerr << "qm590: sheet: " << message << "\nusage: qm590 sheet " << find_command("sheet")->arguments
            << "\n";
  return 2;
}

int file_error(const std::string& name, const std::string& reason) {
  std::cerr << "qm590: " << name << ": " << reason << "\n";
  return 1;
}

std::string errno_text(int error_number) {
  std::string text = std::strerror(error_number);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

bool read_bytes(const std::string& name, std::string& bytes, int& error_number) {
  std::error_code ec;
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

bool write_bytes(const std::string& name, const std::string& bytes, int& error_number) {
  if (name == "-") {
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::cout.flush();
    error_number = EIO;
    return static_cast<bool>(std::cout);
  }
  errno = 0;
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (out) out.close();
  if (out) return true;
  error_number = errno != 0 ? errno : EIO;
  std::remove(name.c_str());  // no half sheet left behind
  return false;
}

}  // namespace

int sheet_command(const std::vector<std::string>& args) {
  std::string input;
  std::string output;
  bool have_output = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o") {
      if (i + 1 >= args.size()) return usage_error("-o needs a file name, or - for standard output");
      if (have_output) return usage_error("-o is given twice");
      output = args[++i];
      have_output = true;
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      return usage_error("unknown option " + args[i]);
    } else if (input.empty()) {
      input = args[i];
    } else {
      return usage_error("one data file only, " + args[i] + " is one too many");
    }
  }
  if (input.empty()) return usage_error("the data file is missing");
  if (!have_output) return usage_error("-o FILE is missing (- for standard output)");

  std::string bytes;
  int error_number = 0;
  if (!read_bytes(input, bytes, error_number)) return file_error(input, errno_text(error_number));
  ProgrammingData data;  // the defaults, as at start-up
  if (!read_data_file(bytes, data)) {
    return file_error(input, "not a data file of the QM590 radio (its first line is not QM590)");
  }
  if (!write_bytes(output, format_data_sheet(data), error_number)) {
    return file_error(output == "-" ? "standard output" : output, errno_text(error_number));
  }
  return 0;
}

}  // namespace qm590
