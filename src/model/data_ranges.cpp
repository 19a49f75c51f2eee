/*
 * Checks a whole set of programming data against the bands, tables and ranges and reports the
 * first value that does not fit. data_refusal passes one Refusals object through the band, the
 * channels, the common data and the emergency channel. The small check functions hand it a value's
 * place and message, and it keeps the first refusal alone. The order of the calls therefore
 * decides which of several bad values the user hears about.
 */
#include "model/data_ranges.h"

#include <cmath>
#include <cstdio>

#include "model/channel_field.h"
#include "model/entry_rules.h"
#include "model/number_text.h"

namespace qm590 {

namespace {

struct BandRange {
  double low, high;
};
constexpr BandRange band_u_range{402.0, 512.0};
constexpr BandRange band_v_range{138.0, 175.0};

// Works on the number of steps, not on the value, so the tolerance is a millionth of a step
// whatever the step is. It is needed because tenths are not exact in binary: 0.3 / 0.1 gives
// 2.9999999999999996, which must count as 3. isfinite turns away NaN, infinity and the result of a
// zero step.
bool on_grid(double value, double step) {
  const double steps = value / step;
  return std::isfinite(steps) && std::fabs(steps - std::round(steps)) < 1e-6;
}

std::string mhz_text(double mhz) {
  char text[48];
  std::snprintf(text, sizeof text, "%.4f", mhz);
  return text;
}

std::string value_text(double value) { return trim_blanks(number_text(value)); }

std::string range_text(const ValueRange& r, const char* unit) {
  return value_text(r.minimum) + "-" + value_text(r.maximum) + " " + unit + " in steps of " + value_text(r.step);
}

// Makes one line of an alert's lines: each "|" becomes a blank, and the blank left by a closing
// "|" is trimmed off.
std::string flat(const std::string& message) {
  std::string line;
  for (char c : message) line += c == '|' ? ' ' : c;
  return trim_blanks(line);
}

// The refusals in order; the first found is the one said.
class Refusals {
 public:
  bool found() const { return refusal_.refused(); }
  DataRefusal result() const { return refusal_; }

  void refuse(int16_t channel, int field, const std::string& where, const std::string& message) {
    // check_common goes on calling after a refusal without testing found(), so the first one is
    // protected here.
    if (found()) return;
    refusal_.channel = channel;
    refusal_.field = field;
    refusal_.message = message;
    // The ": " keeps the reason from being empty, and a reason that is not empty is what makes
    // found() true from now on.
    refusal_.reason = where + ": " + flat(message);
  }

  // A value that must be one of first..last.
  void choice(int16_t channel, int field, const std::string& where, const char* label, int value, int first,
              int last) {
    if (value >= first && value <= last) return;
    refuse(channel, field, where + " " + label + " " + std::to_string(value),
           std::string(label) + " must be " + std::to_string(first) + " to " + std::to_string(last));
  }

  // Reports under channel 0 and field 0, so it suits the common data only.
  void time(const std::string& where, const char* label, double value, const ValueRange& range, const char* unit) {
    if (in_value_range(value, range)) return;
    refuse(0, 0, where + " " + label + " " + value_text(value) + " " + unit,
           std::string(label) + " must be " + range_text(range, unit));
  }

 private:
  DataRefusal refusal_;
};

std::string channel_where(int channel) { return channel_name(channel); }

// data_refusal has already refused a wrong band if any frequency is set, so the band is U or V
// whenever a range is really compared here.
void check_frequency_value(Refusals& r, int channel, ChannelField field, double mhz, int16_t band) {
  if (mhz == 0.0 || frequency_in_band(mhz, band)) return;  // 0: none
  const char* label = field == ChannelField::rx_frequency ? " RX frequency " : " TX frequency ";
  r.refuse(static_cast<int16_t>(channel), field_number(field),
           channel_where(channel) + label + mhz_text(mhz) + " MHz", out_of_band_refusal(field, band).text);
}

void check_tone(Refusals& r, int channel, bool rx, int16_t type, int16_t index) {
  const std::string where = channel_where(channel);
  const auto c = static_cast<int16_t>(channel);
  r.choice(c, field_number(rx ? ChannelField::rx_tone_type : ChannelField::tx_tone_type), where,
           rx ? "RX Tone Type" : "TX Tone Type", type, tone_none, tone_dcs_noninvert);
  // The index has a meaning only under a valid type, which gives its upper limit through
  // tone_index_range, so a refused type must end the check here. With tone_none the index is not
  // looked at, whatever it holds.
  if (r.found() || type == tone_none) return;
  r.choice(c, field_number(rx ? ChannelField::rx_tone : ChannelField::tx_tone), where,
           type == tone_ctcss ? (rx ? "RX CTCSS tone" : "TX CTCSS tone") : (rx ? "RX DCS code" : "TX DCS code"),
           index, 1, tone_index_range(type));
}

// The search runs over the code as stored, while the reason quotes it without its outer blanks.
void check_code(Refusals& r, int16_t channel, int field, const std::string& where, const std::string& code,
                const char* message) {
  if (find_bad_code_character(code) == 0) return;
  r.refuse(channel, field, where + " \"" + trim_blanks(code) + "\"", message);
}

void check_channel(Refusals& r, const ChannelRecord& record, int channel, int16_t band) {
  const auto c = static_cast<int16_t>(channel);
  const std::string where = channel_where(channel);
  check_frequency_value(r, channel, ChannelField::rx_frequency, record.rx_frequency, band);
  check_tone(r, channel, true, record.rx_tone_type, record.rx_tone_index);
  check_frequency_value(r, channel, ChannelField::tx_frequency, record.tx_frequency, band);
  check_tone(r, channel, false, record.tx_tone_type, record.tx_tone_index);
  r.choice(c, field_number(ChannelField::time_out), where, "TX Time-out Timer", record.tx_time_out_timer, off, on);
  r.choice(c, field_number(ChannelField::inhibit), where, "TX Inhibit Timer", record.tx_inhibit_timer, off, on);
  r.choice(c, field_number(ChannelField::lock_out), where, "LockOut", record.lock_out, lock_out_off,
           tone_busy_lock_out);
  r.choice(c, field_number(ChannelField::low_power), where, "TX Low Power", record.tx_low_power, off, on);
  r.choice(c, field_number(ChannelField::ani_emergency), where, "ANI/Emergency", record.ani_emergency,
           ani_emergency_off, ani_emergency_emergency);
  // The emergency code is looked at only when ani_emergency selects it; under another setting, a
  // leftover code with bad characters does not stop the data.
  if (record.ani_emergency == ani_emergency_emergency) {
    // Called for its message. This overload goes through the global programming_data, but the rule
    // for the emergency code reads nothing except the text, so neither the zeros nor the global
    // data affect the result. check_code then searches again to add the place and the quoted code.
    const FieldRefusal bad_code = channel_field_refusal(field_number(ChannelField::emergency_code), 0, 0, 0, 0, 0,
                                                        0, record.emergency_code);
    if (bad_code.refused())
      check_code(r, c, field_number(ChannelField::emergency_code), where + " Emergency Code",
                 record.emergency_code, bad_code.text);
  }
  // The mark has no ChannelField number, so this refusal carries a channel together with field 0;
  // field 0 alone does not mean the common data.
  r.choice(c, 0, where, "priority mark", record.priority_mark, 1, 3);
}

void check_common(Refusals& r, const CommonData& d) {
  const std::string where = "Common Data";
  r.choice(0, 0, where, "Battery Save Timer", d.battery_save, off, on);
  r.time(where, "Battery Save ON Time", d.battery_save_on_time, battery_save_on_range, "msec.");
  r.time(where, "Battery Save OFF Time", d.battery_save_off_time, battery_save_off_range, "msec.");
  r.time(where, "Battery Save RESUME Time", d.battery_save_resume_time, battery_save_resume_range, "sec.");
  r.choice(0, 0, where, "Time-out Timer", d.time_out_timer, off, on);
  // Written out because ValueRange holds whole numbers and this range runs in halves. The grid can
  // start at 0 since the minimum is itself one step: 1.5 / 0.5 = 3 passes, 1.7 / 0.5 = 3.4 is
  // refused.
  if (!(d.tx_time_out_time >= time_out_minimum && d.tx_time_out_time <= time_out_maximum &&
        on_grid(d.tx_time_out_time, time_out_step)))
    r.refuse(0, 0, where + " TX Time-out Time " + value_text(d.tx_time_out_time) + " min.",
             "TX Time-out Time must be " + value_text(time_out_minimum) + "-" + value_text(time_out_maximum) +
                 " min. in steps of " + value_text(time_out_step));
  r.time(where, "TX Inhibit Time", d.tx_inhibit_time, tx_inhibit_range, "sec.");
  // At 0.1 a step the limit of 25.5 is 255 steps, the most one byte can hold. The negated test
  // also refuses NaN, for which both comparisons are false.
  for (const double extra : {d.extra_time_1, d.extra_time_2})
    if (!(extra >= 0.0 && extra <= extra_time_maximum && on_grid(extra, 0.1)))
      r.refuse(0, 0, where + " extra time " + value_text(extra) + " sec.",
               "An extra time must be 0-" + value_text(extra_time_maximum) + " sec. in steps of .1");
  r.choice(0, 0, where, "extra switch 2", d.extra_switch_2, 1, 2);
  r.choice(0, 0, where, "extra switch 3", d.extra_switch_3, 1, 2);
  r.choice(0, 0, where, "CTCSS Reverse Burst", d.ctcss_reverse_burst, off, on);
  r.choice(0, 0, where, "DTMF signalling", d.dtmf_signalling, off, on);
  r.choice(0, 0, where, "DTMF flag", d.dtmf_flag, 1, 2);
  r.time(where, "First Delay", d.first_delay, first_delay_range, "msec.");
  // Checked as a pair, since a tone-off time is right or wrong only beside its tone-on time.
  if (!is_dtmf_speed(d.tone_on, d.tone_off))
    r.refuse(0, 0,
             where + " Tone On " + value_text(d.tone_on) + " msec., Tone Off " + value_text(d.tone_off) + " msec.",
             "Tone On and Tone Off must be a DTMF speed of the radio");
  r.choice(0, 0, where, "ANI Transmit Timing", d.ani_transmit_timing, ani_timing_off, ani_timing_ptt_on_off);
  // The ANI code goes to the radio only while it is sent.
  if (d.dtmf_signalling == on && d.ani_transmit_timing != ani_timing_off)
    check_code(r, 0, 0, where + " ANI code", d.ani_code, bad_ani_code_message);
}

}  // namespace

// Counts the steps from the minimum, not from zero. With battery_save_off_range, 250 passes (50 /
// 50 = 1) and 225 is refused (25 / 50 = 0.5). NaN fails the first comparison.
bool in_value_range(double value, const ValueRange& range) {
  return value >= range.minimum && value <= range.maximum && on_grid(value - range.minimum, range.step);
}

bool is_dtmf_speed(int16_t tone_on, int16_t tone_off) {
  // The tone_on values in the table all differ, so the first match settles the answer: 160 goes
  // with 80 or with 160, and 160 with 40 is false.
  for (const DtmfSpeed& speed : dtmf_speeds)
    if (tone_on == speed.tone_on) return tone_off == speed.tone_off || tone_off == tone_on;
  return false;
}

bool frequency_in_band(double mhz, int16_t band) {
  if (band != band_u && band != band_v) return false;
  // Only U and V get this far, so "not U" can only mean V. Both edges belong to the band: 402 and
  // 512 pass for U.
  const BandRange range = band == band_u ? band_u_range : band_v_range;
  return mhz >= range.low && mhz <= range.high;
}

DataRefusal data_refusal(const ProgrammingData& data) {
  Refusals r;
  // A band that is neither is refused at the first frequency, where the
  // editor shows it.
  for (int c = 1; c <= channel_total && data.band != band_u && data.band != band_v; ++c) {
    const ChannelRecord& record = data.channels[c];
    // Without a frequency the band does not matter, so data with every frequency at zero gets past
    // this loop whatever its band is.
    if (record.rx_frequency == 0.0 && record.tx_frequency == 0.0) continue;
    // Points at the frequency that is set, RX first: a channel with RX 0 and TX 450 is reported
    // under tx_frequency.
    const ChannelField field = record.rx_frequency != 0.0 ? ChannelField::rx_frequency
                                                          : ChannelField::tx_frequency;
    r.refuse(static_cast<int16_t>(c), field_number(field), "band " + std::to_string(data.band),
             "The band must be U or V");
    break;
  }
  // Channels count from 1, so element 0 of the array is not checked. After a band refusal the
  // found() test skips the loop altogether.
  for (int c = 1; c <= channel_total && !r.found(); ++c) check_channel(r, data.channels[c], c, data.band);
  if (!r.found()) check_common(r, data.common);
  // 0 is accepted besides the channel numbers. The 13 in the message is plain text and has to
  // follow channel_total.
  if (!r.found() && (data.emergency_channel < 0 || data.emergency_channel > channel_total))
    r.refuse(0, 0, "emergency channel " + std::to_string(data.emergency_channel),
             "The emergency channel must be 0 to 13");
  return r.result();
}

}  // namespace qm590
