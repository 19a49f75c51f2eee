// The ports.conf reader on any bytes: it must neither crash nor hang, keep
// only devices that a line can hold, say what it passed over in one line,
// and read back whatever it keeps from the text it would write.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/ports_conf.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace qm590::platform;
  std::string_view text(reinterpret_cast<const char*>(bytes), size);
  std::string warning;
  const KeptPorts kept = parse_ports_conf(text, warning);
  require(warning.find('\n') == std::string::npos);
  for (const auto& device : kept.device) require(device.empty() || keepable_device(device));
  std::string again_warning;
  const KeptPorts again = parse_ports_conf(ports_conf_text(kept), again_warning);
  require(again.device == kept.device && again_warning.empty());
  return 0;
}
