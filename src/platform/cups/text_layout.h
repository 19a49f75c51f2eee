#pragma once
// How a plain text job is laid out on the paper: the print service's text
// filter sets its lines per inch and characters per inch, and the margins of
// the printable area, from the job's options. From the paper and its margins
// these options make a given number of lines fill the printable height and a
// given number of columns fit its width.

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qm590::platform {

// A paper size and its margins as the print service gives them, in
// hundredths of a millimetre.
struct PaperSize {
  std::string media;  // its name for the service ("iso_a4_210x297mm")
  int width = 0;
  int length = 0;
  int bottom = 0;
  int left = 0;
  int right = 0;
  int top = 0;
};

// A4 with the text filter's own margins (a quarter inch at the sides, half
// an inch at the top and the bottom): the paper assumed when the service
// does not say.
PaperSize fallback_paper();

using JobOptions = std::vector<std::pair<std::string, std::string>>;

// The options that lay `lines` lines by `columns` columns out on the
// printable area of `paper` (the fallback when the service named none):
// media, page-top, page-bottom, page-left, page-right in points, lpi, cpi.
JobOptions text_layout(const std::optional<PaperSize>& paper, int lines, int columns);

}  // namespace qm590::platform
