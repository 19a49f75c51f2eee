// Any bytes as terminal input, read as the terminal backend reads them: each
// decision is taken on the fewest bytes that allow it and stays the same when
// more bytes follow; every decision takes at least one byte and no more than
// there are; and what comes out is a key string the toolkit knows (one
// character from 1 to 126, or a zero byte and a scan code) or a mouse event
// on a cell.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/key_sequences.h"

namespace {

using namespace qm590::platform;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

void require_sound(const DecodedInput& in, std::size_t available) {
  require(in.kind != DecodedKind::incomplete);
  require(in.length >= 1 && in.length <= available);
  if (in.kind == DecodedKind::key) {
    const auto first = static_cast<unsigned char>(in.key[0]);
    require((in.key.size() == 1 && first >= 1 && first <= 126) || (in.key.size() == 2 && first == 0));
  }
  if (in.kind == DecodedKind::nothing) require(in.key.empty());
  if (in.kind == DecodedKind::mouse) require(in.mouse.row >= 1 && in.mouse.col >= 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    // The bytes come one by one until the decoder can decide, or run out.
    DecodedInput in;
    std::size_t seen = 1;
    for (;; ++seen) {
      in = decode_terminal_input(rest.substr(0, seen), false);
      if (in.kind != DecodedKind::incomplete || seen == rest.size()) break;
    }
    if (in.kind == DecodedKind::incomplete) in = decode_terminal_input(rest, true);
    require_sound(in, seen);
    // With every byte there at once the decision is the same.
    if (seen < rest.size()) {
      DecodedInput whole = decode_terminal_input(rest, false);
      require(whole.kind == in.kind && whole.length == in.length && whole.key == in.key &&
              whole.mouse == in.mouse);
    }
    rest.remove_prefix(in.length);
  }
  return 0;
}
