/*
 * Checks that a frequency in MHz becomes text with four decimals, pulled back to a nearby raster
 * value.
 */
#include "model/value_text.h"

#include <gtest/gtest.h>

#include <utility>

namespace qm590 {
namespace {

TEST(FrequencyText, FourDecimalsBackOnTheRaster) {
  // 450.0049 becomes 450.0050 and 450.1251 becomes 450.1250, while 100.0 and the negative value
  // give the zero text and 100.5 is kept.
  const std::pair<double, const char*> cases[] = {
      {450.125, "450.1250"},    {449.99999, "450.0000"}, {450.12491, "450.1250"}, {450.1251, "450.1250"},
      {450.0199, "450.0200"},   {450.0049, "450.0050"},  {449.9999, "450.0000"},  {450.0999, "450.1000"},
      {450.0001, "450.0000"},   {150.0125, "150.0125"},  {450.0, "450.0000"},     {175.00625, "175.0062"},
      {0.0, "000.0000"},        {100.0, "000.0000"},     {-450.0, "000.0000"},    {100.5, "100.5000"},
      {999.99999, "1000.0000"},
  };
  for (auto [mhz, text] : cases) EXPECT_EQ(frequency_text(mhz), text) << mhz;
}

}  // namespace
}  // namespace qm590
