#pragma once
// Numbers as the system writes them in its texts and files: a sign position
// (a blank for zero and positive values, "-" for negative ones), then the
// digits. Files add one trailing blank after each number.

#include <string>

namespace qm590 {

std::string number_text(long value);

}  // namespace qm590
