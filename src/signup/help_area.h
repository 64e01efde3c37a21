#pragma once

#include <string_view>

#include "shell/console.h"

namespace netmeridian {

// The applicant form's help area: rows 19 to 21 below the form frame.
inline constexpr int kHelpFirstRow = 19;
// Every help line is filled out to this width, so a block always covers
// whatever the previous block or question left on these rows.
inline constexpr int kHelpWidth = 69;

struct HelpBlock {
  std::string_view line1;
  std::string_view line2;
  std::string_view line3;
};

// Writes the three lines from column 1 of row 19 downwards, each filled out
// with blanks to the help width; the cursor ends at row 22, column 1.
void ShowHelpBlock(Console& console, const HelpBlock& block);

}  // namespace netmeridian
