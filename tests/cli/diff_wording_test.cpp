// The words of diff's lines: two blanks part the fields, so no label holds
// two blanks, and every value is written in the case of the other values.

#include <gtest/gtest.h>

#include <algorithm>

#include "cli/data_diff.h"
#include "model/defaults.h"
#include "model/programming_data.h"

namespace qm590 {
namespace {

TEST(DiffWording, LabelsHoldSingleBlanksAndPriorityMarksAreCapitals) {
  set_defaults();
  ProgrammingData a = programming_data;
  a.common.time_out_timer = on;
  ProgrammingData b = a;
  b.common.tx_inhibit_time = static_cast<int16_t>(a.common.tx_inhibit_time + 2);
  b.channels[3].priority_mark = 2;
  const std::vector<std::string> lines = difference_lines(value_differences(a, b));
  const std::string inhibit = "TIME-OUT TIMER  TX Inhibit Time  " + std::to_string(a.common.tx_inhibit_time) +
                              " -> " + std::to_string(b.common.tx_inhibit_time);
  EXPECT_NE(std::find(lines.begin(), lines.end(), inhibit), lines.end()) << testing::PrintToString(lines);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "CHANNEL 3  Priority Mark  OFF -> FIRST"), lines.end())
      << testing::PrintToString(lines);
}

}  // namespace
}  // namespace qm590
