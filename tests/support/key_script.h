#pragma once
// A key script written as a list: key strings (keys.h) as they are, and any
// longer text typed one key per character ("450" is three keys).

#include <string>
#include <vector>

#include "platform/headless_terminal.h"

namespace qm590::testing {

inline void queue_keys(platform::HeadlessTerminal& term, const std::vector<std::string>& keys) {
  for (const std::string& k : keys) {
    if (k.size() > 1 && k[0] != '\0') {
      term.type(k);
    } else {
      term.key(k);
    }
  }
}

}  // namespace qm590::testing
