#pragma once
// Numbers as the system writes them for people and files: a sign position (a
// blank, or "-"), then the shortest decimal text of the value rounded to 16
// significant digits, with no point for a whole value and no zero before the
// point below 1. 800 gives " 800", 0.5 " .5", -1 "-1", 450.025 " 450.025".

#include <string>

namespace qm590 {

std::string number_text(double value);

// The data file form: number_text followed by one blank (" .5 ", " 1 ").
std::string number_field(double value);

}  // namespace qm590
