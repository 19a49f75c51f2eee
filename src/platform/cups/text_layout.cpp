#include "platform/cups/text_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qm590::platform {
namespace {

// The service rounds sizes to hundredths of a millimetre (0.028 pt); a value
// within that of a whole point is that point.
constexpr double rounding_slack = 0.03;

double points(int hundredths_mm) { return hundredths_mm * 72.0 / 2540.0; }

// Margins round up, so that no text goes where the printer cannot print; the
// paper rounds down.
int margin_points(int hundredths_mm) {
  return std::max(0, static_cast<int>(std::ceil(points(hundredths_mm) - rounding_slack)));
}
int paper_points(int hundredths_mm) {
  return static_cast<int>(std::floor(points(hundredths_mm) + rounding_slack));
}

// Units per inch, in thousandths, for `count` units over `extent` points.
// The filter counts whole lines (and columns) that fit, in single precision
// and on a paper length of its own that may differ by a point from ours:
// aiming at count + 1/2 keeps its count at exactly `count` either way.
long per_inch_thousandths(int count, int extent) {
  return std::lround((count + 0.5) * 72.0 * 1000.0 / std::max(extent, 1));
}

std::string thousandths_text(long value) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld.%03ld", value / 1000, value % 1000);
  return text;
}

// Pica (10 cpi) is the widest type a text page uses, 20 cpi the narrowest
// that stays legible; 80 columns on narrower paper wrap.
constexpr long min_cpi = 10'000;
constexpr long max_cpi = 20'000;

}  // namespace

PaperSize fallback_paper() { return {"iso_a4_210x297mm", 21000, 29700, 1270, 635, 635, 1270}; }

JobOptions text_layout(const std::optional<PaperSize>& given, int lines, int columns) {
  const PaperSize paper = given.value_or(fallback_paper());
  const int top = margin_points(paper.top);
  const int bottom = margin_points(paper.bottom);
  const int left = margin_points(paper.left);
  const int right = margin_points(paper.right);
  const int height = paper_points(paper.length) - top - bottom;
  const int width = paper_points(paper.width) - left - right;
  const long cpi = std::clamp(per_inch_thousandths(columns, width), min_cpi, max_cpi);
  return {
      {"media", paper.media},
      {"page-top", std::to_string(top)},
      {"page-bottom", std::to_string(bottom)},
      {"page-left", std::to_string(left)},
      {"page-right", std::to_string(right)},
      {"lpi", thousandths_text(per_inch_thousandths(lines, height))},
      {"cpi", thousandths_text(cpi)},
  };
}

}  // namespace qm590::platform
