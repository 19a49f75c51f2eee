// Any bytes as a received image: decoding must keep every value inside the
// tables and ranges the editors rely on, and the data it leaves must encode
// again (every block, through one pass state), pass through the data check,
// and be written as a data file that reads back.
//
// Input: up to 17424 bytes of image (the rest zero); one byte more chooses the
// band held before the read.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "files/data_file.h"
#include "image/data_check.h"
#include "image/image_decode.h"
#include "image/radio_image.h"
#include "model/programming_data.h"

namespace {

using namespace qm590;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

bool within(int value, int low, int high) { return value >= low && value <= high; }

void require_tone(int16_t type, int16_t index) {
  require(within(type, tone_none, tone_dcs_noninvert));
  if (type == tone_none) {
    require(index == 1);
  } else {
    require(within(index, 1, tone_index_range(type)));
  }
}

void require_sound_data(const ProgrammingData& d) {
  require(within(d.emergency_channel, 0, channel_total));
  require(channel_count == 12 || channel_count == 13);
  require(current_channel == 1);
  require(within(d.band, band_unset, band_v));
  require(within(d.common.ani_transmit_timing, ani_timing_off, ani_timing_ptt_on_off));
  require(std::any_of(dtmf_speeds.begin(), dtmf_speeds.end(),
                      [&](const DtmfSpeed& s) { return s.tone_on == d.common.tone_on; }));
  require(d.common.ani_code.size() <= 32);  // "" too: the empty code, as a data file's blank line gives it
  for (int n = 1; n <= channel_total; ++n) {
    const ChannelRecord& r = d.channels[n];
    require(std::isfinite(r.rx_frequency) && std::isfinite(r.tx_frequency));
    require_tone(r.rx_tone_type, r.rx_tone_index);
    require_tone(r.tx_tone_type, r.tx_tone_index);
    require(within(r.lock_out, lock_out_off, tone_busy_lock_out));
    require(within(r.ani_emergency, ani_emergency_off, ani_emergency_emergency));
    require(within(r.priority_mark, 1, 3));
    require(r.emergency_code.size() == emergency_code_length);
    require(r.tag_text.size() == tag_text_length);
  }
}

void encode_every_block(const ProgrammingData& d, double step_khz) {
  PassState pass;
  for (int k = 1; k <= block_count; ++k) {
    const BlockFrame frame = frame_block(block_address(k), encode_block(d, step_khz, k, pass));
    require((frame[4] & 0xF0) == 0x40);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  RadioImage image{};
  std::copy(data, data + std::min(size, image.size()), image.begin());
  const int16_t band = size > image.size() ? static_cast<int16_t>(data[image.size()] % 3) : band_unset;

  const DecodedImage decoded = decode_image(image, band);
  require_sound_data(decoded.data);

  encode_every_block(decoded.data, decoded.reference_step);  // with the step as decoded, whatever it is
  const DataCheck check = find_reference_step(decoded.data.channels, decoded.data.band);
  if (check.result == check_passed) {
    encode_every_block(decoded.data, check.step);
  } else {
    require(within(check.channel, 1, channel_total));
  }

  ProgrammingData reread;
  require(read_data_file(format_data_file(decoded.data), reread));
  return 0;
}
