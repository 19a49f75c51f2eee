// Programming a data set and reading it back gives the data back, except for
// what the image does not carry; read_back (image_fixtures.h) lists those
// differences one by one. And a radio read and programmed again is the same
// radio: for every data set that passes the check, the read-back encodes to
// the very bytes that were programmed. Data sets come from a generator over
// bands, steps, tones, emergency channels and codes, from random data sets
// as the editors make them and as data files may hold them, and from the
// data files in tests/data.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "files/data_file.h"
#include "image/data_check.h"
#include "image/image_decode.h"
#include "image/image_fixtures.h"
#include "image/radio_image.h"
#include "model/data_ranges.h"
#include "model/entry_rules.h"
#include "support/programming_data_print.h"
#include "support/random_data_sets.h"

namespace qm590 {
namespace {

using testing::between;
using testing::code_with_blanks;
using testing::dtmf_digits;
using testing::file_data;
using testing::FrequencyPlan;
using testing::pick;
using testing::random_extras;
using testing::random_timers;
using testing::random_tone;
using testing::read_back;
using testing::tone_pairs;

// Program then read, as the radio would: the check, one pass, a read from
// the start values.
ProgrammingData program_and_read(const ProgrammingData& data, double& step) {
  const DataCheck check = find_reference_step(data.channels, data.band);
  EXPECT_EQ(check.result, check_passed);
  step = check.step;
  const DecodedImage read = decode_image(encode_image(data, check.step), band_unset);
  EXPECT_EQ(read.reference_step, step) << "the step read back";
  EXPECT_EQ(read.channel_count, 13);
  EXPECT_EQ(read.current_channel, 1);
  return read.data;
}

void expect_round_trip(const ProgrammingData& data, const std::string& name) {
  SCOPED_TRACE(name);
  double step = 0.0;
  const ProgrammingData expected = read_back(data);
  EXPECT_EQ(program_and_read(data, step), expected);
  // What a read gives is programmed and read again unchanged.
  EXPECT_EQ(program_and_read(expected, step), expected);
}

// Cloning: the image of a data set, decoded and encoded again, is the same
// image byte for byte, and what was decoded passes the check. `data` must
// pass the check.
void expect_same_radio(const ProgrammingData& data, const std::string& name) {
  SCOPED_TRACE(name);
  const DataCheck check = find_reference_step(data.channels, data.band);
  ASSERT_EQ(check.result, check_passed);
  const RadioImage programmed = encode_image(data, check.step);
  const ProgrammingData read = decode_image(programmed, band_unset).data;
  const DataCheck again = find_reference_step(read.channels, read.band);
  ASSERT_EQ(again.result, check_passed) << "the read-back is refused, channel " << again.channel;
  const RadioImage reprogrammed = encode_image(read, again.step);
  for (int k = 1; k <= block_count; ++k) {
    const auto at = static_cast<std::ptrdiff_t>((k - 1) * frame_size);
    EXPECT_TRUE(
        std::equal(programmed.begin() + at, programmed.begin() + at + frame_size, reprogrammed.begin() + at))
        << "block 0x" << std::hex << block_address(k);
  }
}

// ---- Generated data sets ----

struct BandPlan {
  const char* name;
  int16_t band;
  double step;
  std::vector<double> frequencies;  // at least one needs exactly this step
};

const BandPlan plans[] = {
    {"band U 6.25 kHz", band_u, 6.25, {450.0125, 455.0375, 402.0, 512.0, 470.0625, 433.0}},
    {"band U 5 kHz", band_u, 5.0, {450.005, 460.015, 402.0, 511.995, 440.0, 470.0}},
    {"band V 5 kHz", band_v, 5.0, {150.0, 138.005, 174.995, 162.55, 145.0, 141.0}},
    {"band V 6.25 kHz", band_v, 6.25, {150.0125, 155.0375, 170.0625, 140.0875, 160.0, 175.0}},
    // Frequencies whose closest dividers read back to the same four decimals.
    {"band V 2.5 kHz",
     band_v,
     2.5,
     {139.9725, 142.2575, 144.3575, 145.9325, 147.0075, 152.1275, 155.1975, 163.5725, 168.2975, 169.7925, 170.8425,
      171.3675, 150.0, 150.0125}},
};

const char* const ani_codes[] = {"1203", "0", "00#0", "A0B0*#9", " ", "", "0123456789ABCD*#0123456789ABCD*#", "7"};
const char* const emergency_codes[] = {"911", "0", "*0#0", "12345678901234567890123456789012", "D"};
const char* const tags[] = {"    ", "AB  ", "X1Y ", "Q Z9", "7   "};

ProgrammingData generated(const BandPlan& plan, int emergency, unsigned seed) {
  std::mt19937 random(seed);
  ProgrammingData d;
  d.band = plan.band;
  d.emergency_channel = static_cast<int16_t>(emergency);
  CommonData& c = d.common;
  random_timers(random, c);
  random_extras(random, c);
  c.ctcss_reverse_burst = between(random, off, on);
  c.dtmf_signalling = seed % 7 == 0 ? off : on;
  c.dtmf_flag = between(random, 1, 2);
  c.first_delay = between(random, 50, 2550, 50);
  std::tie(c.tone_on, c.tone_off) = pick(random, tone_pairs);
  c.ani_transmit_timing = between(random, ani_timing_off, ani_timing_ptt_on_off);
  c.ani_code = pick(random, ani_codes);

  // One channel of each shape, the rest at random; the first always has a
  // frequency that needs the plan's step.
  for (int n = 1; n <= channel_total; ++n) {
    ChannelRecord& r = d.channels[n];
    auto frequency = [&] {
      return plan.frequencies[std::uniform_int_distribution<std::size_t>(0, plan.frequencies.size() - 1)(random)];
    };
    const int shape = n <= 5 ? n : between(random, 1, 5);
    r.rx_frequency = n == 1 ? plan.frequencies[0] : shape == 4 ? 0.0 : frequency();
    r.tx_frequency = shape == 1   ? r.rx_frequency  // simplex
                     : shape == 3 ? 0.0             // receive only
                                  : frequency();    // duplex, or alone on an empty channel
    random_tone(random, r.rx_tone_type, r.rx_tone_index);
    random_tone(random, r.tx_tone_type, r.tx_tone_index);
    r.tx_time_out_timer = between(random, off, on);
    r.tx_inhibit_timer = between(random, off, on);
    r.lock_out = between(random, lock_out_off, tone_busy_lock_out);
    r.tx_low_power = between(random, off, on);
    r.ani_emergency = between(random, ani_emergency_off, ani_emergency_ani);
    r.tag_text = pick(random, tags);
    if (shape == 5) r.rx_frequency = 0.0;  // an empty channel with its other fields set
  }
  if (emergency != 0) {
    ChannelRecord& e = d.channels[emergency];
    e.ani_emergency = ani_emergency_emergency;
    e.emergency_code = fixed_text(pick(random, emergency_codes), emergency_code_length);
  }
  d.channels[between(random, 1, 13)].priority_mark = 2;
  d.channels[between(random, 1, 13)].priority_mark = 3;
  return d;
}

// The cases run on the pure functions one after the other, with nothing
// reset between them. The full screen's copy holds a data set of its own
// all the while: what it holds must make no difference.
class RoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    programming_data = generated(plans[0], 5, 99);
    programming_data.band = band_v;
    reference_step = 12.5;
    channel_count = 12;
    current_channel = 7;
  }
};

TEST_F(RoundTrip, GeneratedDataSets) {
  unsigned seed = 1;
  for (const BandPlan& plan : plans)
    for (int emergency = 0; emergency <= channel_total; ++emergency, ++seed) {
      const ProgrammingData data = generated(plan, emergency, seed);
      EXPECT_EQ(check_data(data).result, check_passed) << plan.name << ", seed " << seed;
      const std::string name = std::string(plan.name) + ", emergency channel " + std::to_string(emergency) +
                               ", seed " + std::to_string(seed);
      expect_round_trip(data, name);
      expect_same_radio(data, name);
      double step = 0.0;
      program_and_read(data, step);
      EXPECT_EQ(step, plan.step) << plan.name;
    }
}

// The data files of tests/data that pass the check, by name.
std::vector<std::pair<std::string, ProgrammingData>> programmable_data_files() {
  std::vector<std::pair<std::string, ProgrammingData>> files;
  for (const auto& entry : std::filesystem::directory_iterator(QM590_TEST_DATA)) {
    if (entry.path().extension() != ".dat") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ProgrammingData data;
    EXPECT_TRUE(read_data_file(bytes, data)) << entry.path();
    EXPECT_EQ(data_refusal(data).reason, "") << entry.path();  // the fixtures were made by the editors
    if (find_reference_step(data.channels, data.band).result != check_passed) continue;  // not programmable
    files.emplace_back(entry.path().filename().string(), data);
  }
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return files;
}

TEST_F(RoundTrip, DataFiles) {
  const auto files = programmable_data_files();
  EXPECT_FALSE(files.empty());
  for (const auto& [name, data] : files) {
    SCOPED_TRACE(name);
    double step = 0.0;
    EXPECT_EQ(program_and_read(data, step), read_back(data));
    expect_same_radio(data, name);
  }
}

// ---- Random data sets as the editors make them ----

// A code as typed: DTMF characters with blanks between them; `blank` when
// it has no character.
std::string random_code(std::mt19937& random, const std::string& blank) {
  const int length = between(random, 0, 32);
  std::string code;
  for (int i = 0; i < length; ++i)
    code += i > 0 && between(random, 0, 5) == 0 ? ' ' : dtmf_digits[between(random, 0, 15)];
  code = trim_right_blanks(code);
  return code.empty() ? blank : code;
}

ProgrammingData editor_data(unsigned seed) {
  std::mt19937 random(seed);
  ProgrammingData d;
  d.band = between(random, band_u, band_v);
  FrequencyPlan frequency(random, d.band);
  CommonData& c = d.common;
  random_timers(random, c);
  c.ctcss_reverse_burst = between(random, off, on);
  c.first_delay = between(random, 50, 2550, 50);
  std::tie(c.tone_on, c.tone_off) = pick(random, tone_pairs);
  c.ani_transmit_timing = between(random, ani_timing_off, ani_timing_ptt_on_off);
  c.ani_code = random_code(random, " ");
  d.emergency_channel = between(random, 0, channel_total);
  for (int n = 1; n <= channel_total; ++n) {
    ChannelRecord& r = d.channels[n];
    if (between(random, 0, 4) == 0 && n != 1) continue;  // empty, as the editor stores it
    r.rx_frequency = frequency();
    const int shape = between(random, 0, 2);
    r.tx_frequency = shape == 0 ? r.rx_frequency : shape == 1 ? 0.0 : frequency();
    random_tone(random, r.rx_tone_type, r.rx_tone_index);
    if (r.tx_frequency != 0.0) {
      random_tone(random, r.tx_tone_type, r.tx_tone_index);
      r.tx_time_out_timer = c.time_out_timer == on ? between(random, off, on) : off;
      r.tx_inhibit_timer = r.tx_time_out_timer == on ? between(random, off, on) : off;
      r.tx_low_power = between(random, off, on);
    }
    r.lock_out = between(random, lock_out_off, r.rx_tone_type == tone_none ? busy_lock_out : tone_busy_lock_out);
    r.ani_emergency = between(random, ani_emergency_off,
                              n == d.emergency_channel ? ani_emergency_emergency : ani_emergency_ani);
  }
  if (d.emergency_channel != 0) {
    ChannelRecord& e = d.channels[d.emergency_channel];
    e.emergency_code = fixed_text(random_code(random, ""), emergency_code_length);
  }
  return d;
}

TEST_F(RoundTrip, RandomEditorDataSetsProgramTheSameRadioAgain) {
  int compared = 0;
  for (unsigned seed = 1; seed <= 400; ++seed) {
    const ProgrammingData data = editor_data(seed);
    // Whatever the editors make lies within what the radio holds.
    EXPECT_EQ(data_refusal(data).reason, "") << "seed " << seed;
    // A 2.5 kHz frequency that no divider reaches is refused by the check.
    if (find_reference_step(data.channels, data.band).result != check_passed) continue;
    ++compared;
    expect_same_radio(data, "seed " + std::to_string(seed));
  }
  // The editors' frequencies keep to their step: the check refuses few.
  EXPECT_GE(compared, 380);
}

// The property of a clone over random data sets that pass the check. The
// values no image carries come back otherwise, and the image is still the
// same: the flags and tones of a channel without a transmit frequency, the
// DTMF settings while signalling is OFF, the digits of an ANI code while
// signalling or ANI is OFF (a mark stands for each), which channels below
// the highest shared a priority mark, the fourth tag character, and the
// values of a channel without any frequency.
TEST_F(RoundTrip, RandomDataSetsThatPassTheCheckCloneByteForByte) {
  int passed = 0;
  for (unsigned seed = 1; seed <= 400; ++seed) {
    const ProgrammingData data = file_data(seed);
    // A 2.5 kHz frequency that no divider reaches is refused by the check.
    if (find_reference_step(data.channels, data.band).result != check_passed) continue;
    ++passed;
    expect_same_radio(data, "seed " + std::to_string(seed));
  }
  EXPECT_GT(passed, 200);  // the generator makes data that the check passes
}

// One value of a data set changed at random, within the model's tables;
// frequencies come from `frequencies`, so that the data keep their step.
void random_edit(std::mt19937& random, ProgrammingData& d, const std::vector<double>& frequencies) {
  ChannelRecord& r = d.channels[between(random, 1, channel_total)];
  auto frequency = [&] {
    return frequencies[std::uniform_int_distribution<std::size_t>(0, frequencies.size() - 1)(random)];
  };
  CommonData& c = d.common;
  switch (between(random, 0, 12)) {
    case 0:
      r.rx_frequency = frequency();
      break;
    case 1:
      r.tx_frequency = between(random, 0, 2) == 0 ? r.rx_frequency : frequency();
      break;
    case 2:
      random_tone(random, r.rx_tone_type, r.rx_tone_index);
      break;
    case 3:
      random_tone(random, r.tx_tone_type, r.tx_tone_index);
      break;
    case 4:
      r.tx_time_out_timer = between(random, off, on);
      r.tx_inhibit_timer = between(random, off, on);
      r.tx_low_power = between(random, off, on);
      break;
    case 5:
      r.lock_out = between(random, lock_out_off, tone_busy_lock_out);
      break;
    case 6:
      r.ani_emergency = between(random, ani_emergency_off, ani_emergency_emergency);
      break;
    case 7:
      r.priority_mark = between(random, 1, 3);
      break;
    case 8:
      d.emergency_channel = between(random, 0, channel_total);
      if (d.emergency_channel != 0)
        d.channels[d.emergency_channel].emergency_code = fixed_text(code_with_blanks(random),
                                                                    emergency_code_length);
      break;
    case 9:
      c.ani_code = code_with_blanks(random);
      break;
    case 10:
      c.ani_transmit_timing = between(random, ani_timing_off, ani_timing_ptt_on_off);
      break;
    case 11:
      c.dtmf_signalling = between(random, off, on);
      c.dtmf_flag = between(random, 1, 2);
      c.first_delay = between(random, 50, 2550, 50);
      break;
    default:
      for (char& t : r.tag_text)
        t = static_cast<char>(between(random, 0, 2) == 0 ? ' ' : between(random, '!', '~'));
      break;
  }
}

TEST_F(RoundTrip, RandomEditsOfTheDataFilesCloneByteForByte) {
  std::mt19937 random(590);
  int tried = 0, compared = 0;
  for (const auto& [name, data] : programmable_data_files()) {
    std::vector<double> frequencies = {0.0};
    for (int n = 1; n <= channel_total; ++n)
      for (double f : {data.channels[n].rx_frequency, data.channels[n].tx_frequency})
        if (f > 0.0) frequencies.push_back(f);
    for (int edit = 1; edit <= 75; ++edit) {
      ProgrammingData edited = data;
      for (int changes = between(random, 1, 3); changes > 0; --changes) random_edit(random, edited, frequencies);
      ++tried;
      if (find_reference_step(edited.channels, edited.band).result != check_passed) continue;
      ++compared;
      expect_same_radio(edited, name + ", edit " + std::to_string(edit));
    }
  }
  // The edits take frequencies of the file itself, so the step holds: the
  // check refuses few of them. Four files of tests/data are programmable.
  EXPECT_GE(tried, 4 * 75);
  EXPECT_GE(compared, tried * 9 / 10);
}

// Every 2.5 kHz channel of band V that the check lets through reads back as
// itself, at both conversions, although its divider only comes close to it.
TEST_F(RoundTrip, FineStepFrequenciesReadBackOnTheirGrid) {
  const Synthesizer synthesizer{band_v, 2.5};
  for (int64_t hz = 138'000'000; hz <= 175'000'000; hz += 2500) {
    const double mhz = static_cast<double>(hz) / 1e6;
    for (Conversion conversion : {Conversion::receive, Conversion::transmit}) {
      if (!fine_step_reachable(synthesizer_hz(mhz, conversion, band_v))) continue;
      PassState pass;
      const DividerField field = reference_divider(mhz, conversion, synthesizer, pass);
      const DividerWord word = frequency_word(mhz, conversion, synthesizer, pass);
      ASSERT_EQ(pass.channel_divider, (field[0] << 8 | field[1]) / 4);
      EXPECT_EQ(
          frequency_from_word(word.bit16, word.high, word.low, conversion, synthesizer, pass.channel_divider), mhz)
          << hz << (conversion == Conversion::receive ? " receive" : " transmit");
    }
  }
}

// 150.0025 MHz: the closest dividers are 21 Hz (transmit, R 1452) and 2 Hz
// (receive, R 1541) below it; the read gives the 2.5 kHz channel back.
TEST_F(RoundTrip, FineStepDividersWithAnErrorReadBackOnTheChannel) {
  ProgrammingData data;
  data.band = band_v;
  data.channels[1].rx_frequency = 150.0025;
  data.channels[1].tx_frequency = 150.0025;
  double step = 0.0;
  const ProgrammingData read = program_and_read(data, step);
  EXPECT_EQ(step, 2.5);
  EXPECT_EQ(read.channels[1].rx_frequency, 150.0025);
  EXPECT_EQ(read.channels[1].tx_frequency, 150.0025);
}

// Two data sets encoded side by side, block by block in turn, each with its
// own pass state, give each its own image; and each decodes to its own data
// however the decodes are interleaved.
TEST_F(RoundTrip, TwoDataSetsEncodeSideBySide) {
  const ProgrammingData sets[] = {generated(plans[0], 5, 11), generated(plans[4], 13, 12)};
  double steps[2] = {};
  RadioImage alone[2];
  for (int i = 0; i < 2; ++i) {
    steps[i] = check_data(sets[i]).step;
    ASSERT_NE(steps[i], 0.0);
    alone[i] = encode_image(sets[i], steps[i]);
  }
  ASSERT_NE(steps[0], steps[1]);
  ASSERT_NE(sets[0].band, sets[1].band);
  PassState passes[2];
  RadioImage interleaved[2] = {};
  for (int k = 1; k <= block_count; ++k)
    for (int i = 0; i < 2; ++i) {
      const BlockFrame frame = frame_block(block_address(k), encode_block(sets[i], steps[i], k, passes[i]));
      std::copy(frame.begin(), frame.end(), interleaved[i].begin() + (k - 1) * static_cast<int>(frame_size));
    }
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(interleaved[i] == alone[i]) << "data set " << i;
    // And the two whole passes, one after the other and back again.
    EXPECT_TRUE(encode_image(sets[i], steps[i]) == alone[i]) << "data set " << i;
    EXPECT_TRUE(encode_image(sets[1 - i], steps[1 - i]) == alone[1 - i]) << "data set " << 1 - i;
  }
  EXPECT_FALSE(alone[0] == alone[1]);
  const DecodedImage first = decode_image(alone[0], band_unset);
  const DecodedImage second = decode_image(alone[1], band_unset);
  EXPECT_EQ(decode_image(alone[0], band_unset), first);
  EXPECT_EQ(first.data, read_back(sets[0]));
  EXPECT_EQ(second.data, read_back(sets[1]));
  EXPECT_EQ(first.reference_step, steps[0]);
  EXPECT_EQ(second.reference_step, steps[1]);
}

}  // namespace
}  // namespace qm590
