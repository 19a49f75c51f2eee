// The data file reader on any bytes: it must neither crash nor hang, must
// leave the fixed-length codes at their lengths and the emergency channel
// inside the channel table, and what it read must survive a save and a load.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "files/data_file.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

bool near(double a, double b) { return a == b || std::fabs(a - b) <= 1e-15 * std::fabs(a); }

void require_same(const qm590::ChannelRecord& a, const qm590::ChannelRecord& b) {
  require(near(a.rx_frequency, b.rx_frequency) && near(a.tx_frequency, b.tx_frequency));
  qm590::ChannelRecord x = a, y = b;
  x.rx_frequency = y.rx_frequency = x.tx_frequency = y.tx_frequency = 0;
  require(x == y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace qm590;
  std::string_view file(reinterpret_cast<const char*>(bytes), size);
  ProgrammingData data;
  data.emergency_channel = 7;
  // As a read leaves it: a file that holds no ANI code keeps this one.
  data.common.ani_code = "";
  const ProgrammingData before = data;
  if (!read_data_file(file, data)) {
    require(data == before);
    return 0;
  }
  require(data.emergency_channel >= 0 && data.emergency_channel <= channel_total);
  require(data.common.ani_code.size() <= data_file_value_limit);
  for (int c = 1; c <= channel_total; ++c) {
    require(data.channels[c].emergency_code.size() == emergency_code_length);
    require(data.channels[c].tag_text.size() == tag_text_length);
  }

  std::string saved = format_data_file(data);
  ProgrammingData back;
  require(read_data_file(saved, back));
  require(back.band == data.band && back.emergency_channel == data.emergency_channel);
  CommonData a = data.common, b = back.common;
  require(near(a.tx_time_out_time, b.tx_time_out_time) && near(a.extra_time_1, b.extra_time_1) &&
          near(a.extra_time_2, b.extra_time_2));
  a.tx_time_out_time = b.tx_time_out_time = a.extra_time_1 = b.extra_time_1 = 0;
  a.extra_time_2 = b.extra_time_2 = 0;
  require(a == b);
  for (int c = 1; c <= channel_total; ++c) require_same(data.channels[c], back.channels[c]);
  return 0;
}
