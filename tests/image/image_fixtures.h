#pragma once
// Shared set-up of the image tests: program state reset the way the program
// resets it, channel sets written as short lists, the blocks of one pass, and
// images put together from blocks written by hand, and what a read gives
// back of programmed data.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "image/data_check.h"
#include "image/radio_image.h"
#include "model/defaults.h"
#include "model/entry_rules.h"
#include "model/programming_data.h"

namespace qm590::testing {

struct ChannelFrequencies {
  int channel;
  double rx;
  double tx;
};

inline void reset_program_state() {
  set_defaults();
  reference_step = 0.0;
}

inline ChannelTable channel_table(const std::vector<ChannelFrequencies>& list) {
  ChannelTable table;
  for (const auto& c : list) {
    table[c.channel].rx_frequency = c.rx;
    table[c.channel].tx_frequency = c.tx;
  }
  return table;
}

using Blocks = std::array<RadioBlock, block_count>;

inline RadioBlock& block_at(Blocks& blocks, uint16_t address) {
  return blocks[static_cast<std::size_t>(block_number(address) - 1)];
}
inline const RadioBlock& block_at(const Blocks& blocks, uint16_t address) {
  return blocks[static_cast<std::size_t>(block_number(address) - 1)];
}

// The blocks of one pass from a fresh pass state.
inline Blocks encode_pass() {
  Blocks blocks{};
  PassState pass;
  for (int k = 1; k <= block_count; ++k)
    blocks[static_cast<std::size_t>(k - 1)] = encode_block(programming_data, reference_step, k, pass);
  return blocks;
}

inline RadioImage frame_blocks(const Blocks& blocks) {
  RadioImage image{};
  for (int k = 1; k <= block_count; ++k) {
    const BlockFrame frame = frame_block(block_address(k), blocks[static_cast<std::size_t>(k - 1)]);
    std::copy(frame.begin(), frame.end(), image.begin() + (k - 1) * static_cast<std::ptrdiff_t>(frame_size));
  }
  return image;
}

// Blocks written by hand: every channel block carries the missing-frequency
// mark and every other block is zero, until the test sets it.
inline Blocks blank_blocks() {
  Blocks blocks{};
  for (int n = 1; n <= channel_total; ++n) {
    block_at(blocks, receive_block(n))[1] = 2;
    block_at(blocks, transmit_block(n))[1] = 2;
  }
  return blocks;
}

// A DTMF code as the image carries it, for codes without leading blanks:
// its length is that of the code up to its last character that is not a
// blank (at most 32), and each place in it reads back as the character
// sent, or as the digit 0 for the code 0 (a blank, "0" or any character
// that is no DTMF digit).
inline std::string code_as_read(const std::string& code) {
  const std::string kept = "0123456789ABCD*#";
  const std::size_t length = std::min<std::size_t>(trim_blanks(code).size(), 32);
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    const char c = i < code.size() ? code[i] : '0';
    out += kept.find(c) != std::string::npos ? c : '0';
  }
  return out;
}

// The priority marks a read gives: each mark on its highest channel, and
// the rest of its count on the lowest free channels below it, the mark whose
// highest channel is lower first.
inline void priority_marks_as_read(const ChannelTable& channels, ChannelTable& out) {
  struct Mark {
    int16_t mark;
    int highest = 0;
    int count = 0;
  };
  Mark marks[2] = {{2}, {3}};
  for (Mark& m : marks)
    for (int n = 1; n <= channel_total; ++n)
      if (channels[n].priority_mark == m.mark) {
        m.highest = n;
        ++m.count;
      }
  for (int n = 1; n <= channel_total; ++n) out[n].priority_mark = 1;
  if (marks[1].highest != 0 && (marks[0].highest == 0 || marks[1].highest < marks[0].highest))
    std::swap(marks[0], marks[1]);
  for (const Mark& m : marks) {
    if (m.highest == 0) continue;
    out[m.highest].priority_mark = m.mark;
    int left = m.count - 1;
    for (int n = 1; n < m.highest && left > 0; ++n)
      if (out[n].priority_mark == 1) {
        out[n].priority_mark = m.mark;
        --left;
      }
  }
}

// The fields of the transmit block, which a channel has only with a
// transmit frequency.
inline void keep_transmit_fields(const ChannelRecord& from, ChannelRecord& to) {
  to.tx_frequency = from.tx_frequency;
  to.tx_tone_type = from.tx_tone_type;
  to.tx_tone_index = from.tx_tone_type == tone_none ? 1 : from.tx_tone_index;
  to.tx_time_out_timer = from.tx_time_out_timer;
  to.tx_inhibit_timer = from.tx_inhibit_timer;
  to.lock_out = from.lock_out;
  to.tx_low_power = from.tx_low_power;
  to.ani_emergency = from.ani_emergency;
}

// The data a read gives back after programming `data`.
inline ProgrammingData read_back(const ProgrammingData& data) {
  const CommonData start;
  ProgrammingData x = data;
  CommonData& c = x.common;
  if (x.band != band_u) x.band = band_v;  // the image knows bands U and V only
  if (c.battery_save == off) {            // settings switched off come back at their start values
    c.battery_save_on_time = start.battery_save_on_time;
    c.battery_save_off_time = start.battery_save_off_time;
    c.battery_save_resume_time = start.battery_save_resume_time;
  }
  if (c.time_out_timer == off) {
    c.tx_time_out_time = start.tx_time_out_time;
    c.tx_inhibit_time = start.tx_inhibit_time;
  }
  if (c.extra_switch_2 != 2) c.extra_time_2 = 0.0;  // sent only when switched on
  const std::size_t ani_length = std::min<std::size_t>(trim_blanks(c.ani_code).size(), 32);
  if (c.dtmf_signalling == off) {
    c.dtmf_flag = start.dtmf_flag;
    c.first_delay = start.first_delay;
    c.tone_on = start.tone_on;
    c.tone_off = start.tone_off;
    c.ani_transmit_timing = start.ani_transmit_timing;
  }
  if (c.dtmf_signalling == off || c.ani_transmit_timing == ani_timing_off) {
    // Only the length is sent: a mark for each character.
    c.ani_code = ani_length ? std::string(ani_length, '_') : c.dtmf_signalling == off ? "   " : " ";
  } else {
    // No character at all and a blank differ in the code flag.
    c.ani_code = ani_length ? code_as_read(c.ani_code) : c.ani_code.empty() ? "" : " ";
  }
  // The emergency code goes with the emergency channel; an empty one is sent
  // with the length 0 and reads back as none.
  const int emergency = x.emergency_channel;
  const std::string emergency_code = emergency ? code_as_read(data.channels[emergency].emergency_code) : "";

  for (int n = 1; n <= channel_total; ++n) {
    const ChannelRecord& r = data.channels[n];
    ChannelRecord out;  // a channel without a frequency reads back empty
    if (is_programmed_frequency(r.rx_frequency)) {
      out = r;
      out.tag_text = fixed_text(r.tag_text.substr(0, 3), tag_text_length);  // three characters go
      out.emergency_code = ChannelRecord{}.emergency_code;
      if (!is_programmed_frequency(r.tx_frequency)) keep_transmit_fields(ChannelRecord{}, out);
    } else if (is_programmed_frequency(r.tx_frequency)) {
      keep_transmit_fields(r, out);  // a channel that only transmits
    } else if (n == emergency && !emergency_code.empty()) {
      out.ani_emergency = ani_emergency_emergency;
    }
    if (out.rx_tone_type == tone_none) out.rx_tone_index = 1;
    if (out.tx_tone_type == tone_none) out.tx_tone_index = 1;
    if (n == emergency) out.emergency_code = fixed_text(emergency_code, emergency_code_length);
    x.channels[n] = out;
  }
  priority_marks_as_read(data.channels, x.channels);
  return x;
}

class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_program_state(); }
  void TearDown() override { reset_program_state(); }
};

}  // namespace qm590::testing
