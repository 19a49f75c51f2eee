#pragma once
// Where each value lies in the blocks of the radio image, and the bits of its
// flag bytes: the encoder writes and the decoder reads through these names,
// so that a byte of the layout is written down once. Offsets count from the
// start of the 16-byte block (radio_image.h has the block map).

#include <cstddef>
#include <cstdint>

namespace qm590 {

// Block 0x0000: the common settings.
namespace common_bytes {
inline constexpr std::size_t switches = 0;  // 0x70 and the two switch bits
inline constexpr uint8_t switches_base = 0x70;
inline constexpr uint8_t switch_3_is_2 = 0x02;
inline constexpr uint8_t switch_2_is_1 = 0x01;
inline constexpr std::size_t reference_field = 1;        // +1, +2, high byte first
inline constexpr std::size_t battery_save_off_time = 3;  // 8.192 ms units; 0: battery save OFF
inline constexpr std::size_t battery_save_on_time = 4;   // 8.192 ms units
inline constexpr std::size_t battery_save_resume = 5;    // 2 s units
inline constexpr std::size_t time_out_time = 6;          // 2 s units; 0: the timer is OFF
inline constexpr std::size_t inhibit_time = 7;           // 2 s units
inline constexpr std::size_t extra_time_1 = 8;           // 0.1 s units
inline constexpr std::size_t extra_time_2 = 11;          // 0.1 s units
inline constexpr std::size_t band = 14;
inline constexpr uint8_t band_v_code = 0x90;
inline constexpr uint8_t band_u_code = 0x91;
}  // namespace common_bytes

// The tone of a receive or transmit block: a CTCSS index, or a DCS word.
namespace tone_bytes {
inline constexpr std::size_t ctcss = 4;
inline constexpr std::size_t dcs_high = 14;
inline constexpr std::size_t dcs_low = 15;
inline constexpr uint8_t dcs_invert = 0x80;  // in dcs_high
}  // namespace tone_bytes

// The transmit block of a channel.
namespace transmit_bytes {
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
inline constexpr std::size_t ani_timing = 4;   // ANI transmit timing - 1
inline constexpr std::size_t code_flags = 9;
inline constexpr uint8_t ani_code_kept = 0x04;        // the ANI code blocks hold a code
inline constexpr uint8_t emergency_code_kept = 0x08;  // the emergency code blocks hold one
}  // namespace dtmf_bytes

}  // namespace qm590
