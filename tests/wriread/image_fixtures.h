#pragma once
// Shared set-up of the image tests: program state reset the way the program
// resets it, channel sets written as short lists, and one pass of blocks.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "model/programming_data.h"
#include "wriread/data_check.h"
#include "wriread/radio_image.h"

namespace qm590::testing {

struct ChannelFrequencies {
  int channel;
  double rx;
  double tx;
};

inline void reset_program_state() {
  programming_data = ProgrammingData{};
  current_channel = 1;
  channel_count = channel_total;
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

// The blocks of one pass, indexed by block number - 1, from a fresh pass state.
inline std::array<RadioBlock, block_count> encode_pass() {
  std::array<RadioBlock, block_count> blocks{};
  PassState pass;
  for (int k = 1; k <= block_count; ++k) blocks[static_cast<std::size_t>(k - 1)] = encode_block(k, pass);
  return blocks;
}

inline const RadioBlock& block_at(const std::array<RadioBlock, block_count>& blocks, uint16_t address) {
  return blocks[static_cast<std::size_t>(block_number(address) - 1)];
}

class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_program_state(); }
  void TearDown() override { reset_program_state(); }
};

}  // namespace qm590::testing
