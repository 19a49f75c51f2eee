#include "image/radio_image.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "image/data_check.h"
#include "image/image_layout.h"
#include "model/programming_data.h"

namespace qm590 {
namespace {

// What a pass encodes: the data and the reference step the data check found.
struct Source {
  const ProgrammingData& data;
  double step;
};

// The largest divider R a 16-bit field 4R can carry.
constexpr int32_t largest_channel_divider = 0x3FFF;
// The divider search of 2.5 kHz mode and the error it must beat.
constexpr int32_t first_divider = 1261;
constexpr int32_t last_divider = 2571;
constexpr int64_t divider_error_limit_hz = 5000;
constexpr int32_t divider_5k = 2520;
constexpr int32_t divider_6k25 = 2016;

uint8_t byte_of(int64_t value) { return static_cast<uint8_t>(value & 0xFF); }

void put_word(RadioBlock& block, std::size_t at, uint16_t value) {
  block[at] = byte_of(value >> 8);
  block[at + 1] = byte_of(value);
}

// floor(n / d) for d > 0.
int64_t floor_quotient(int64_t n, int64_t d) { return n / d - (n % d < 0 ? 1 : 0); }

// n / d rounded to the nearest integer, halves to the even one (d > 0).
// Halves do come. A battery save time of 512 ms times an odd number (512,
// 1536, ... ms) is an odd number of halves of 8.192 ms: 512 ms gives 62,
// 1536 ms gives 188. A data file may hold one, but the dialogs step by 50
// and the data check refuses any other time, so Program never sends one;
// the block is still encoded the same way whoever calls it.
// In closest_divider a remainder of R / 2 comes for R a multiple of 128, at
// about one band V synthesizer frequency in 45; a search over every whole
// hertz of 138-175 MHz and 182.95-219.95 MHz found none where the way the
// half goes changes the divider chosen.
int64_t rounded_quotient(int64_t n, int64_t d) {
  int64_t q = floor_quotient(n, d);
  const int64_t r = n - q * d;
  if (2 * r > d || (2 * r == d && (q & 1) != 0)) ++q;
  return q;
}

// N = floor(x + 0.5) for x = h R / 12.6 MHz, the count of a 2.5 kHz mode divider.
int64_t fine_step_count(int64_t hz, int64_t divider) {
  return floor_quotient(2 * hz * divider + reference_oscillator_hz, 2 * reference_oscillator_hz);
}

// N = floor(x + 0.5) for x = synthesizer frequency / comparison step, taken
// to 32 bits. Exact whenever the step is a whole number of hertz or
// 12.6 MHz / R: always for the steps the data check finds.
uint32_t divider_count(int64_t hz, double step_khz, const PassState& pass) {
  if (is_fine_step(step_khz)) {
    if (pass.channel_divider < 1 || pass.channel_divider > largest_channel_divider) return 0;
    return static_cast<uint32_t>(fine_step_count(hz, pass.channel_divider));
  }
  const double step_hz = step_khz * 1000.0;
  if (!(step_hz >= 1.0 && step_hz <= static_cast<double>(int64_t{1} << 40))) return 0;
  if (step_hz != std::floor(step_hz)) {
    // Only a decoded image can leave such a step: no exact fraction.
    const double x = std::floor(static_cast<double>(hz) / step_hz + 0.5);
    if (!(x >= 0.0 && x < 9.2e18)) return 0;
    return static_cast<uint32_t>(static_cast<int64_t>(x));
  }
  const auto step = static_cast<int64_t>(step_hz);
  return static_cast<uint32_t>(floor_quotient(2 * hz + step, 2 * step));
}

// The divider R whose step 12600 / R kHz comes closest below or at h, the
// first of equal ones. The error of R is (R h mod 12.6 MHz) / R, rounded.
int32_t closest_divider(int64_t hz) {
  const int64_t increment = hz % reference_oscillator_hz;  // (R + 1) h = R h + h
  int64_t rest = first_divider * hz % reference_oscillator_hz;
  int32_t best = divider_5k;
  int64_t best_error = divider_error_limit_hz;
  for (int32_t i = first_divider; i <= last_divider; ++i) {
    // Only a remainder below (best_error + 1/2) R can round to less than best_error.
    if (2 * rest < (2 * best_error + 1) * i) {
      const int64_t error = rounded_quotient(rest, i);
      if (error < best_error) {
        best_error = error;
        best = i;
      }
    }
    rest += increment;
    if (rest >= reference_oscillator_hz) rest -= reference_oscillator_hz;
  }
  return best;
}

// The programmed emergency channel, 0 for none (also for a number that
// names no channel).
int emergency_channel_number(const ProgrammingData& data) {
  const int e = data.emergency_channel;
  return (e >= 1 && e <= channel_total) ? e : 0;
}

// The digit codes of 16 characters of a DTMF code from position first.
void put_code_digits(RadioBlock& block, const std::string& code, std::size_t first) {
  for (std::size_t i = 0; i < block_size; ++i)
    block[i] = first + i < code.size() ? dtmf_nibble(code[first + i]) : 0;
}

int64_t trimmed_length(const std::string& text) {
  const auto begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return 0;
  return static_cast<int64_t>(text.find_last_not_of(' ') - begin + 1);
}

// The mark of a missing frequency.
RadioBlock missing_frequency_block() {
  RadioBlock block{};
  block[frequency_bytes::field_low] = frequency_bytes::missing_mark;
  return block;
}

// Divider field and word of one frequency into four bytes from `at`.
void put_frequency(RadioBlock& block, std::size_t at, double mhz, Conversion conversion, const Source& source,
                   PassState& pass) {
  const DividerField field = reference_divider(mhz, conversion, {source.data.band, source.step}, pass);
  const DividerWord word = frequency_word(mhz, conversion, {source.data.band, source.step}, pass);
  block[at + frequency_bytes::field_high] = field[0];
  block[at + frequency_bytes::field_low] = static_cast<uint8_t>(field[1] | word.bit16);
  block[at + frequency_bytes::word_high] = word.high;
  block[at + frequency_bytes::word_low] = word.low;
}

void put_tone(RadioBlock& block, int16_t tone_type, int16_t index) {
  const ToneCode tone = tone_code(tone_type, index);
  block[tone_bytes::ctcss] = tone.ctcss;
  block[tone_bytes::dcs_high] = tone.dcs_high;
  block[tone_bytes::dcs_low] = tone.dcs_low;
}

uint16_t reference_field(double step_khz) {
  if (is_fine_step(step_khz)) return common_bytes::fine_step_field;
  const double dividers = 12600.0 / step_khz + 0.5;
  if (!(dividers >= 0.0 && dividers < 16384.0)) return 0;  // no step, or none a field can hold
  return static_cast<uint16_t>(4 * static_cast<int32_t>(std::floor(dividers)));
}

// Battery save times go in units of 8.192 ms.
uint8_t battery_save_units(int16_t ms) { return byte_of(rounded_quotient(int64_t{ms} * 1000, 8192)); }

RadioBlock encode_common(const Source& source) {
  const CommonData& c = source.data.common;
  RadioBlock b{};
  b[common_bytes::switches] = static_cast<uint8_t>(
      common_bytes::switches_base | (c.extra_switch_3 == 2 ? common_bytes::switch_3_is_2 : 0) |
      (c.extra_switch_2 == 1 ? common_bytes::switch_2_is_1 : 0));            // +0: the two switches
  put_word(b, common_bytes::reference_field, reference_field(source.step));  // +1, +2: reference field
  if (c.battery_save != off) {
    b[common_bytes::battery_save_off_time] = battery_save_units(c.battery_save_off_time);  // +3: OFF time
    b[common_bytes::battery_save_on_time] = battery_save_units(c.battery_save_on_time);    // +4: ON time
    b[common_bytes::battery_save_resume] = byte_of(c.battery_save_resume_time / 2);  // +5: RESUME time, 2 s units
  }
  if (c.time_out_timer != off) {
    b[common_bytes::time_out_time] = byte_of(round_half_even(c.tx_time_out_time * 60.0) /
                                             2);                     // +6: time-out, 2 s units
    b[common_bytes::inhibit_time] = byte_of(c.tx_inhibit_time / 2);  // +7: inhibit, 2 s units
  }
  b[common_bytes::extra_time_1] = byte_of(round_half_even(c.extra_time_1 * 10.0));  // +8: 0.1 s units
  b[common_bytes::fixed] = common_bytes::fixed_value;
  if (c.extra_switch_2 == 2)
    b[common_bytes::extra_time_2] = byte_of(round_half_even(c.extra_time_2 * 10.0));  // +11
  b[common_bytes::band] = source.data.band == band_u ? common_bytes::band_u_code
                                                     : common_bytes::band_v_code;  // +14: band
  b[common_bytes::end_mark] = common_bytes::end_mark_value;
  return b;
}

RadioBlock encode_reverse_burst(const ProgrammingData& data) {
  RadioBlock b{};
  b[reverse_burst_bytes::reverse_burst] = data.common.ctcss_reverse_burst == on ? reverse_burst_bytes::burst_on
                                                                                : reverse_burst_bytes::burst_off;
  b[reverse_burst_bytes::fixed_1] = reverse_burst_bytes::fixed_1_value;
  b[reverse_burst_bytes::fixed_2] = reverse_burst_bytes::fixed_2_value;
  return b;
}

int priority_count(const ProgrammingData& data, int16_t mark) {
  int count = 0;
  for (int c = 1; c <= channel_total; ++c) count += data.channels[c].priority_mark == mark;
  return count;
}

int highest_priority_channel(const ProgrammingData& data, int16_t mark) {
  for (int c = channel_total; c >= 1; --c)
    if (data.channels[c].priority_mark == mark) return c;
  return 0;
}

RadioBlock encode_emergency_count(const ProgrammingData& data) {
  const int emergency = emergency_channel_number(data);
  RadioBlock b{};
  b[emergency_count_bytes::fixed_0] = emergency_count_bytes::fixed_value;
  b[emergency_count_bytes::fixed_1] = emergency_count_bytes::fixed_value;
  b[emergency_count_bytes::first_priority_count] = byte_of(priority_count(data, 2));
  b[emergency_count_bytes::second_priority_count] = byte_of(priority_count(data, 3));
  b[emergency_count_bytes::has_emergency] = emergency > 0 ? 1 : 0;
  b[emergency_count_bytes::emergency_channel] = byte_of(emergency);
  return b;
}

RadioBlock encode_channel_count(const ProgrammingData& data) {
  const int emergency = emergency_channel_number(data);
  RadioBlock b{};
  namespace at = channel_count_bytes;
  b[at::channel_count] = channel_total;
  b[at::emergency_channel] = emergency ? byte_of(emergency) : at::no_emergency_channel;
  b[at::first_priority] = byte_of(highest_priority_channel(data, 2));
  b[at::second_priority] = byte_of(highest_priority_channel(data, 3));
  b[at::priorities] = static_cast<uint8_t>((b[at::first_priority] ? at::first_priority_named : 0) |
                                           (b[at::second_priority] ? at::second_priority_named : 0));
  return b;
}

RadioBlock encode_ani_code(const ProgrammingData& data, std::size_t first, PassState& pass) {
  RadioBlock b{};
  if (!ani_code_sent(data)) return b;
  put_code_digits(b, data.common.ani_code, first);
  if (first == 0) pass.ani_code_written = true;
  return b;
}

RadioBlock encode_emergency_code(const ProgrammingData& data, std::size_t first, PassState& pass) {
  RadioBlock b{};
  const int emergency = emergency_channel_number(data);
  if (emergency == 0) return b;
  put_code_digits(b, data.channels[emergency].emergency_code, first);
  if (first == 0) pass.emergency_code_written = true;
  return b;
}

RadioBlock encode_code_lengths(const ProgrammingData& data) {
  const int emergency = emergency_channel_number(data);
  RadioBlock b{};
  b[length_bytes::ani_code] = byte_of(trimmed_length(data.common.ani_code));  // +10: ANI code length
  if (emergency)                                                              // +11: emergency code length
    b[length_bytes::emergency_code] = byte_of(trimmed_length(data.channels[emergency].emergency_code));
  return b;
}

RadioBlock encode_dtmf(const ProgrammingData& data, const PassState& pass) {
  const CommonData& c = data.common;
  RadioBlock b{};
  if (c.dtmf_signalling == off) return b;
  b[dtmf_bytes::flag] = c.dtmf_flag == 2 ? 1 : 0;                 // +0: DTMF flag
  b[dtmf_bytes::first_delay] = byte_of(c.first_delay / 10);       // +1: first delay, 10 ms units
  b[dtmf_bytes::speed] = dtmf_speed_code(c.tone_on, c.tone_off);  // +2: speed code
  b[dtmf_bytes::fixed] = dtmf_bytes::fixed_value;
  b[dtmf_bytes::ani_timing] = byte_of(c.ani_transmit_timing - 1);  // +4: ANI transmit timing
  b[dtmf_bytes::code_flags] = static_cast<uint8_t>(
      (pass.ani_code_written && !c.ani_code.empty() ? dtmf_bytes::ani_code_kept : 0) |
      (pass.emergency_code_written ? dtmf_bytes::emergency_code_kept : 0));  // +9: code flags
  return b;
}

RadioBlock encode_receive(const ChannelRecord& r, const Source& source, PassState& pass) {
  if (!is_programmed_frequency(r.rx_frequency)) return missing_frequency_block();
  RadioBlock b{};
  put_frequency(b, receive_bytes::frequency, r.rx_frequency, Conversion::receive, source, pass);
  put_tone(b, r.rx_tone_type, r.rx_tone_index);
  b[receive_bytes::segment] = rx_segment(r.rx_frequency);
  b[receive_bytes::running_number] = byte_of(pass.running_number++);
  for (std::size_t i = 0; i < receive_bytes::tag_text_length; ++i) {
    const char ch = i < r.tag_text.size() ? r.tag_text[i] : ' ';
    b[receive_bytes::tag_text + i] = ch == ' ' ? 0 : static_cast<uint8_t>(ch);
  }
  return b;
}

RadioBlock encode_transmit(const ChannelRecord& r, const Source& source, PassState& pass) {
  if (!is_programmed_frequency(r.tx_frequency)) return missing_frequency_block();
  RadioBlock b{};
  const bool simplex = frequency_hz(r.rx_frequency) == frequency_hz(r.tx_frequency);
  put_frequency(b, transmit_bytes::frequency, r.tx_frequency, Conversion::transmit, source, pass);
  put_tone(b, r.tx_tone_type, r.tx_tone_index);
  if (simplex) {
    b[transmit_bytes::receive_frequency + frequency_bytes::field_low] = frequency_bytes::missing_mark;
  } else {  // the receive frequency, without the intermediate frequency
    put_frequency(b, transmit_bytes::receive_frequency, r.rx_frequency, Conversion::transmit, source, pass);
  }
  b[transmit_bytes::flags] = static_cast<uint8_t>(
      (simplex ? transmit_bytes::simplex : 0) | (r.tx_time_out_timer == on ? transmit_bytes::time_out : 0) |
      (r.tx_inhibit_timer == on ? transmit_bytes::inhibit : 0) |
      (r.lock_out == busy_lock_out ? transmit_bytes::busy_lock_out : 0) |
      (r.lock_out == tone_busy_lock_out ? transmit_bytes::tone_busy_lock_out : 0) |
      (r.tx_low_power == on ? transmit_bytes::low_power : 0));  // +9: channel flags
  b[transmit_bytes::signalling] = static_cast<uint8_t>(
      (r.tx_tone_type == tone_dcs_invert || r.tx_tone_type == tone_dcs_noninvert ? transmit_bytes::dcs : 0) |
      (r.ani_emergency == ani_emergency_emergency ? transmit_bytes::emergency : 0) |
      (r.ani_emergency == ani_emergency_ani ? transmit_bytes::ani : 0));  // +10: signalling flags
  return b;
}

// Where the frame of the block at `address` lies in a whole image.
std::ptrdiff_t frame_offset(uint16_t address) {
  return static_cast<std::ptrdiff_t>(block_number(address) - 1) * static_cast<std::ptrdiff_t>(frame_size);
}

void put_frame(RadioImage& image, uint16_t address, const RadioBlock& block) {
  const BlockFrame frame = frame_block(address, block);
  std::copy(frame.begin(), frame.end(), image.begin() + frame_offset(address));
}

}  // namespace

bool ani_code_sent(const ProgrammingData& data) {
  const CommonData& c = data.common;
  return c.dtmf_signalling == on && c.ani_transmit_timing != ani_timing_off;
}

bool is_fine_step(double step_khz) { return step_khz > 2.49 && step_khz < 2.51; }

int64_t round_half_even(double x) {
  if (std::isnan(x)) return 0;
  constexpr double limit = 9.2e18;
  if (x >= limit) return std::numeric_limits<int64_t>::max();
  if (x <= -limit) return std::numeric_limits<int64_t>::min();
  const double below = std::floor(x);
  const double rest = x - below;
  auto n = static_cast<int64_t>(below);
  if (rest > 0.5 || (rest == 0.5 && (n & 1) != 0)) ++n;
  return n;
}

int64_t synthesizer_hz(double mhz, Conversion conversion, int16_t band) {
  const int64_t hz = frequency_hz(mhz);
  if (conversion == Conversion::transmit) return hz;
  return band == band_u ? hz - intermediate_frequency_hz : hz + intermediate_frequency_hz;
}

int32_t fine_step_divider(int64_t hz) {
  if (hz <= 0 || hz % 5000 == 0) return divider_5k;  // no synthesizer runs at or below 0 Hz
  if (hz % 6250 == 0) return divider_6k25;
  return closest_divider(hz);
}

bool fine_step_reachable(int64_t hz) {
  const int32_t divider = fine_step_divider(hz);
  // |h - N 12.6 MHz / R| < 1250 Hz, times R.
  const int64_t miss = hz * divider - fine_step_count(hz, divider) * reference_oscillator_hz;
  return 2 * std::abs(miss) < 2500 * int64_t{divider};
}

DividerWord frequency_word(double mhz, Conversion conversion, const Synthesizer& synthesizer,
                           const PassState& pass) {
  if (!is_programmed_frequency(mhz)) return {};
  uint32_t n = divider_count(synthesizer_hz(mhz, conversion, synthesizer.band), synthesizer.step_khz, pass);
  // The band V synthesizer takes bits 6..15 one place up; bit 6 stays clear.
  if (synthesizer.band != band_u) n = ((2 * n) & 0x1FF80) | (n & 0x3F);
  return {byte_of(n >> 16 & 1), byte_of(n >> 8), byte_of(n)};
}

DividerField reference_divider(double mhz, Conversion conversion, const Synthesizer& synthesizer,
                               PassState& pass) {
  if (!is_programmed_frequency(mhz)) return {0x00, frequency_bytes::missing_mark};
  if (!is_fine_step(synthesizer.step_khz)) return {0x00, 0x00};
  const int32_t divider = fine_step_divider(synthesizer_hz(mhz, conversion, synthesizer.band));
  pass.channel_divider = divider;
  const auto field = static_cast<uint16_t>(4 * divider);
  return {byte_of(field >> 8), byte_of(field)};
}

uint16_t dcs_word(int index) {
  if (index < 1 || index > dcs_code_count) return 0;
  int octal = 0;
  int place = 1;
  for (int code = dcs_code(index); code > 0; code /= 10, place *= 8) octal += code % 10 * place;
  return static_cast<uint16_t>(0x800 + octal);
}

ToneCode tone_code(int16_t tone_type, int16_t index) {
  switch (tone_type) {
    case tone_ctcss:
      return {byte_of(index), 0, 0};
    case tone_dcs_invert: {
      const uint16_t w = dcs_word(index);
      return {0, static_cast<uint8_t>(w >> 8 | tone_bytes::dcs_invert), byte_of(w)};
    }
    case tone_dcs_noninvert: {
      const uint16_t w = dcs_word(index);
      return {0, byte_of(w >> 8), byte_of(w)};
    }
    default:
      return {};
  }
}

uint8_t dtmf_nibble(char c) {
  if (c >= '1' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'A' && c <= 'D') return static_cast<uint8_t>(c - 'A' + 10);
  if (c == '*') return 14;
  if (c == '#') return 15;
  return 0;  // "0", a blank and anything else
}

uint8_t rx_segment(double mhz) {
  struct Segment {
    int64_t above_hz;
    int64_t up_to_hz;
    uint8_t code;
  };
  static constexpr Segment segments[] = {
      {139'000'000, 140'500'000, 0xFD}, {167'000'000, 171'000'000, 0xFD}, {140'500'000, 142'000'000, 0xFB},
      {164'000'000, 167'000'000, 0xFB}, {142'000'000, 143'500'000, 0xF7}, {161'000'000, 164'000'000, 0xF7},
      {143'500'000, 146'500'000, 0xEF}, {157'500'000, 161'000'000, 0xEF}, {146'500'000, 149'000'000, 0xDF},
      {154'000'000, 157'500'000, 0xDF}, {151'500'000, 154'000'000, 0xBF}, {149'000'000, 151'500'000, 0x7F},
  };
  const int64_t hz = frequency_hz(mhz);
  for (const Segment& s : segments)
    if (hz > s.above_hz && hz <= s.up_to_hz) return s.code;
  return 0xFE;
}

uint8_t dtmf_speed_code(int16_t tone_on, int16_t tone_off) {
  for (std::size_t k = 0; k + 1 < dtmf_speeds.size(); ++k)
    if (tone_on == dtmf_speeds[k].tone_on)
      return static_cast<uint8_t>(2 * k + (tone_off == dtmf_speeds[k].tone_off ? 1 : 2));
  return tone_off == dtmf_speeds.back().tone_off ? 9 : 10;
}

RadioBlock encode_block(const ProgrammingData& data, double step_khz, int k, PassState& pass) {
  const Source source{data, step_khz};
  if (k < 1 || k > block_count) return {};
  const uint16_t address = block_address(k);
  if (address >= first_channel_block && address < channel_block_end) {
    const int offset = address - first_channel_block;
    const ChannelRecord& record = data.channels[offset / channel_block_stride + 1];
    return (offset & transmit_block_offset) ? encode_transmit(record, source, pass)
                                            : encode_receive(record, source, pass);
  }
  switch (address) {
    case common_block:
      return encode_common(source);
    case reverse_burst_block:
      return encode_reverse_burst(data);
    case emergency_count_block:
      return encode_emergency_count(data);
    case channel_count_block:
      return encode_channel_count(data);
    case ani_code_block:
      return encode_ani_code(data, 0, pass);
    case ani_code_rest_block:
      return encode_ani_code(data, block_size, pass);
    case emergency_code_block:
      return encode_emergency_code(data, 0, pass);
    case emergency_code_rest_block:
      return encode_emergency_code(data, block_size, pass);
    case code_length_block:
      return encode_code_lengths(data);
    case dtmf_block:
      return encode_dtmf(data, pass);
    default:
      return {};
  }
}

BlockFrame frame_block(uint16_t address, const RadioBlock& block) {
  BlockFrame frame{};
  using namespace frame_bytes;
  // The first address nibble holds bit 12 only: no address reaches 0x2000.
  frame[0] = static_cast<uint8_t>(first_address_tag | (address >> 12 & 0x01));
  frame[1] = static_cast<uint8_t>((first_address_tag + address_tag_step) | (address >> 8 & nibble_bits));
  frame[2] = static_cast<uint8_t>((first_address_tag + 2 * address_tag_step) | (address >> 4 & nibble_bits));
  frame[3] = static_cast<uint8_t>((first_address_tag + 3 * address_tag_step) | (address & nibble_bits));
  for (std::size_t i = 0; i < block_size; ++i) {
    frame[address_length + 2 * i] = static_cast<uint8_t>(high_nibble_tag | block[i] >> 4);
    frame[address_length + 2 * i + 1] = static_cast<uint8_t>(low_nibble_tag | (block[i] & nibble_bits));
  }
  return frame;
}

RadioImage encode_image(const ProgrammingData& data, double step_khz) {
  RadioImage image{};
  PassState pass;
  for (int k = 1; k <= block_count; ++k) put_frame(image, block_address(k), encode_block(data, step_khz, k, pass));
  return image;
}

RadioImage encode_image() { return encode_image(programming_data, reference_step); }

}  // namespace qm590
