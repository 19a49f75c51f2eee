#pragma once
// A data set in which every value differs from its default, for tests of what
// clearing and the defaults change and keep.

namespace qm590::testing {

// Channel n receives on 450 + n MHz, channel 5 is the emergency channel.
void fill_with_data();

}  // namespace qm590::testing
