#pragma once
// Turning the image that the radio sends into programming data: the blocks
// of the radio image read back, divider words turned into frequencies and
// rounded to the four decimals the editors show.
//
// Whatever the bytes hold, what is stored stays inside the tables and ranges
// the editors and the data file rely on: a channel number that names no
// channel is not taken, a tone outside the tables reads as NO TONE, and a
// frequency whose step cannot be known (a reference field or divider field
// of 0) reads as none.

#include <cstdint>
#include <string>

#include "image/radio_image.h"
#include "model/programming_data.h"

namespace qm590 {

// What decoding an image decides: the data, the reference step the common
// block names, the channel count and the current channel.
struct DecodedImage {
  ProgrammingData data{};
  double reference_step = 0.0;
  int16_t channel_count = channel_total;
  int16_t current_channel = 1;
  bool operator==(const DecodedImage&) const = default;
};

// Decodes a whole received image from nothing but its bytes, and `band`: the
// band kept when the band byte names neither (band_unset for a fresh start).
// The address and tag nibbles are not checked. What an image programmed from data that pass the data check
// holds comes back so that it programs the very same image again; what it
// does not hold cannot come back: the flags of a channel without a transmit
// frequency, the DTMF settings while signalling is OFF, the digits of an ANI
// code that is not sent, and which channels beside the highest shared a
// priority mark.
DecodedImage decode_image(const RadioImage& image, int16_t band);
// The full screen's Read: decodes onto programming_data, reference_step,
// channel_count and current_channel (the band kept as it was).
void decode_image(const RadioImage& image_buffer);
// Makes the decoded values the full screen's.
void keep_decoded_image(const DecodedImage& decoded);

// What a radio sends, byte by byte: the line byte at `at` of the image (its
// bytes 0..at received) checked as it comes. Each frame is four address
// bytes tagged 0x60, 0x70, 0x80 and 0x90, holding the frame's address in
// order (0x0000 for frame 1 to 0x1E30 for frame 484), then 32 data nibbles
// tagged 0x40 and 0x50 in turn. "" when the byte is one of these, else why
// not ("frame 139: address 0x08A0 expected, 0x0000 received"); the address is
// checked once its fourth byte is in.
std::string line_byte_fault(const RadioImage& image, std::size_t at);
// The first byte of a whole image that no radio sends, as line_byte_fault
// tells it; "" when every byte is one a radio sends.
std::string image_line_fault(const RadioImage& image);

// What the image decoded holds that no radio holds, "" for nothing: a band
// byte of neither band U nor V, a frequency its blocks hold that cannot be
// decoded, or a value outside data_refusal's ranges ("channel 1 RX frequency
// 613.8450 MHz: RX frequency is out of range [402-512] MHz").
std::string decoded_image_refusal(const RadioImage& image, const DecodedImage& decoded);

// Decodes the image over `into` (its band kept when the band byte names
// neither), when decoded_image_refusal finds nothing: "" then; else its
// reason, and `into` is as it was.
std::string decode_received_image(const RadioImage& image, DecodedImage& into);
// The full screen's Read: decode_image, kept only when
// decoded_image_refusal finds nothing; else its reason, and programming_data,
// reference_step, channel_count and current_channel are as they were.
std::string decode_received_image(const RadioImage& image);

// Called after decode_image(image): decoded_image_refusal of the full
// screen's values.
std::string decoded_image_refusal(const RadioImage& image);

// Stands for each character of an ANI code whose digits the image does not
// hold (signalling or ANI OFF, only the length is sent). No DTMF code may
// hold it, so the ANI dialog refuses it once ANI is turned on.
inline constexpr char unknown_code_character = '_';

// The frequency in MHz of a divider word, from band, reference step and, in
// 2.5 kHz mode, the channel's divider R; rounded by round_frequency. 0 when
// the step is not known. In 2.5 kHz mode the divider only comes close to the
// frequency, so the word gives the nearest frequency of the 2.5 kHz grid
// (a tie going up); when that one would not program the same divider and
// word (a transmit-only frequency, which the data check does not look at),
// the nearest frequency of four decimals that does, not rounded.
double frequency_from_word(uint8_t bit16, uint8_t high, uint8_t low, Conversion conversion,
                           const Synthesizer& synthesizer, int32_t channel_divider);
// Cuts f to four decimals of its 16-digit text and repairs the nines that
// the division leaves ("149.9999998" gives 150.0, "150.0049999" 150.005) and
// a last 1 ("150.0001" gives 150.0).
double round_frequency(double mhz);
// The dcs_codes index 1..104 of a 12-bit DCS word, 0 when it is none of them.
int dcs_index(uint16_t word);
// The character of a DTMF digit code inside a code's length: "0" for 0,
// "" for codes above 15.
std::string dtmf_char(uint8_t code);

}  // namespace qm590
