// The data check, one pass of the image and its decoding, on the heaviest
// data: thirteen band V channels at 2.5 kHz, each frequency off the 5 and
// 6.25 kHz rasters, so every one of the 26 needs the search over the 1311
// dividers (in the check, and again for each divider field of the image).
// Goal: check and encode together well under 1 ms on one core. The
// reference, measured in the same run, is the cheapest work over as many
// bytes as a pass holds: a checksum of 17424 bytes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "image/data_check.h"
#include "image/image_decode.h"
#include "image/radio_image.h"
#include "model/programming_data.h"

namespace qm590 {
namespace {

ProgrammingData fine_step_channels() {
  ProgrammingData data;
  data.band = band_v;
  for (int n = 1; n <= channel_total; ++n) {
    ChannelRecord& r = data.channels[n];
    r.rx_frequency = 140.0025 + 2.5 * n;  // 142.5025, 145.0025, ...
    r.tx_frequency = r.rx_frequency + 0.0050;
    r.rx_tone_type = tone_ctcss;
    r.rx_tone_index = static_cast<int16_t>(n);
    r.tx_tone_type = tone_dcs_invert;
    r.tx_tone_index = static_cast<int16_t>(8 * n);
  }
  data.emergency_channel = 13;
  data.common.ani_transmit_timing = ani_timing_ptt_on;
  data.common.ani_code = "1234567890ABCD*#";
  return data;
}

void BM_ReferenceChecksumOfAPass(benchmark::State& state) {
  std::vector<uint8_t> pass(17424);
  for (size_t i = 0; i < pass.size(); ++i) pass[i] = static_cast<uint8_t>(i * 7);
  for (auto _ : state) {
    benchmark::DoNotOptimize(pass.data());
    unsigned sum = 0;
    for (uint8_t b : pass) sum = sum * 31 + b;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_ReferenceChecksumOfAPass)->Unit(benchmark::kMicrosecond);

void BM_CheckFineStep(benchmark::State& state) {
  const ProgrammingData data = fine_step_channels();
  for (auto _ : state) {
    DataCheck check = find_reference_step(data.channels, data.band);
    benchmark::DoNotOptimize(check);
  }
  if (find_reference_step(data.channels, data.band).step != 2.5)
    state.SkipWithError("the data set must need 2.5 kHz");
}
BENCHMARK(BM_CheckFineStep)->Unit(benchmark::kMicrosecond);

void BM_EncodeImageFineStep(benchmark::State& state) {
  const ProgrammingData data = fine_step_channels();
  for (auto _ : state) {
    RadioImage image = encode_image(data, 2.5);
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_EncodeImageFineStep)->Unit(benchmark::kMicrosecond);

void BM_CheckAndEncodeFineStep(benchmark::State& state) {
  const ProgrammingData data = fine_step_channels();
  for (auto _ : state) {
    const double step = find_reference_step(data.channels, data.band).step;
    RadioImage image = encode_image(data, step);
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_CheckAndEncodeFineStep)->Unit(benchmark::kMicrosecond);

void BM_DecodeImageFineStep(benchmark::State& state) {
  const RadioImage image = encode_image(fine_step_channels(), 2.5);
  for (auto _ : state) {
    DecodedImage decoded = decode_image(image, band_unset);
    benchmark::DoNotOptimize(decoded);
  }
}
BENCHMARK(BM_DecodeImageFineStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qm590
