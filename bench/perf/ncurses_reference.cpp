// The Netmeridian console's start screen, main menu and the first fields of
// the applicant form, written on ncurses as a user would write them: the
// yardstick of the byte and start-up benchmarks. It draws the same cells in
// the same colours and edits its fields with the same keys.
//
// Dialogue: the start screen waits for a key; the menu takes one digit and
// Enter. 7 shows the thank-you screen and ends; 6 shows the printer warning,
// waits for a key, draws the form frame and asks the name (24 letters, row
// 4, column 20) and the street address (24 characters, row 5) with their
// help blocks, then ends; any other answer shows the prompt and the menu
// again. Ctrl+C ends the program at any key wait.
#include <curses.h>

#include <clocale>

#include "reference_field.h"
#include "reference_screens.h"

namespace {

using namespace reference;

void RunFormStart() {
  erase();
  DrawPrinterWarning();
  WaitForKey();
  erase();
  DrawFormFrame();
  WriteHelpBlock("Netmeridian offers accounts to individuals only. Company or BBS names",
                 "are not acceptable. Please enter your first name, middle initial, and",
                 "last name.");
  EditField(4, 20, std::string(24, '@'));
  WriteHelpBlock("Agreements are acceptable with street addresses only. Do NOT enter a",
                 "Post Office Box number.", "");
  EditField(5, 20, std::string(24, '#'));
  throw ReferenceExit{0};
}

[[noreturn]] void RunMenu() {
  attrset(COLOR_PAIR(kNormal));
  erase();
  DrawBanner();
  PressAnyKeyPrompt();
  for (;;) {
    erase();
    DrawMenuFrame();
    const std::string answer = EditField(13, 48, "9");
    if (answer == "7") {
      DrawThankYouScreen();
      refresh();
      throw ReferenceExit{0};
    }
    if (answer == "6") RunFormStart();
    PressAnyKeyPrompt();
  }
}

}  // namespace

int main() {
  std::setlocale(LC_ALL, "");
  initscr();
  raw();
  noecho();
  keypad(stdscr, TRUE);
  set_escdelay(25);
  SetUpColours();
  int status = 0;
  try {
    RunMenu();
  } catch (const ReferenceExit& exit) {
    status = exit.status;
  }
  endwin();
  return status;
}
