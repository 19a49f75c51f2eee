/*
 * Turns one data file into a readable sheet, written to a file or to standard output.
 * sheet_command checks all arguments before it reads anything, fills a local ProgrammingData,
 * formats it and hands the text to write_bytes. It returns 0 on success and otherwise the result
 * of the usage or failure helper.
 */
#include "files/sheet_command.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>

#include "app/command_support.h"
#include "files/data_file.h"
#include "files/data_sheet.h"

namespace qm590 {
namespace {

int usage_error(const std::string& message) { return command_usage_error("sheet", message); }

bool write_bytes(const std::string& name, const std::string& bytes, int& error_number) {
  if (name == "-") {
    std::cout.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::cout.flush();
    error_number = EIO;
    return static_cast<bool>(std::cout);
  }
  // Cleared so that an older error is not reported as the cause of this one.
  errno = 0;
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  if (out) out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a full disk may show only here; the stream is tested again
  // afterwards.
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
      // The next argument is taken as the name whatever it looks like, and the increment keeps the
      // loop from reading it again.
      output = args[++i];
      have_output = true;
    } else if (args[i].size() > 1 && args[i][0] == '-') {
      // A lone "-" is too short to count as an option and is taken as the data file name.
      return usage_error("unknown option " + args[i]);
    } else if (input.empty()) {
      input = args[i];
    } else {
      return usage_error("one data file only, " + args[i] + " is one too many");
    }
  }
  if (input.empty()) return usage_error("the data file is missing");
  if (!have_output) return usage_error("-o FILE is missing (- for standard output)");

  ProgrammingData data;  // the defaults, as at start-up
  std::string reason;
  if (!read_data_file_named(input, data, reason)) return command_failure(input, reason);
  int error_number = 0;
  if (!write_bytes(output, format_data_sheet(data), error_number)) {
    return command_failure(output == "-" ? "standard output" : output, errno_text(error_number));
  }
  return 0;
}

}  // namespace qm590
