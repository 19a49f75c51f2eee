#include "model/number_text.h"

#include <gtest/gtest.h>

#include <limits>

namespace qm590 {
namespace {

TEST(NumberText, SignPositionShortestTextNoLeadingZero) {
  const std::pair<double, const char*> cases[] = {
      {0.5, " .5"},
      {2.4, " 2.4"},
      {10.0, " 10"},
      {0.0, " 0"},
      {-0.0, " 0"},  // zero takes the blank, whatever its sign bit
      {450.025, " 450.025"},
      {-1, "-1"},
      {1, " 1"},
      {-0.25, "-.25"},
      {800, " 800"},
      {-32768, "-32768"},
      {146.52, " 146.52"},
      {0.1 + 0.2, " .3"},  // 0.30000000000000004 rounded to 16 digits
      {1.0 / 3.0, " .3333333333333333"},
      {100.00000000000001, " 100"},  // the 17th digit is dropped
  };
  for (auto [value, text] : cases) EXPECT_EQ(number_text(value), text) << value;
}

TEST(NumberText, FieldFormAddsOneTrailingBlank) {
  EXPECT_EQ(number_field(0.5), " .5 ");
  EXPECT_EQ(number_field(-1), "-1 ");
  EXPECT_EQ(number_field(10), " 10 ");
}

TEST(NumberText, VeryLargeAndVerySmallValuesStayReadable) {
  // Never written by the system itself; they must still come back as numbers.
  EXPECT_EQ(number_text(1e20), " 1e+20");
  EXPECT_EQ(number_text(0.00001), " 1e-05");
  EXPECT_EQ(number_text(0.001), " .001");
}

}  // namespace
}  // namespace qm590
