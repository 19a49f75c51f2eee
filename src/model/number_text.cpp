#include "model/number_text.h"

namespace qm590 {

std::string number_text(long value) {
  std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
  return (value < 0 ? "-" : " ") + digits;
}

}  // namespace qm590
