#pragma once

#include <string>
#include <vector>

#include "shell/screen_model.h"

namespace netmeridian::test_support {

// A row of the screen as text (80 characters, code page 437 bytes).
std::string Row(const ScreenModel& screen, int row);
// A row with its trailing blanks removed, for comparing with literal text.
std::string RowTrimmed(const ScreenModel& screen, int row);
// Rows `first` to `last`, trimmed.
std::vector<std::string> Rows(const ScreenModel& screen, int first, int last);
// The characters of `length` cells from (row, column).
std::string Text(const ScreenModel& screen, int row, int column, int length);

// Colours as "fg/bg" or "fg/bg blink", for readable failure messages.
std::string Colours(const Cell& cell);
// True when every cell of the row range has these colours.
bool AllCells(const ScreenModel& screen, int firstRow, int lastRow, int foreground, int background,
              bool blink = false);

// Replaces code page 437 box and block characters by readable stand-ins
// ("+" corners, "=" horizontal, "|" vertical, "#" block) for literal tables.
std::string Readable(std::string text);

}  // namespace netmeridian::test_support
