#pragma once
// The programming data of one QM590 radio: thirteen channels and the
// radio-wide settings. Option values are small integers counted from 1
// (two-state settings: 1 OFF/NO, 2 ON/YES); frequencies are MHz, 0 for none.

#include <array>
#include <cstdint>
#include <string>

namespace qm590 {

inline constexpr int channel_total = 13;
// Channel 13 is shown as "CHANNEL A": the copy of an emergency channel 1..12.
inline constexpr int channel_a = 13;
inline constexpr std::size_t emergency_code_length = 33;
inline constexpr std::size_t tag_text_length = 4;

// ToneType
inline constexpr int16_t tone_none = 1;
inline constexpr int16_t tone_ctcss = 2;
inline constexpr int16_t tone_dcs_invert = 3;
inline constexpr int16_t tone_dcs_noninvert = 4;
// OnOff (also NO/YES)
inline constexpr int16_t off = 1;
inline constexpr int16_t on = 2;
// LockOut
inline constexpr int16_t lock_out_off = 1;
inline constexpr int16_t busy_lock_out = 2;
inline constexpr int16_t tone_busy_lock_out = 3;
// AniEmergency
inline constexpr int16_t ani_emergency_off = 1;
inline constexpr int16_t ani_emergency_ani = 2;
inline constexpr int16_t ani_emergency_emergency = 3;
// AniTiming
inline constexpr int16_t ani_timing_off = 1;
inline constexpr int16_t ani_timing_ptt_on = 2;
inline constexpr int16_t ani_timing_ptt_off = 3;
inline constexpr int16_t ani_timing_ptt_on_off = 4;
// Band
inline constexpr int16_t band_unset = 0;
inline constexpr int16_t band_u = 1;
inline constexpr int16_t band_v = 2;

// Fields in the order of the data file.
struct ChannelRecord {
  double rx_frequency = 0.0;
  double tx_frequency = 0.0;
  int16_t rx_tone_type = tone_none;
  int16_t tx_tone_type = tone_none;
  int16_t rx_tone_index = 1;
  int16_t tx_tone_index = 1;
  int16_t tx_time_out_timer = off;
  int16_t tx_inhibit_timer = off;
  int16_t lock_out = lock_out_off;
  int16_t tx_low_power = off;
  int16_t ani_emergency = ani_emergency_off;
  std::string emergency_code = std::string(emergency_code_length, ' ');  // always 33 characters
  int16_t priority_mark = 1;
  std::string tag_text = std::string(tag_text_length, ' ');  // always 4 characters
  bool operator==(const ChannelRecord&) const = default;
};

// The 13 channels, numbered 1 to 13.
class ChannelTable {
 public:
  ChannelRecord& operator[](int channel) { return records_[index(channel)]; }
  const ChannelRecord& operator[](int channel) const { return records_[index(channel)]; }
  bool operator==(const ChannelTable&) const = default;

 private:
  static std::size_t index(int channel);
  std::array<ChannelRecord, channel_total> records_{};
};

struct CommonData {
  int16_t battery_save = off;
  int16_t battery_save_on_time = 800;    // ms
  int16_t battery_save_off_time = 200;   // ms
  int16_t battery_save_resume_time = 6;  // s
  int16_t time_out_timer = off;
  double tx_time_out_time = 0.5;  // minutes
  int16_t tx_inhibit_time = 6;    // s
  double extra_time_1 = 2.4;      // s
  int16_t extra_switch_2 = 1;
  double extra_time_2 = 10.0;  // s
  int16_t extra_switch_3 = 1;
  int16_t ctcss_reverse_burst = off;
  int16_t dtmf_signalling = on;
  int16_t dtmf_flag = 1;
  int16_t first_delay = 500;  // ms
  int16_t tone_on = 160;      // ms
  int16_t tone_off = 80;      // ms
  int16_t ani_transmit_timing = ani_timing_off;
  std::string ani_code = " ";  // a single blank when there is none
  bool operator==(const CommonData&) const = default;
};

struct ProgrammingData {
  ChannelTable channels;
  CommonData common;
  int16_t band = band_unset;
  int16_t emergency_channel = 0;  // 0 none, else 1..13
  bool operator==(const ProgrammingData&) const = default;
};

// The one data set of the run, and the two values the Parts share beside it.
extern ProgrammingData programming_data;
extern int16_t current_channel;  // 1..13
extern int16_t channel_count;    // 12 while the emergency channel is 1..12, else 13

inline constexpr int ctcss_tone_count = 50;
inline constexpr int dcs_code_count = 104;
// CTCSS tones in tenths of a hertz (670 is 67.0 Hz), index 1 first.
extern const std::array<int16_t, ctcss_tone_count> ctcss_tones;
// DCS codes as the editor shows them: octal digits written as a decimal number.
extern const std::array<int16_t, dcs_code_count> dcs_codes;

// The tone of a table index 1..50, in Hz, and the DCS code of an index 1..104.
double ctcss_tone_hz(int index);
int dcs_code(int index);
// The tone of an index as the dialogs and the sheet write it ("67.0"), and the
// DCS code of an index ("23"); empty for an index outside its table.
std::string ctcss_tone_text(int index);
std::string dcs_code_text(int index);

bool is_empty_channel(const ChannelRecord& record);
// A channel as the screens name it: "CHANNEL 3", "CHANNEL A".
std::string channel_title(int channel);
// The same in a line of text: "channel 3", "channel A".
std::string channel_name(int channel);
// A frequency in MHz as whole hertz, rounded to the nearest hertz. Magnitudes
// beyond any synthesizer (above 2^40 Hz, about 1.1 THz) give 2^40 with the
// sign kept, which lies on no step; NaN gives 0.
int64_t frequency_hz(double mhz);
// 50 for CTCSS, 104 for either DCS type, 0 for NO TONE (and anything else).
int tone_index_range(int16_t tone_type);
// 12 while emergency_channel is 1..12, else 13.
int16_t channel_count_for(int16_t emergency_channel);
// Sets channel_count from programming_data.emergency_channel.
void update_channel_count();

// The channel editor's save step for the emergency designation. flag is the
// editor's "Emergency Channel" value (1 NO, 2 YES); record is the working copy
// of `channel`. NO drops EMERGENCY and the code from the record and, when the
// channel was the emergency channel, leaves the radio without one. YES takes
// EMERGENCY away from the previous emergency channel and makes `channel` it.
void apply_emergency_channel(ProgrammingData& data, ChannelRecord& record, int channel, int16_t flag);
// The same on programming_data.
void apply_emergency_channel(ChannelRecord& record, int channel, int16_t flag);
// After the emergency channel 1..12 is stored: channel A becomes its copy,
// without EMERGENCY and its code.
void refresh_channel_a(ProgrammingData& data);
// The same on programming_data.
void refresh_channel_a();

// Stores the record in the data as the channel editor stores the working
// copy of `channel`: the emergency designation by the flag (1 NO, 2 YES) and
// the copy on channel A.
void store_channel_record(ProgrammingData& data, ChannelRecord record, int channel, int16_t flag);
// The same on programming_data, and channel_count after it.
void store_channel_record(ChannelRecord record, int channel, int16_t flag);

// A text cut or blank-padded to a fixed length.
std::string fixed_text(const std::string& text, std::size_t length);

}  // namespace qm590
