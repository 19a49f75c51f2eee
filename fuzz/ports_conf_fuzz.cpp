// The ports.conf reader on any bytes: it must neither crash nor hang, keep
// only devices that a line can hold, say what it passed over in one line,
// and read back whatever it keeps from the text it would write.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "link/ports_conf.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace qm590::link;
  std::string_view text(reinterpret_cast<const char*>(bytes), size);
  std::string warning;
  const KeptPorts kept = parse_ports_conf(text, warning);
  require(warning.find('\n') == std::string::npos);
  for (const auto& device : kept.device) require(device.empty() || keepable_device(device));
  // What it keeps, written as --set writes it, reads back the same.
  std::string written;
  for (std::size_t i = 0; i < kept.device.size(); ++i)
    if (!kept.device[i].empty()) written = ports_conf_with(written, i, kept.device[i]);
  std::string again_warning;
  const KeptPorts again = parse_ports_conf(written, again_warning);
  require(again.device == kept.device && again_warning.empty());
  // Setting one port keeps what the text says of the other.
  const KeptPorts set = parse_ports_conf(ports_conf_with(text, 0, "none"), again_warning);
  require(set.device[0] == "none" && set.device[1] == kept.device[1]);
  return 0;
}
