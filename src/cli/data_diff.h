#pragma once
// What differs between two data sets, one line per value, named as the
// screens name it and shown as the editors show it:
//   CHANNEL 3  RX Frequency  150.0250 -> 150.0500
//   BATTERY SAVE  ON Time  800 -> 850
// The common settings are named by the window that shows them (COMMON DATA,
// BATTERY SAVE, TIME-OUT TIMER, DTMF); the values no editor shows (band,
// the extra times and switches, the DTMF flags, priority marks and tags) by
// what they are, under COMMON DATA or the channel.

#include <string>
#include <vector>

#include "image/radio_image.h"
#include "model/programming_data.h"

namespace qm590 {

// One value that differs: where and what, as the screens name them, and the
// two values as the editors show them. A frequency keeps its MHz too.
struct ValueDifference {
  std::string where;  // "CHANNEL 3", "BATTERY SAVE", "BLOCK 0x0330"
  std::string what;   // "RX Frequency", "+9", "frame byte 6"
  std::string a;
  std::string b;
  bool frequency = false;  // a_mhz and b_mhz hold the values
  double a_mhz = 0;
  double b_mhz = 0;
};
// "CHANNEL 3  RX Frequency  150.0250 -> 150.0500".
std::string difference_line(const ValueDifference& d);
std::vector<std::string> difference_lines(const std::vector<ValueDifference>& differences);

// Every value of a that differs from b, as they are.
std::vector<ValueDifference> value_differences(const ProgrammingData& a, const ProgrammingData& b);

// The two as the radio would hold them: when both pass the data check, none
// when they encode to the same image, else the images compared as
// compare_images compares them. When either does not pass, the values as
// they are.
std::vector<ValueDifference> radio_differences(const ProgrammingData& a, const ProgrammingData& b);

// The image Program sends for a data set that passes the data check; false
// when it does not pass.
bool programmed_image(const ProgrammingData& data, RadioImage& image);

// What a radio holds against what a data file programs: the radio holds the
// file when the two images are the same byte for byte. Otherwise each value
// that differs when both images are read as Read reads them, FILE -> RADIO;
// and each byte of the radio's image that neither the file's image nor any
// value read from it accounts for (a byte no data file programs), as
//   BLOCK 0x0330  +9  0x0C -> 0x04
//   BLOCK 0x0330  frame byte 6  0x5C -> 0x0C   (a tag or address nibble)
struct ImageComparison {
  bool holds = false;
  std::vector<ValueDifference> differences;
};
ImageComparison compare_images(const RadioImage& file, const RadioImage& radio);

// "the radio holds FILE" or "the radio does not hold FILE (N differences)".
std::string verify_summary(const std::string& file, const ImageComparison& comparison);
// The journal's word for it: "holds" or "differs (N)".
std::string verify_verdict(const ImageComparison& comparison);

}  // namespace qm590
