#include "wriread/image_decode.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "model/defaults.h"
#include "model/number_text.h"
#include "model/programming_data.h"
#include "wriread/data_check.h"

namespace qm590 {
namespace {

// Block k from its frame: the low nibbles of the 32 data bytes after the
// four address bytes.
RadioBlock unpack_block(const RadioImage& image, uint16_t address) {
  const std::size_t at = static_cast<std::size_t>(block_number(address) - 1) * frame_size + 4;
  RadioBlock block{};
  for (std::size_t i = 0; i < block_size; ++i)
    block[i] = static_cast<uint8_t>((image[at + 2 * i] & 0x0F) << 4 | (image[at + 2 * i + 1] & 0x0F));
  return block;
}

bool is_missing_frequency(const RadioBlock& b) { return b[0] == 0 && b[1] == 2 && b[2] == 0 && b[3] == 0; }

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
  if (field & 1) return 2.5;
  const int dividers = field / 4;
  if (dividers == 0) return 0.0;  // no step can be known
  const double step = 12600.0 / dividers;
  if (step > 4.5 && step < 5.5) return 5.0;
  if (step > 6.0 && step < 6.5) return 6.25;
  if (step > 12.0 && step < 13.0) return 12.5;
  if (step > 24.5 && step < 25.5) return 25.0;
  return step;
}

void decode_common(const RadioBlock& b) {
  CommonData& c = programming_data.common;
  const CommonData start;  // the values of a fresh start
  c.extra_switch_3 = (b[0] & 0x02) ? 2 : 1;  // +0: the two switches
  c.extra_switch_2 = (b[0] & 0x01) ? 1 : 2;
  reference_step = decoded_reference_step(static_cast<uint16_t>(b[1] << 8 | b[2]));  // +1, +2
  if (b[3] == 0) {  // +3..+5: battery save
    c.battery_save = off;
    c.battery_save_on_time = start.battery_save_on_time;
    c.battery_save_off_time = start.battery_save_off_time;
    c.battery_save_resume_time = start.battery_save_resume_time;
  } else {
    c.battery_save = on;
    c.battery_save_off_time = battery_save_ms(b[3]);
    c.battery_save_on_time = battery_save_ms(b[4]);
    c.battery_save_resume_time = static_cast<int16_t>(b[5] * 2);
  }
  if (b[6] == 0) {  // +6, +7: time-out timer
    c.time_out_timer = off;
    c.tx_time_out_time = start.tx_time_out_time;
    c.tx_inhibit_time = start.tx_inhibit_time;
  } else {
    c.time_out_timer = on;
    c.tx_time_out_time = b[6] * 2 / 60.0;
    c.tx_inhibit_time = static_cast<int16_t>(b[7] * 2);
  }
  c.extra_time_1 = b[8] / 10.0;   // +8
  c.extra_time_2 = b[11] / 10.0;  // +11
  if (b[14] == 0x90) programming_data.band = band_v;  // +14: any other value keeps the band
  if (b[14] == 0x91) programming_data.band = band_u;
}

// +0: the channel count Program writes, 13; a count the editors cannot use
// keeps the one that follows from the emergency channel.
void decode_channel_count(const RadioBlock& b) {
  if (b[0] == 12 || b[0] == 13) channel_count = b[0];
  if (const int16_t first = channel_number(b[2])) programming_data.channels[first].priority_mark = 2;
  if (const int16_t second = channel_number(b[4])) programming_data.channels[second].priority_mark = 3;
}

std::string code_text(const RadioBlock& first, const RadioBlock& second) {
  std::string text;
  for (uint8_t code : first) text += dtmf_char(code);
  for (uint8_t code : second) text += dtmf_char(code);
  return text;
}

void decode_dtmf(const RadioBlock& b) {
  CommonData& c = programming_data.common;
  const CommonData start;  // the values of a fresh start
  if (b[1] == 0) {  // DTMF signalling OFF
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
  c.dtmf_flag = static_cast<int16_t>(b[0] + 1);       // +0
  c.first_delay = static_cast<int16_t>(b[1] * 10);    // +1
  // +4: a timing the radio does not have reads as ANI OFF.
  c.ani_transmit_timing = b[4] <= 3 ? static_cast<int16_t>(b[4] + 1) : ani_timing_off;
  const uint8_t speed = b[2];  // +2: the speed code, 1..10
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
  if (b[4] == 0 && b[14] == 0 && b[15] == 0) return;
  if (b[4] != 0) {
    if (b[4] > ctcss_tone_count) return;
    type = tone_ctcss;
    index = b[4];
    return;
  }
  const int dcs = dcs_index(static_cast<uint16_t>((b[14] & 0x0F) << 8 | b[15]));
  if (dcs == 0) return;
  type = (b[14] & 0x80) ? tone_dcs_invert : tone_dcs_noninvert;
  index = static_cast<int16_t>(dcs);
}

int32_t divider_of(const RadioBlock& b) { return (b[0] << 8 | b[1]) / 4; }

void decode_channel(const RadioBlock& rb, const RadioBlock& tb, ChannelRecord& r) {
  if (is_missing_frequency(rb)) return;  // the channel stays empty
  const bool fine = is_fine_step(reference_step);
  r.rx_frequency = frequency_from_word(rb[1] & 1, rb[2], rb[3], Conversion::receive, fine ? divider_of(rb) : 0);
  decode_tone(rb, r.rx_tone_type, r.rx_tone_index);
  for (std::size_t i = 0; i < 3; ++i) r.tag_text[i] = rb[10 + i] == 0 ? ' ' : static_cast<char>(rb[10 + i]);

  r.tx_frequency = is_missing_frequency(tb) ? 0.0
                   : frequency_from_word(tb[1] & 1, tb[2], tb[3], Conversion::transmit,
                                         fine ? divider_of(tb) : 0);
  decode_tone(tb, r.tx_tone_type, r.tx_tone_index);
  const uint8_t flags = tb[9];
  r.tx_time_out_timer = (flags & 0x02) ? on : off;
  r.tx_inhibit_timer = (flags & 0x04) ? on : off;
  r.lock_out = (flags & 0x10) ? tone_busy_lock_out : (flags & 0x08) ? busy_lock_out : lock_out_off;
  r.tx_low_power = (flags & 0x40) ? on : off;
  const uint8_t signalling = tb[10];
  r.ani_emergency = (signalling & 0x04)   ? ani_emergency_emergency
                    : (signalling & 0x08) ? ani_emergency_ani
                                          : ani_emergency_off;
}

}  // namespace

void decode_image(const RadioImage& image) {
  erase_channels(clear_all_silently);
  decode_common(unpack_block(image, common_block));
  programming_data.common.ctcss_reverse_burst =
      unpack_block(image, reverse_burst_block)[0] == 2 ? off : on;

  // +7: the emergency channel; a number that names no channel is not taken.
  programming_data.emergency_channel = channel_number(unpack_block(image, emergency_count_block)[7]);
  update_channel_count();
  decode_channel_count(unpack_block(image, channel_count_block));

  programming_data.common.ani_code =
      code_text(unpack_block(image, ani_code_block), unpack_block(image, ani_code_block + 0x10));
  const std::string emergency_code =
      code_text(unpack_block(image, emergency_code_block), unpack_block(image, emergency_code_block + 0x10));
  if (!emergency_code.empty()) {
    int16_t& emergency = programming_data.emergency_channel;
    if (emergency == 0) emergency = channel_a;
    ChannelRecord& record = programming_data.channels[emergency];
    record.emergency_code = fixed_text(emergency_code, emergency_code_length);
    record.ani_emergency = ani_emergency_emergency;
  }
  decode_dtmf(unpack_block(image, dtmf_block));

  for (int n = 1; n <= channel_total; ++n)
    decode_channel(unpack_block(image, receive_block(n)), unpack_block(image, transmit_block(n)),
                   programming_data.channels[n]);
  current_channel = 1;
}

double frequency_from_word(uint8_t bit16, uint8_t high, uint8_t low, Conversion conversion,
                           int32_t channel_divider) {
  int64_t m = int64_t{bit16 & 1} << 16 | int64_t{high} << 8 | low;
  const bool band_is_u = programming_data.band == band_u;
  if (!band_is_u) m = ((m / 2) & 0xFFC0) | (m & 0x3F);  // undo the band V packing
  // The receive synthesizer runs 44.95 MHz below the frequency in band U, above it otherwise.
  const int64_t offset_sign = conversion == Conversion::transmit ? 0 : band_is_u ? 1 : -1;

  double mhz = 0.0;
  if (is_fine_step(reference_step)) {
    // Step 12.6 MHz / R: f = (M 12.6 MHz +- 44.95 MHz R) / R, worked in whole Hz times R.
    if (channel_divider < 1) return 0.0;
    const int64_t hz_times_r =
        m * reference_oscillator_hz + offset_sign * intermediate_frequency_hz * channel_divider;
    mhz = static_cast<double>(hz_times_r) / (static_cast<double>(channel_divider) * 1e6);
  } else {
    const double step = reference_step;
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
  auto raise = [&](std::size_t places) {  // the first `places` digits, plus 1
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
  static constexpr char characters[] = " 123456789ABCD*#";
  if (code > 15) return "";
  return std::string(1, characters[code]);
}

}  // namespace qm590
