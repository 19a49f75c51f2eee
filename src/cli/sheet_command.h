#pragma once
// qm590 sheet FILE.DAT -o FILE: the data sheet of a data file, written as the
// bytes that go to the printer ("-" for standard output).

#include <string>
#include <vector>

namespace qm590 {

// The arguments after the command's name. 0 written, 1 when the data file
// cannot be read or is none, or the output cannot be written; 2 on a usage
// error. Messages go to standard error, one line each.
int sheet_command(const std::vector<std::string>& args);

}  // namespace qm590
