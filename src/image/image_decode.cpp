#include "image/image_decode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "image/data_check.h"
#include "image/image_layout.h"
#include "model/data_ranges.h"
#include "model/number_text.h"
#include "model/programming_data.h"

namespace qm590 {
namespace {

// Block k from its frame: the low nibbles of the 32 data bytes after the
// four address bytes.
RadioBlock unpack_block(const RadioImage& image, uint16_t address) {
  using frame_bytes::nibble_bits;
  const std::size_t at = static_cast<std::size_t>(block_number(address) - 1) * frame_size +
                         frame_bytes::address_length;
  RadioBlock block{};
  for (std::size_t i = 0; i < block_size; ++i)
    block[i] = static_cast<uint8_t>((image[at + 2 * i] & nibble_bits) << 4 |
                                    (image[at + 2 * i + 1] & nibble_bits));
  return block;
}

// The 2.5 kHz grid of the fine step.
constexpr int64_t fine_step_hz = 2500;

int64_t floor_div(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// 2.5 kHz mode: whether a frequency programs the divider R and the word
// given, as Program would.
bool programs_word(int64_t hz, Conversion conversion, const Synthesizer& synthesizer, int32_t divider,
                   const DividerWord& word) {
  const double mhz = static_cast<double>(hz) / 1e6;
  if (!is_programmed_frequency(mhz)) return false;
  PassState pass;
  reference_divider(mhz, conversion, synthesizer, pass);
  return pass.channel_divider == divider && frequency_word(mhz, conversion, synthesizer, pass) == word;
}

// 2.5 kHz mode: the frequency in Hz, of the four decimals the editors take,
// nearest to the one the divider and the word make (hz_times_r: that one in
// Hz, times R) that programs them again; 0 when there is none within half
// the comparison step.
int64_t off_grid_frequency(int64_t hz_times_r, Conversion conversion, const Synthesizer& synthesizer,
                           int32_t divider, const DividerWord& word) {
  constexpr int64_t place_hz = 100;  // the fourth decimal of a frequency in MHz
  const int64_t nearest = floor_div(floor_div(2 * hz_times_r + divider, 2 * int64_t{divider}) + place_hz / 2,
                                    place_hz);
  const int64_t places = std::min<int64_t>(reference_oscillator_hz / divider / (2 * place_hz) + 1, 60);
  for (int64_t k = 0; k <= 2 * places; ++k) {
    const int64_t at = nearest + (k % 2 == 1 ? (k + 1) / 2 : -k / 2);  // 0, +1, -1, +2, ...
    if (programs_word(at * place_hz, conversion, synthesizer, divider, word)) return at * place_hz;
  }
  return 0;
}

// Whether the four frequency bytes from `at` hold the missing-frequency mark.
bool is_missing_frequency(const RadioBlock& b, std::size_t at) {
  return b[at + frequency_bytes::field_high] == 0 &&
         b[at + frequency_bytes::field_low] == frequency_bytes::missing_mark &&
         b[at + frequency_bytes::word_high] == 0 && b[at + frequency_bytes::word_low] == 0;
}

// A channel number 1..13 from a byte, 0 for anything else.
int16_t channel_number(uint8_t value) { return value <= channel_total ? int16_t{value} : int16_t{0}; }

// Battery save times come back in 8.192 ms units and go to the nearest
// 50 ms, a remainder of exactly 25 going down.
int16_t battery_save_ms(uint8_t units) {
  const auto ms = static_cast<int32_t>(std::floor(units * 8.192 + 0.5));
  const int32_t rest = ms % 50;
  return static_cast<int16_t>(ms - rest + (rest > 25 ? 50 : 0));
}

double decoded_reference_step(uint16_t field) {
  if (field & common_bytes::fine_step_bit) return 2.5;
  const int dividers = field / 4;
  if (dividers == 0) return 0.0;  // no step can be known
  const double step = 12600.0 / dividers;
  if (step > 4.5 && step < 5.5) return 5.0;
  if (step > 6.0 && step < 6.5) return 6.25;
  if (step > 12.0 && step < 13.0) return 12.5;
  if (step > 24.5 && step < 25.5) return 25.0;
  return step;
}

void decode_common(const RadioBlock& b, DecodedImage& d) {
  CommonData& c = d.data.common;
  const CommonData start;  // the values of a fresh start
  c.extra_switch_3 = (b[common_bytes::switches] & common_bytes::switch_3_is_2) ? 2 : 1;  // +0: the two switches
  c.extra_switch_2 = (b[common_bytes::switches] & common_bytes::switch_2_is_1) ? 1 : 2;
  d.reference_step = decoded_reference_step(static_cast<uint16_t>(
      b[common_bytes::reference_field] << 8 | b[common_bytes::reference_field + 1]));  // +1, +2
  if (b[common_bytes::battery_save_off_time] == 0) {                                   // +3..+5: battery save
    c.battery_save = off;
    c.battery_save_on_time = start.battery_save_on_time;
    c.battery_save_off_time = start.battery_save_off_time;
    c.battery_save_resume_time = start.battery_save_resume_time;
  } else {
    c.battery_save = on;
    c.battery_save_off_time = battery_save_ms(b[common_bytes::battery_save_off_time]);
    c.battery_save_on_time = battery_save_ms(b[common_bytes::battery_save_on_time]);
    c.battery_save_resume_time = static_cast<int16_t>(b[common_bytes::battery_save_resume] * 2);
  }
  if (b[common_bytes::time_out_time] == 0) {  // +6, +7: time-out timer
    c.time_out_timer = off;
    c.tx_time_out_time = start.tx_time_out_time;
    c.tx_inhibit_time = start.tx_inhibit_time;
  } else {
    c.time_out_timer = on;
    c.tx_time_out_time = b[common_bytes::time_out_time] * 2 / 60.0;
    c.tx_inhibit_time = static_cast<int16_t>(b[common_bytes::inhibit_time] * 2);
  }
  c.extra_time_1 = b[common_bytes::extra_time_1] / 10.0;  // +8
  c.extra_time_2 = b[common_bytes::extra_time_2] / 10.0;  // +11
  if (b[common_bytes::band] == common_bytes::band_v_code)
    d.data.band = band_v;  // +14: any other value keeps the band
  if (b[common_bytes::band] == common_bytes::band_u_code) d.data.band = band_u;
}

// +0: the channel count Program writes, 13; a count the editors cannot use
// keeps the one that follows from the emergency channel.
void decode_channel_count(const RadioBlock& b, DecodedImage& d) {
  const uint8_t count = b[channel_count_bytes::channel_count];
  if (count == 12 || count == 13) d.channel_count = count;
}

// One priority mark as the image carries it: the highest channel that has
// it (block 0x00B0) and how many channels have it (block 0x00A0).
struct PriorityMark {
  int16_t mark;
  int16_t highest;  // 0: none named
  int count;
};

// The image names only the highest channel of each mark; the others of its
// count cannot be known. They go to the lowest-numbered free channels below
// it, which gives the radio the same counts and the same named channels. The
// mark named lower chooses first, so that the higher one still finds room.
void decode_priority_marks(const RadioBlock& counts, const RadioBlock& named, ChannelTable& channels) {
  PriorityMark marks[] = {{2, channel_number(named[channel_count_bytes::first_priority]),
                           counts[emergency_count_bytes::first_priority_count]},
                          {3, channel_number(named[channel_count_bytes::second_priority]),
                           counts[emergency_count_bytes::second_priority_count]}};
  if (marks[1].highest != 0 && (marks[0].highest == 0 || marks[1].highest < marks[0].highest))
    std::swap(marks[0], marks[1]);
  for (const PriorityMark& m : marks) {
    if (m.highest == 0) continue;
    channels[m.highest].priority_mark = m.mark;
    int left = m.count - 1;
    for (int n = 1; n < m.highest && left > 0; ++n) {
      if (channels[n].priority_mark != 1) continue;
      channels[n].priority_mark = m.mark;
      --left;
    }
  }
}

constexpr std::size_t code_places = 2 * block_size;

// A DTMF code from its two blocks and its length (at most 32). The digit 0,
// a blank and a place past the end share the code 0, and the length counts
// the code without its leading and trailing blanks; so the code is read as
// `length` places, each a digit (0 for the code 0), from the first place,
// or, when digits other than 0 lie past the length, ending at the last of
// them, after as many blanks as the code had in front. Either programs the
// same blocks and the same length again.
std::string code_text(const RadioBlock& first, const RadioBlock& second, uint8_t length) {
  auto code_at = [&](std::size_t i) { return i < block_size ? first[i] : second[i - block_size]; };
  const std::size_t count = std::min<std::size_t>(length, code_places);
  std::size_t start = 0;
  std::size_t lowest = code_places, highest = 0;  // the places of the digits other than 0
  for (std::size_t i = 0; i < code_places; ++i) {
    if (code_at(i) == 0) continue;
    lowest = std::min(lowest, i);
    highest = i;
  }
  if (lowest < code_places && highest >= count && highest - lowest < count) start = highest + 1 - count;
  std::string text(start, ' ');
  for (std::size_t i = start; i < start + count; ++i) text += dtmf_char(code_at(i));
  return text;
}

// An ANI code whose blocks the image does not hold (DTMF signalling or ANI
// OFF): only its length is known. A mark that no DTMF code may hold stands
// for each character, so that it programs the same length again and the ANI
// dialog asks for the code itself before ANI is turned on.
std::string unknown_ani_code(uint8_t length) {
  return std::string(std::min<std::size_t>(length, code_places), unknown_code_character);
}

bool is_zero_block(const RadioBlock& b) {
  return std::all_of(b.begin(), b.end(), [](uint8_t byte) { return byte == 0; });
}

// Signalling OFF is the block of zeros that Program writes for it; any other
// block is read as it stands, a first delay below 10 ms too.
void decode_dtmf(const RadioBlock& b, CommonData& c) {
  const CommonData start;  // the values of a fresh start
  if (is_zero_block(b)) {  // DTMF signalling OFF
    c.dtmf_signalling = off;
    c.dtmf_flag = start.dtmf_flag;
    c.first_delay = start.first_delay;
    c.tone_on = start.tone_on;
    c.tone_off = start.tone_off;
    c.ani_transmit_timing = start.ani_transmit_timing;
    c.ani_code = "   ";
    return;
  }
  c.dtmf_signalling = on;
  c.dtmf_flag = static_cast<int16_t>(b[dtmf_bytes::flag] + 1);            // +0
  c.first_delay = static_cast<int16_t>(b[dtmf_bytes::first_delay] * 10);  // +1
  // +4: a timing the radio does not have reads as ANI OFF.
  c.ani_transmit_timing = b[dtmf_bytes::ani_timing] <= 3 ? static_cast<int16_t>(b[dtmf_bytes::ani_timing] + 1)
                                                         : ani_timing_off;
  const uint8_t speed = b[dtmf_bytes::speed];  // +2: the speed code, 1..10
  if (speed >= 1 && speed <= 2 * dtmf_speeds.size()) {
    const DtmfSpeed& pair = dtmf_speeds[(speed - 1u) / 2];
    c.tone_on = pair.tone_on;
    c.tone_off = speed % 2 == 1 ? pair.tone_off : pair.tone_on;
  } else {
    c.tone_on = dtmf_speeds.back().tone_on;
    c.tone_off = dtmf_speeds.back().tone_on;
  }
}

// A tone from +4, +14 and +15; a tone outside the tables reads as NO TONE.
void decode_tone(const RadioBlock& b, int16_t& type, int16_t& index) {
  type = tone_none;
  index = 1;
  if (b[tone_bytes::ctcss] == 0 && b[tone_bytes::dcs_high] == 0 && b[tone_bytes::dcs_low] == 0) return;
  if (b[tone_bytes::ctcss] != 0) {
    if (b[tone_bytes::ctcss] > ctcss_tone_count) return;
    type = tone_ctcss;
    index = b[tone_bytes::ctcss];
    return;
  }
  const int dcs = dcs_index(
      static_cast<uint16_t>((b[tone_bytes::dcs_high] & tone_bytes::dcs_word_high) << 8 | b[tone_bytes::dcs_low]));
  if (dcs == 0) return;
  type = (b[tone_bytes::dcs_high] & tone_bytes::dcs_invert) ? tone_dcs_invert : tone_dcs_noninvert;
  index = static_cast<int16_t>(dcs);
}

// The divider R of the reference divider field 4R from `at`.
int32_t divider_of(const RadioBlock& b, std::size_t at) {
  return (b[at + frequency_bytes::field_high] << 8 | b[at + frequency_bytes::field_low]) / 4;
}

// The frequency of the four frequency bytes from `at`.
double frequency_at(const RadioBlock& b, std::size_t at, Conversion conversion, const Synthesizer& synthesizer) {
  return frequency_from_word(b[at + frequency_bytes::field_low] & frequency_bytes::word_bit16,
                             b[at + frequency_bytes::word_high], b[at + frequency_bytes::word_low], conversion,
                             synthesizer, is_fine_step(synthesizer.step_khz) ? divider_of(b, at) : 0);
}

// A channel without a receive frequency keeps the empty values, unless its
// transmit block holds a frequency: a channel that only transmits.
void decode_channel(const RadioBlock& rb, const RadioBlock& tb, const Synthesizer& synthesizer, ChannelRecord& r) {
  const bool tx_missing = is_missing_frequency(tb, transmit_bytes::frequency);
  if (!is_missing_frequency(rb, receive_bytes::frequency)) {
    r.rx_frequency = frequency_at(rb, receive_bytes::frequency, Conversion::receive, synthesizer);
    decode_tone(rb, r.rx_tone_type, r.rx_tone_index);
    for (std::size_t i = 0; i < receive_bytes::tag_text_length; ++i) {
      const uint8_t code = rb[receive_bytes::tag_text + i];
      r.tag_text[i] = code == 0 ? ' ' : static_cast<char>(code);
    }
  } else if (tx_missing) {
    return;
  }

  r.tx_frequency = tx_missing ? 0.0
                              : frequency_at(tb, transmit_bytes::frequency, Conversion::transmit, synthesizer);
  decode_tone(tb, r.tx_tone_type, r.tx_tone_index);
  const uint8_t flags = tb[transmit_bytes::flags];
  r.tx_time_out_timer = (flags & transmit_bytes::time_out) ? on : off;
  r.tx_inhibit_timer = (flags & transmit_bytes::inhibit) ? on : off;
  r.lock_out = (flags & transmit_bytes::tone_busy_lock_out) ? tone_busy_lock_out
               : (flags & transmit_bytes::busy_lock_out)    ? busy_lock_out
                                                            : lock_out_off;
  r.tx_low_power = (flags & transmit_bytes::low_power) ? on : off;
  const uint8_t signalling = tb[transmit_bytes::signalling];
  r.ani_emergency = (signalling & transmit_bytes::emergency) ? ani_emergency_emergency
                    : (signalling & transmit_bytes::ani)     ? ani_emergency_ani
                                                             : ani_emergency_off;
}

// The ANI code after the DTMF settings: its blocks hold it only while
// signalling is ON and ANI is not OFF. There, a length of 0 is the empty
// code; the code flag (block 0x0330 +9, 0x04) tells a blank from no
// character at all.
void decode_ani_code(const RadioBlock& first, const RadioBlock& second, uint8_t length, uint8_t code_flags,
                     CommonData& c) {
  const bool sent = c.dtmf_signalling == on && c.ani_transmit_timing != ani_timing_off;
  if (!sent) {
    if (length != 0) c.ani_code = unknown_ani_code(length);
    else if (c.dtmf_signalling == on) c.ani_code = " ";
    return;  // signalling OFF has left its blanks
  }
  c.ani_code = code_text(first, second, length);
  if (c.ani_code.empty() && (code_flags & dtmf_bytes::ani_code_kept) != 0) c.ani_code = " ";
}

std::string hex_text(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%0*X", digits, value);
  return text;
}

}  // namespace

std::string decoded_image_refusal(const RadioImage& image, const DecodedImage& decoded) {
  const uint8_t band = unpack_block(image, common_block)[common_bytes::band];
  if (band != common_bytes::band_u_code && band != common_bytes::band_v_code)
    return "the band byte " + hex_text(band, 2) + " is neither band U nor band V";
  for (int n = 1; n <= channel_total; ++n) {
    const ChannelRecord& r = decoded.data.channels[n];
    const bool rx_sent = !is_missing_frequency(unpack_block(image, receive_block(n)), receive_bytes::frequency);
    const bool tx_sent = !is_missing_frequency(unpack_block(image, transmit_block(n)), transmit_bytes::frequency);
    // A frequency whose step cannot be known reads as none: the radio holds one.
    if ((rx_sent && r.rx_frequency == 0.0) || (tx_sent && r.tx_frequency == 0.0))
      return channel_name(n) + ": a frequency that the reference step " + number_text(decoded.reference_step) +
             " kHz cannot give";
  }
  return data_refusal(decoded.data).reason;
}

std::string line_byte_fault(const RadioImage& image, std::size_t at) {
  if (at >= image.size()) return {};
  const std::size_t frame = at / frame_size, place = at % frame_size;
  using namespace frame_bytes;
  const uint8_t tag = place < address_length ? static_cast<uint8_t>(first_address_tag + address_tag_step * place)
                      : place % 2 == 0       ? high_nibble_tag
                                             : low_nibble_tag;
  const std::string where = "frame " + std::to_string(frame + 1);
  if ((image[at] & tag_bits) != tag)
    return where + ", byte " + std::to_string(place + 1) + ": tag " + hex_text(tag, 2) + " expected, " +
           hex_text(image[at], 2) + " received";
  if (place != address_length - 1) return {};
  const std::size_t first = at - (address_length - 1);
  const unsigned address = (image[first] & nibble_bits) << 12 | (image[first + 1] & nibble_bits) << 8 |
                           (image[first + 2] & nibble_bits) << 4 | (image[first + 3] & nibble_bits);
  const unsigned expected = block_address(static_cast<int>(frame) + 1);
  if (address == expected) return {};
  return where + ": address " + hex_text(expected, 4) + " expected, " + hex_text(address, 4) + " received";
}

std::string image_line_fault(const RadioImage& image) {
  for (std::size_t at = 0; at < image.size(); ++at)
    if (std::string fault = line_byte_fault(image, at); !fault.empty()) return fault;
  return {};
}

std::string decode_received_image(const RadioImage& image, DecodedImage& into) {
  DecodedImage decoded = decode_image(image, into.data.band);
  std::string fault = decoded_image_refusal(image, decoded);
  if (fault.empty()) into = std::move(decoded);
  return fault;
}

std::string decode_received_image(const RadioImage& image) {
  DecodedImage decoded{programming_data, reference_step, channel_count, current_channel};
  std::string fault = decode_received_image(image, decoded);
  if (fault.empty()) keep_decoded_image(decoded);
  return fault;
}

std::string decoded_image_refusal(const RadioImage& image) {
  return decoded_image_refusal(image,
                               DecodedImage{programming_data, reference_step, channel_count, current_channel});
}

void keep_decoded_image(const DecodedImage& decoded) {
  programming_data = decoded.data;
  reference_step = decoded.reference_step;
  channel_count = decoded.channel_count;
  current_channel = decoded.current_channel;
}

void decode_image(const RadioImage& image_buffer) {
  keep_decoded_image(decode_image(image_buffer, programming_data.band));
}

DecodedImage decode_image(const RadioImage& image, int16_t band) {
  DecodedImage decoded;
  ProgrammingData& data = decoded.data;
  data.band = band;
  decode_common(unpack_block(image, common_block), decoded);
  data.common.ctcss_reverse_burst = unpack_block(image, reverse_burst_block)[reverse_burst_bytes::reverse_burst] ==
                                            reverse_burst_bytes::burst_off
                                        ? off
                                        : on;

  // +7: the emergency channel; a number that names no channel is not taken.
  const RadioBlock counts = unpack_block(image, emergency_count_block);
  data.emergency_channel = channel_number(counts[emergency_count_bytes::emergency_channel]);
  decoded.channel_count = channel_count_for(data.emergency_channel);
  const RadioBlock named = unpack_block(image, channel_count_block);
  decode_channel_count(named, decoded);
  decode_priority_marks(counts, named, data.channels);

  const RadioBlock lengths = unpack_block(image, code_length_block);
  const std::string emergency_code = code_text(unpack_block(image, emergency_code_block),
                                               unpack_block(image, emergency_code_rest_block),
                                               lengths[length_bytes::emergency_code]);
  if (!emergency_code.empty()) {  // +11: a length of 0 is no emergency code
    int16_t& emergency = data.emergency_channel;
    if (emergency == 0) emergency = channel_a;
    ChannelRecord& record = data.channels[emergency];
    record.emergency_code = fixed_text(emergency_code, emergency_code_length);
    record.ani_emergency = ani_emergency_emergency;
  }
  const RadioBlock dtmf = unpack_block(image, dtmf_block);
  decode_dtmf(dtmf, data.common);
  decode_ani_code(unpack_block(image, ani_code_block), unpack_block(image, ani_code_rest_block),
                  lengths[length_bytes::ani_code], dtmf[dtmf_bytes::code_flags], data.common);

  const Synthesizer synthesizer{data.band, decoded.reference_step};
  for (int n = 1; n <= channel_total; ++n)
    decode_channel(unpack_block(image, receive_block(n)), unpack_block(image, transmit_block(n)), synthesizer,
                   data.channels[n]);
  decoded.current_channel = 1;
  return decoded;
}

double frequency_from_word(uint8_t bit16, uint8_t high, uint8_t low, Conversion conversion,
                           const Synthesizer& synthesizer, int32_t channel_divider) {
  int64_t m = int64_t{bit16 & 1} << 16 | int64_t{high} << 8 | low;
  const bool band_is_u = synthesizer.band == band_u;
  if (!band_is_u) m = ((m / 2) & 0xFFC0) | (m & 0x3F);  // undo the band V packing
  // The receive synthesizer runs 44.95 MHz below the frequency in band U, above it otherwise.
  const int64_t offset_sign = conversion == Conversion::transmit ? 0 : band_is_u ? 1 : -1;

  double mhz = 0.0;
  if (is_fine_step(synthesizer.step_khz)) {
    // Step 12.6 MHz / R: f = (M 12.6 MHz +- 44.95 MHz R) / R, worked in whole Hz times R.
    if (channel_divider < 1) return 0.0;
    const int64_t hz_times_r = m * reference_oscillator_hz +
                               offset_sign * intermediate_frequency_hz * channel_divider;
    // The divider puts the synthesizer within 1250 Hz of a 2.5 kHz channel; the
    // channel meant is the nearest one, a tie going up.
    const int64_t grid_times_r = fine_step_hz * channel_divider;
    const int64_t channels = floor_div(2 * hz_times_r + grid_times_r, 2 * grid_times_r);
    const DividerWord word{static_cast<uint8_t>(bit16 & 1), high, low};
    if (!programs_word(channels * fine_step_hz, conversion, synthesizer, channel_divider, word)) {
      // No frequency the check lets through: a channel that only transmits,
      // whose frequency the check does not look at.
      if (const int64_t hz = off_grid_frequency(hz_times_r, conversion, synthesizer, channel_divider, word))
        return static_cast<double>(hz) / 1e6;
    }
    mhz = static_cast<double>(channels * fine_step_hz) / 1e6;
  } else {
    const double step = synthesizer.step_khz;
    if (!(step > 0.0 && std::isfinite(step))) return 0.0;
    const double step_mhz_units = step * 1e6;  // the step in mHz
    if (step_mhz_units == std::floor(step_mhz_units) && step_mhz_units < 1e13) {
      const int64_t millihertz = m * static_cast<int64_t>(step_mhz_units) +
                                 offset_sign * intermediate_frequency_hz * 1000;
      mhz = static_cast<double>(millihertz) / 1e9;
    } else {
      mhz = static_cast<double>(m) * step / 1000 + static_cast<double>(offset_sign) * 44.95;
    }
  }
  return round_frequency(mhz);
}

double round_frequency(double mhz) {
  if (!std::isfinite(mhz)) return 0.0;
  const std::string text = number_text(mhz);  // sign position, then 16 significant digits
  const bool negative = text[0] == '-';
  const std::string digits = text.substr(1);
  if (digits.find('e') != std::string::npos) {
    // Below 0.0001 the four decimals are 0; at 1e16 and above there are none.
    return std::fabs(mhz) < 1.0 ? 0.0 : std::strtod(text.c_str(), nullptr);
  }
  const auto point = digits.find('.');
  const std::string whole = point == std::string::npos ? digits : digits.substr(0, point);
  std::string fraction = point == std::string::npos ? "" : digits.substr(point + 1, 4);
  fraction.resize(4, '0');

  int64_t integer = 0;
  std::from_chars(whole.data(), whole.data() + whole.size(), integer);  // "" (".5") stays 0
  auto raise = [&](std::size_t places) {                                // the first `places` digits, plus 1
    const int value = std::stoi(fraction.substr(0, places)) + 1;
    std::string raised = std::to_string(value);
    raised.insert(0, places - raised.size(), '0');
    fraction = raised + std::string(4 - places, '0');
  };
  if (fraction == "9999") {
    ++integer;
    fraction = "0000";
  } else if (fraction.ends_with("999")) {
    raise(1);
  } else if (fraction.ends_with("99")) {
    raise(2);
  } else if (fraction.ends_with("9")) {
    raise(3);
  } else if (fraction.ends_with("1")) {
    fraction[3] = '0';
  }
  const std::string result = std::to_string(integer) + "." + fraction;
  double value = 0.0;
  std::from_chars(result.data(), result.data() + result.size(), value);
  return negative ? -value : value;
}

int dcs_index(uint16_t word) {
  for (int i = 1; i <= dcs_code_count; ++i)
    if (dcs_word(i) == word) return i;
  return 0;
}

std::string dtmf_char(uint8_t code) {
  static constexpr char characters[] = "0123456789ABCD*#";
  if (code > 15) return "";
  return std::string(1, characters[code]);
}

}  // namespace qm590
