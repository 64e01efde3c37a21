#pragma once

#include <string>
#include <string_view>

#include "shell/console.h"

namespace netmeridian::test_support {

// A screen to draw in the console tests: "Enter your selection" at row 3,
// column 10, light grey on blue, the cursor at row 13, column 48.
void DrawSample(Console& console);

// A row of the terminal as a user sees it after `written`, the bytes the
// console wrote.
std::string ShownRow(std::string_view written, int row);

}  // namespace netmeridian::test_support
