#pragma once
// Where each value lies in the radio image, and the bits of its flag bytes:
// the encoder writes and the decoder reads through these names, so that a
// byte of the layout is written down once. Block addresses first, then, block
// by block, offsets counted from the start of the 16-byte block (radio_image.h
// has the block map).

#include <cstddef>
#include <cstdint>

namespace qm590 {

// A block on the line: four address bytes, each a nibble of the address
// under its tag, then each data byte as its high nibble and its low nibble
// under their tags.
namespace frame_bytes {
inline constexpr std::size_t address_length = 4;
inline constexpr uint8_t first_address_tag = 0x60;  // 0x60, 0x70, 0x80, 0x90 for the four
inline constexpr uint8_t address_tag_step = 0x10;
inline constexpr uint8_t high_nibble_tag = 0x40;
inline constexpr uint8_t low_nibble_tag = 0x50;
inline constexpr uint8_t tag_bits = 0xF0;
inline constexpr uint8_t nibble_bits = 0x0F;
}  // namespace frame_bytes

// Addresses of the blocks that carry data.
inline constexpr uint16_t common_block = 0x0000;
inline constexpr uint16_t reverse_burst_block = 0x0010;
inline constexpr uint16_t emergency_count_block = 0x00A0;
inline constexpr uint16_t channel_count_block = 0x00B0;
inline constexpr uint16_t ani_code_block = 0x0280;             // characters 1-16
inline constexpr uint16_t ani_code_rest_block = 0x0290;        // characters 17-32
inline constexpr uint16_t emergency_code_block = 0x02A0;       // characters 1-16
inline constexpr uint16_t emergency_code_rest_block = 0x02B0;  // characters 17-32
inline constexpr uint16_t code_length_block = 0x0320;
inline constexpr uint16_t dtmf_block = 0x0330;
// Each channel has a receive block and, after it, a transmit block.
inline constexpr uint16_t first_channel_block = 0x0540;
inline constexpr uint16_t channel_block_stride = 0x20;
inline constexpr uint16_t transmit_block_offset = 0x10;
inline constexpr uint16_t channel_block_end = 0x06E0;
static_assert(first_channel_block + channel_block_stride * 13 == channel_block_end);
constexpr uint16_t receive_block(int channel) {
  return static_cast<uint16_t>(first_channel_block + channel_block_stride * (channel - 1));
}
constexpr uint16_t transmit_block(int channel) {
  return static_cast<uint16_t>(receive_block(channel) + transmit_block_offset);
}

// Block 0x0000: the common settings.
namespace common_bytes {
inline constexpr std::size_t switches = 0;  // 0x70 and the two switch bits
inline constexpr uint8_t switches_base = 0x70;
inline constexpr uint8_t switch_3_is_2 = 0x02;
inline constexpr uint8_t switch_2_is_1 = 0x01;
inline constexpr std::size_t reference_field = 1;        // +1, +2, high byte first
inline constexpr uint16_t fine_step_field = 0x2701;      // 2.5 kHz mode, each channel its own divider
inline constexpr uint16_t fine_step_bit = 0x0001;        // set only in 2.5 kHz mode
inline constexpr std::size_t battery_save_off_time = 3;  // 8.192 ms units; 0: battery save OFF
inline constexpr std::size_t battery_save_on_time = 4;   // 8.192 ms units
inline constexpr std::size_t battery_save_resume = 5;    // 2 s units
inline constexpr std::size_t time_out_time = 6;          // 2 s units; 0: the timer is OFF
inline constexpr std::size_t inhibit_time = 7;           // 2 s units
inline constexpr std::size_t extra_time_1 = 8;           // 0.1 s units
inline constexpr std::size_t fixed = 9;                  // always fixed_value
inline constexpr uint8_t fixed_value = 6;
inline constexpr std::size_t extra_time_2 = 11;  // 0.1 s units
inline constexpr std::size_t band = 14;
inline constexpr uint8_t band_v_code = 0x90;
inline constexpr uint8_t band_u_code = 0x91;
inline constexpr std::size_t end_mark = 15;  // always end_mark_value
inline constexpr uint8_t end_mark_value = 0xAA;
}  // namespace common_bytes

// Block 0x0010: the CTCSS reverse burst and two fixed bytes.
namespace reverse_burst_bytes {
inline constexpr std::size_t reverse_burst = 0;
inline constexpr uint8_t burst_on = 3;
inline constexpr uint8_t burst_off = 2;
inline constexpr std::size_t fixed_1 = 1;
inline constexpr uint8_t fixed_1_value = 0x3C;
inline constexpr std::size_t fixed_2 = 2;
inline constexpr uint8_t fixed_2_value = 0x01;
}  // namespace reverse_burst_bytes

// Block 0x00A0: the emergency channel and how many channels carry each
// priority mark.
namespace emergency_count_bytes {
inline constexpr std::size_t fixed_0 = 0;  // always 1
inline constexpr std::size_t fixed_1 = 1;  // always 1
inline constexpr uint8_t fixed_value = 1;
inline constexpr std::size_t first_priority_count = 2;   // channels with priority mark 2
inline constexpr std::size_t second_priority_count = 4;  // channels with priority mark 3
inline constexpr std::size_t has_emergency = 6;          // 1 when there is an emergency channel
inline constexpr std::size_t emergency_channel = 7;      // 0 for none
}  // namespace emergency_count_bytes

// Block 0x00B0: the channel count, the emergency channel and the highest
// channel of each priority mark.
namespace channel_count_bytes {
inline constexpr std::size_t channel_count = 0;
inline constexpr std::size_t emergency_channel = 1;  // 13 for none
inline constexpr uint8_t no_emergency_channel = 13;
inline constexpr std::size_t first_priority = 2;   // 0 for none
inline constexpr std::size_t second_priority = 4;  // 0 for none
inline constexpr std::size_t priorities = 6;       // which of the two are named
inline constexpr uint8_t first_priority_named = 0x01;
inline constexpr uint8_t second_priority_named = 0x04;
}  // namespace channel_count_bytes

// The four bytes of one frequency in a channel block: its reference divider
// field, high byte first, whose bit 0 carries bit 16 of the divider word,
// then the word's high and low bytes.
namespace frequency_bytes {
inline constexpr std::size_t field_high = 0;
inline constexpr std::size_t field_low = 1;
inline constexpr uint8_t word_bit16 = 0x01;  // in field_low
inline constexpr std::size_t word_high = 2;
inline constexpr std::size_t word_low = 3;
// A frequency that is not programmed: field 0x0002 and word 0.
inline constexpr uint8_t missing_mark = 0x02;  // in field_low
}  // namespace frequency_bytes

// The tone of a receive or transmit block: a CTCSS index, or a DCS word.
namespace tone_bytes {
inline constexpr std::size_t ctcss = 4;
inline constexpr std::size_t dcs_high = 14;
inline constexpr std::size_t dcs_low = 15;
inline constexpr uint8_t dcs_invert = 0x80;     // in dcs_high
inline constexpr uint8_t dcs_word_high = 0x0F;  // bits 8-11 of the DCS word, in dcs_high
}  // namespace tone_bytes

// The receive block of a channel.
namespace receive_bytes {
inline constexpr std::size_t frequency = 0;  // frequency_bytes from here
inline constexpr std::size_t segment = 5;    // the front-end segment
inline constexpr std::size_t running_number = 6;
inline constexpr std::size_t tag_text = 10;  // characters 1-3 of tag_text, 0 for a blank
inline constexpr std::size_t tag_text_length = 3;
}  // namespace receive_bytes

// The transmit block of a channel.
namespace transmit_bytes {
inline constexpr std::size_t frequency = 0;          // frequency_bytes from here
inline constexpr std::size_t receive_frequency = 5;  // the same, through the transmit synthesizer
inline constexpr std::size_t flags = 9;
inline constexpr uint8_t simplex = 0x01;
inline constexpr uint8_t time_out = 0x02;
inline constexpr uint8_t inhibit = 0x04;
inline constexpr uint8_t busy_lock_out = 0x08;
inline constexpr uint8_t tone_busy_lock_out = 0x10;
inline constexpr uint8_t low_power = 0x40;
inline constexpr std::size_t signalling = 10;
inline constexpr uint8_t dcs = 0x01;  // the transmit tone is a DCS code
inline constexpr uint8_t emergency = 0x04;
inline constexpr uint8_t ani = 0x08;
}  // namespace transmit_bytes

// Block 0x0320: the lengths of the two codes.
namespace length_bytes {
inline constexpr std::size_t ani_code = 10;
inline constexpr std::size_t emergency_code = 11;
}  // namespace length_bytes

// Block 0x0330: the DTMF settings.
namespace dtmf_bytes {
inline constexpr std::size_t flag = 0;
inline constexpr std::size_t first_delay = 1;  // 10 ms units
inline constexpr std::size_t speed = 2;        // the speed code, 1..10
inline constexpr std::size_t fixed = 3;        // always fixed_value
inline constexpr uint8_t fixed_value = 2;
inline constexpr std::size_t ani_timing = 4;  // ANI transmit timing - 1
inline constexpr std::size_t code_flags = 9;
inline constexpr uint8_t ani_code_kept = 0x04;        // the ANI code blocks hold a code
inline constexpr uint8_t emergency_code_kept = 0x08;  // the emergency code blocks hold one
}  // namespace dtmf_bytes

}  // namespace qm590
