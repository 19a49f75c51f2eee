#pragma once
// The QM590 memory image: 7744 bytes at 0x0000..0x1E3F, exchanged as 484
// blocks of 16 bytes, each block on the line as a 36-byte frame of tagged
// nibbles. The image is worked from a data set and its reference step, both
// passed in.
//
// Block map (k = 1..484, address 16 (k - 1)):
//   0x0000          common settings
//   0x0010          CTCSS reverse burst and two fixed bytes
//   0x00A0          emergency channel and priority-mark counts
//   0x00B0          channel count, emergency channel, priority channels
//   0x0280, 0x0290  ANI code, characters 1-16 and 17-32
//   0x02A0, 0x02B0  emergency code, characters 1-16 and 17-32
//   0x0320          lengths of the two DTMF codes
//   0x0330          DTMF settings
//   0x0540 + 0x20 (n - 1)  receive block of channel n (n = 1..13)
//   0x0550 + 0x20 (n - 1)  transmit block of channel n
//   everything else is zero
// Multi-byte values are high byte first. Frequencies are worked in whole
// hertz, so every divider word is exact.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "image/image_layout.h"
#include "model/data_ranges.h"
#include "model/programming_data.h"

namespace qm590 {

inline constexpr int block_count = 484;
inline constexpr std::size_t block_size = 16;
inline constexpr std::size_t frame_size = 36;
inline constexpr std::size_t radio_memory_size = 7744;
inline constexpr std::size_t radio_image_size = 17424;
static_assert(block_count * block_size == radio_memory_size);
static_assert(frame_size == 4 + 2 * block_size);
static_assert(block_count * frame_size == radio_image_size);

using RadioBlock = std::array<uint8_t, block_size>;
// One block on the line: four address bytes tagged 0x60, 0x70, 0x80, 0x90,
// then each data byte as its high nibble tagged 0x40 and its low nibble 0x50.
using BlockFrame = std::array<uint8_t, frame_size>;
// The whole memory in its line form: the 484 frames in address order, as
// one pass of Program sends it and as the radio sends it to Read.
using RadioImage = std::array<uint8_t, radio_image_size>;

// What one pass over the image carries from block to block. A pass starts
// from PassState{}.
struct PassState {
  int16_t running_number = 1;           // of the next channel with a receive frequency
  bool ani_code_written = false;        // block 0x0280 held the ANI code
  bool emergency_code_written = false;  // block 0x02A0 held the emergency code
  int32_t channel_divider = 1;          // R of the last divider field, 2.5 kHz mode
};

enum class Conversion : uint8_t { receive, transmit };

// The 17-bit synthesizer divider word N: bit 16 goes into bit 0 of the byte
// before the high byte.
struct DividerWord {
  uint8_t bit16 = 0;
  uint8_t high = 0;
  uint8_t low = 0;
  bool operator==(const DividerWord&) const = default;
};

// What the divider words of an image are worked from: the band and the
// reference step in kHz that the data check found.
struct Synthesizer {
  int16_t band = band_unset;
  double step_khz = 0.0;
};

// The two bytes of a reference divider field.
using DividerField = std::array<uint8_t, 2>;

// The three tone bytes of a channel block: +4, +14 and +15.
struct ToneCode {
  uint8_t ctcss = 0;
  uint8_t dcs_high = 0;
  uint8_t dcs_low = 0;
  bool operator==(const ToneCode&) const = default;
};

// The oscillator whose divider R gives the comparison step 12600 / R kHz in
// 2.5 kHz mode; the receive synthesizer runs 44.95 MHz off the frequency.
inline constexpr int64_t reference_oscillator_hz = 12'600'000;
inline constexpr int64_t intermediate_frequency_hz = 44'950'000;

// The address of block k.
constexpr uint16_t block_address(int k) { return static_cast<uint16_t>(16 * (k - 1)); }

// A block index k for an address.
constexpr int block_number(uint16_t address) { return address / 16 + 1; }

// DTMF speed codes 2k - 1 and 2k: tone_on of dtmf_speeds entry k with its
// paired tone_off, and with tone_off equal to tone_on.

// 2.5 kHz mode: the steps 2.5 kHz apart need a divider per frequency.
bool is_fine_step(double step_khz);

// Block k (1..484) of the data with the reference step (kHz) the data check
// found; zero for any other k.
RadioBlock encode_block(const ProgrammingData& data, double step_khz, int k, PassState& pass);
BlockFrame frame_block(uint16_t address, const RadioBlock& block);
// One whole pass: every block, encoded from a fresh pass state and framed.
// Nothing but its arguments goes in, so any number of data sets encode side
// by side.
RadioImage encode_image(const ProgrammingData& data, double step_khz);
// The pass of the full screen's programming_data and reference_step.
RadioImage encode_image();

// Whether the data send their ANI code (blocks 0x0280 and 0x0290): DTMF
// signalling ON and an ANI transmit timing other than ANI OFF.
bool ani_code_sent(const ProgrammingData& data);

// The frequency the synthesizer runs on: f itself for transmit; for receive
// 44.95 MHz below f in band U and above it otherwise. Whole hertz.
int64_t synthesizer_hz(double mhz, Conversion conversion, int16_t band);
// 2.5 kHz mode: the divider R for a synthesizer frequency: 2520 (5 kHz) or
// 2016 (6.25 kHz) when it is a multiple of those, else the one of 1261..2571
// whose step comes closest to it from below, the first of equal ones.
int32_t fine_step_divider(int64_t synthesizer_hz);
// 2.5 kHz mode: whether that divider puts the synthesizer within half a
// 2.5 kHz step (1250 Hz) of the frequency. Near multiples of 12.6 MHz no
// divider comes closer than 2.4 kHz (138.6025 MHz transmit is one).
bool fine_step_reachable(int64_t synthesizer_hz);

// N of a frequency, from the band, the reference step (kHz) and, in 2.5 kHz
// mode, the pass's channel_divider. Zero for frequencies of 100 MHz or less.
DividerWord frequency_word(double mhz, Conversion conversion, const Synthesizer& synthesizer,
                           const PassState& pass);
// The reference divider field; in 2.5 kHz mode it finds R and keeps it in
// the pass state for the frequency_word that follows.
DividerField reference_divider(double mhz, Conversion conversion, const Synthesizer& synthesizer, PassState& pass);

// The 12-bit DCS word of dcs_codes index 1..104: 0x800 plus the code read as
// octal digits; 0 for any other index.
uint16_t dcs_word(int index);
ToneCode tone_code(int16_t tone_type, int16_t index);
uint8_t dtmf_nibble(char c);
// The front-end segment byte of a receive frequency.
uint8_t rx_segment(double mhz);
// Block 0x0330 +2 from tone_on and tone_off.
uint8_t dtmf_speed_code(int16_t tone_on, int16_t tone_off);

// Nearest integer, halves to the even neighbour; NaN gives 0 and values
// beyond the int64 range its ends.
int64_t round_half_even(double x);

}  // namespace qm590
