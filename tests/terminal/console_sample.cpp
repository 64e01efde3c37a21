/*
 * Draws a fixed screen for the console tests and replays written bytes through a fresh terminal
 * emulator, so the bytes passed must include everything the row depends on.
 */
#include "terminal/console_sample.h"

#include "vt/vt_screen.h"

namespace netmeridian::test_support {

void DrawSample(Console& console) {
  console.SetColor(7, 1);
  console.ClearScreen();
  console.Locate(3, 10);
  console.PrintText("Enter your selection");
  console.Locate(13, 48, 1, 7, 7);
}

std::string ShownRow(std::string_view written, int row) {
  VtScreen terminal;
  terminal.Feed(written);
  std::string text;
  for (int column = 1; column <= 80; ++column) text += terminal.At(row, column).glyph;
  return text;
}

}  // namespace netmeridian::test_support
