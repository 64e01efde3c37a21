#pragma once

#include <string>
#include <string_view>

// The screens of the ncurses reference program: the same cells as the
// Netmeridian console draws, written the way an ncurses program would
// write them (mvaddstr into stdscr, one refresh per key wait). Rows and
// columns count from 1, as on the console.
namespace reference {

// Thrown where the program ends and caught in main, which gives the
// terminal back.
struct ReferenceExit {
  int status = 0;
};

enum ColourPair : short {
  kNormal = 1,  // light grey on blue
  kField = 2,   // blue on light grey, a field being edited
  kBright = 3,  // bright white on blue (with blink: the thank-you line)
};

void SetUpColours();
// Code page 437 text (box lines, full blocks) at a position, as UTF-8.
void PutText(int row, int column, std::string_view cp437Text);
void MoveTo(int row, int column);

void DrawBanner();
void DrawMenuFrame();
void DrawFormFrame();
// "[ Press A Key To Continue ]" on row 23, a key, the prompt erased.
void PressAnyKeyPrompt();
void DrawPrinterWarning();
// Three lines from row 19, each filled out to 69 columns.
void WriteHelpBlock(std::string_view first, std::string_view second, std::string_view third);
// The banner and the blinking thank-you line, cursor hidden on row 20.
void DrawThankYouScreen();

// The one key wait: brings the terminal up to date with the screen (and
// the cursor's shape) and blocks until a key comes. Ctrl+C ends the
// program as Break does.
int WaitForKey();

enum class CursorLook { kHidden, kLine, kBlock };
void SetCursorLook(CursorLook look);

}  // namespace reference
