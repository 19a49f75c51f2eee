#pragma once
// Shared set-up of the image tests: program state reset the way the program
// resets it, channel sets written as short lists, the blocks of one pass, and
// images put together from blocks written by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "model/defaults.h"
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
  for (int k = 1; k <= block_count; ++k) blocks[static_cast<std::size_t>(k - 1)] = encode_block(k, pass);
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

class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_program_state(); }
  void TearDown() override { reset_program_state(); }
};

}  // namespace qm590::testing
