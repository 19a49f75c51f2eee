/*
 * Holds the shared programming data and the tone tables, and keeps the emergency designation,
 * channel A and the channel count in step. Storing a record first settles the designation, then
 * writes the channel, then renews channel A from what was written. Functions that take a data set
 * work on that one alone; only the store without one also updates the shared channel count.
 */
#include "model/programming_data.h"

#include <cassert>
#include <cmath>
#include <utility>

namespace qm590 {

ProgrammingData programming_data;
int16_t current_channel = 1;
int16_t channel_count = channel_total;

// Records refer to tones by position, so reordering the table would change their meaning. Index 13
// is 1000, or 100.0 Hz.
const std::array<int16_t, ctcss_tone_count> ctcss_tones = {
    670,  694,  719,  744,  770,  797,  825,  854,  885,  915,  948,  974,  1000, 1035, 1072, 1109, 1148,
    1188, 1230, 1273, 1318, 1365, 1413, 1462, 1514, 1567, 1598, 1622, 1655, 1679, 1713, 1738, 1773, 1799,
    1835, 1862, 1899, 1928, 1966, 1995, 2035, 2065, 2107, 2181, 2257, 2291, 2336, 2418, 2503, 2541};

// The codes carry no leading zero, since C++ would read 023 as octal, which is 19.
const std::array<int16_t, dcs_code_count> dcs_codes = {
    23,  25,  26,  31,  32,  36,  43,  47,  51,  53,  54,  65,  71,  72,  73,  74,  114, 115, 116, 122, 125,
    131, 132, 134, 143, 145, 152, 155, 156, 162, 165, 172, 174, 205, 212, 223, 225, 226, 243, 244, 245, 246,
    251, 252, 255, 261, 263, 265, 266, 271, 274, 306, 311, 315, 325, 331, 332, 343, 346, 351, 356, 364, 365,
    371, 411, 412, 413, 423, 431, 432, 445, 446, 452, 454, 455, 462, 464, 465, 466, 503, 506, 516, 523, 526,
    532, 546, 565, 606, 612, 624, 627, 631, 632, 654, 662, 664, 703, 712, 723, 731, 732, 734, 743, 754};

std::size_t ChannelTable::index(int channel) {
  // Channel 0 is no valid "none" here: callers test for it before they index.
  assert(channel >= 1 && channel <= channel_total);
  return static_cast<std::size_t>(channel - 1);
}

double ctcss_tone_hz(int index) {
  assert(index >= 1 && index <= ctcss_tone_count);
  return ctcss_tones[static_cast<std::size_t>(index - 1)] / 10.0;
}

int dcs_code(int index) {
  assert(index >= 1 && index <= dcs_code_count);
  return dcs_codes[static_cast<std::size_t>(index - 1)];
}

// Unlike ctcss_tone_hz, this accepts any index. Whole-number arithmetic gives exactly one decimal:
// 1035 becomes "103.5".
std::string ctcss_tone_text(int index) {
  if (index < 1 || index > ctcss_tone_count) return {};
  const int tenths = ctcss_tones[static_cast<std::size_t>(index - 1)];
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string dcs_code_text(int index) {
  // Tested first because dcs_code asserts the range.
  if (index < 1 || index > dcs_code_count) return {};
  return std::to_string(dcs_code(index));
}

std::string channel_title(int channel) {
  return channel == channel_a ? "CHANNEL A" : "CHANNEL " + std::to_string(channel);
}

std::string channel_name(int channel) {
  return channel == channel_a ? "channel A" : "channel " + std::to_string(channel);
}

// The RX frequency alone decides; a TX frequency does not make a channel count as used.
bool is_empty_channel(const ChannelRecord& record) { return record.rx_frequency == 0.0; }

int64_t frequency_hz(double mhz) {
  constexpr int64_t hz_limit = int64_t{1} << 40;
  const double hz = mhz * 1e6;
  // NaN fails every comparison, so it would slip past both limits below and reach llround.
  if (std::isnan(hz)) return 0;
  // The limits come before the rounding because llround has no defined result for a value too
  // large for its type.
  if (hz >= static_cast<double>(hz_limit)) return hz_limit;
  if (hz <= -static_cast<double>(hz_limit)) return -hz_limit;
  return std::llround(hz);
}

int tone_index_range(int16_t tone_type) {
  switch (tone_type) {
    case tone_ctcss:
      return ctcss_tone_count;
    case tone_dcs_invert:
    case tone_dcs_noninvert:
      return dcs_code_count;
    default:
      return 0;
  }
}

// Both 0 and 13 give 13; only an emergency channel that is copied to channel A lowers the count.
int16_t channel_count_for(int16_t emergency_channel) {
  return (emergency_channel >= 1 && emergency_channel <= 12) ? int16_t{12} : int16_t{13};
}

void update_channel_count() { channel_count = channel_count_for(programming_data.emergency_channel); }

// With an empty text this gives all blanks, which is how emergency codes are cleared.
std::string fixed_text(const std::string& text, std::size_t length) {
  std::string out = text.substr(0, length);
  out.resize(length, ' ');
  return out;
}

void apply_emergency_channel(ChannelRecord& record, int channel, int16_t flag) {
  apply_emergency_channel(programming_data, record, channel, flag);
}

void apply_emergency_channel(ProgrammingData& data, ChannelRecord& record, int channel, int16_t flag) {
  int16_t& emergency = data.emergency_channel;
  // Every flag other than 2 counts as NO.
  if (flag != on) {
    // An ANI setting survives, but the code is blanked either way.
    if (record.ani_emergency == ani_emergency_emergency) record.ani_emergency = ani_emergency_off;
    record.emergency_code = fixed_text("", emergency_code_length);
    // Saving channel 3 with NO leaves a designation held by channel 5 alone.
    if (emergency == channel) emergency = 0;
    return;
  }
  // The previous channel may be this same one. Its stored record is then cleared, so the record
  // passed in must be a separate copy, written back afterwards.
  if (emergency != 0) {
    // The previous emergency channel loses EMERGENCY (and ANI) and its code.
    ChannelRecord& previous = data.channels[emergency];
    previous.ani_emergency = ani_emergency_off;
    previous.emergency_code = fixed_text("", emergency_code_length);
  }
  emergency = static_cast<int16_t>(channel);
}

void refresh_channel_a() { refresh_channel_a(programming_data); }

void refresh_channel_a(ProgrammingData& data) {
  int16_t emergency = data.emergency_channel;
  // Channel 13 is left out because it would only be copied onto itself.
  if (emergency < 1 || emergency > 12) return;
  // A copy by value, so that the source channel keeps its EMERGENCY setting and code.
  ChannelRecord copy = data.channels[emergency];
  if (copy.ani_emergency == ani_emergency_emergency) {
    copy.ani_emergency = ani_emergency_off;
    copy.emergency_code = fixed_text("", emergency_code_length);
  }
  data.channels[channel_a] = copy;
}

void store_channel_record(ProgrammingData& data, ChannelRecord record, int channel, int16_t flag) {
  // Must run before the write: it can change the record, and it can blank the stored version of
  // this channel, which the write then replaces.
  apply_emergency_channel(data, record, channel, flag);
  data.channels[channel] = record;
  // Comes last because it reads the channel back from the table.
  if (channel == data.emergency_channel) refresh_channel_a(data);
}

void store_channel_record(ChannelRecord record, int channel, int16_t flag) {
  store_channel_record(programming_data, std::move(record), channel, flag);
  // The store may have set, moved or dropped the designation on which the count depends.
  update_channel_count();
}

}  // namespace qm590
