/*
 * Overwrites the form's three help rows in place, so the form above stays untouched.
 */
#include "signup/help_area.h"

#include <string>

namespace netmeridian {

namespace {

std::string FilledOut(std::string_view line) {
  std::string text(line);
  // Without this test, resize would cut a line longer than 69 characters.
  if (text.size() < static_cast<std::size_t>(kHelpWidth)) text.resize(kHelpWidth, ' ');
  return text;
}

}  // namespace

void ShowHelpBlock(Console& console, const HelpBlock& block) {
  console.Locate(kHelpFirstRow, 1);
  console.PrintLine(FilledOut(block.line1));
  console.PrintLine(FilledOut(block.line2));
  console.PrintLine(FilledOut(block.line3));
}

}  // namespace netmeridian
