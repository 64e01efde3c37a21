/*
 * Draws the screens into the curses window and reads the keys. Text comes in as code page 437 with
 * rows and columns counted from 1; PutText turns it into UTF-8 and curses' zero-based positions.
 * Drawing and SetCursorLook only record what is wanted, and WaitForKey brings the terminal up to
 * date before it blocks. A screen that is not followed by a key wait therefore needs a refresh
 * from its caller. Curses must be started and SetUpColours called before anything is drawn.
 */
#include "reference_screens.h"

#include <curses.h>
#include <term.h>

#include <cstdio>
#include <string>

#include "shell/banner_letters.h"
#include "shell/settings.h"

namespace reference {

namespace {

// The code page 437 characters the screens use, and their glyphs.
std::string Utf8Of(unsigned char code) {
  // A code above 127 needs its own case here: the default passes the byte through unchanged, which
  // is valid UTF-8 only for ASCII.
  switch (code) {
    case 201: return "\u2554";
    case 187: return "\u2557";
    case 200: return "\u255a";
    case 188: return "\u255d";
    case 205: return "\u2550";
    case 186: return "\u2551";
    case 219: return "\u2588";
    default: return std::string(1, static_cast<char>(code));
  }
}

std::string Repeat(std::string_view text, int count) {
  std::string out;
  for (int index = 0; index < count; ++index) out += text;
  return out;
}

const std::string kVertical = "\xba";
const std::string kHorizontal = "\xcd";

CursorLook shownLook = CursorLook::kHidden;
CursorLook wantedLook = CursorLook::kLine;
// False until the first key wait, so that the first look is sent whatever shownLook says.
bool lookKnown = false;

// The cursor's shape has no curses call; the terminfo extension Ss (the
// DECSCUSR of xterm) is what ncurses programs use for it.
void SendCursorShape(CursorLook look) {
  static char* setShape = tigetstr(const_cast<char*>("Ss"));
  // tigetstr gives null for a capability the terminal lacks and -1 for a name that is not a string
  // capability; either way the shape is left alone.
  if (setShape == nullptr || setShape == reinterpret_cast<char*>(-1)) return;
  // In DECSCUSR 1 is a blinking block and 3 a blinking underline.
  putp(tiparm(setShape, look == CursorLook::kBlock ? 1 : 3));
  // putp writes through stdout, so without the flush the shape could stay buffered while getch
  // waits.
  std::fflush(stdout);
}

void ApplyCursorLook() {
  if (lookKnown && shownLook == wantedLook) return;
  // A hidden cursor needs no shape. Going from line to block sends 1, hiding sends nothing, and
  // showing the line again sends 3.
  const bool shapeChanges = wantedLook != CursorLook::kHidden &&
                            (!lookKnown || shownLook == CursorLook::kHidden ||
                             shownLook != wantedLook);
  curs_set(wantedLook == CursorLook::kHidden ? 0 : 1);
  refresh();
  if (shapeChanges) SendCursorShape(wantedLook);
  shownLook = wantedLook;
  lookKnown = true;
}

}  // namespace

void SetUpColours() {
  start_color();
  // Pair 0 as the terminal's own colours: ncurses resets to it after every
  // refresh, and this keeps that reset short.
  use_default_colors();
  init_pair(kNormal, COLOR_WHITE, COLOR_BLUE);
  init_pair(kField, COLOR_BLUE, COLOR_WHITE);
  // With fewer than 16 colours this falls back to plain white, the same as kNormal.
  init_pair(kBright, COLORS >= 16 ? 15 : COLOR_WHITE, COLOR_BLUE);
  // Gives the window a blue background, so erase() leaves blue blanks instead of the terminal's
  // own colour.
  bkgd(' ' | COLOR_PAIR(kNormal));
  attrset(COLOR_PAIR(kNormal));
}

void MoveTo(int row, int column) { move(row - 1, column - 1); }

void PutText(int row, int column, std::string_view cp437Text) {
  std::string utf8;
  for (char code : cp437Text) utf8 += Utf8Of(static_cast<unsigned char>(code));
  mvaddstr(row - 1, column - 1, utf8.c_str());
}

void DrawBanner() {
  const netmeridian::LetterBlock first = netmeridian::BannerFirstBlock();
  const netmeridian::LetterBlock second = netmeridian::BannerSecondBlock();
  PutText(2, 4, first[0] + " (07/01/91)");
  for (int row = 1; row < 5; ++row) PutText(2 + row, 4, first[static_cast<std::size_t>(row)]);
  // The box is 26 columns wide inside. The blanks and "(VOICE)" take 14, so the number must have
  // 12 characters for the right border to line up.
  const std::string number = "   " + std::string(netmeridian::settings::customerServiceNumber) +
                             " (VOICE)   ";
  const std::string inner[] = {" Low Cost Alternative For ", "       Long Distance      ",
                               "         Modem Use        ", number};
  PutText(8, 7, "\xc9" + Repeat(kHorizontal, 26) + "\xbb");
  for (int row = 0; row < 4; ++row) {
    PutText(9 + row, 7, kVertical + inner[row] + kVertical);
  }
  for (int row = 0; row < 5; ++row) PutText(8 + row, 42, second[static_cast<std::size_t>(row)]);
  PutText(13, 7, "\xc8" + Repeat(kHorizontal, 26) + "\xbc");
  PutText(14, 15, "Netmeridian Communications Incorporated");
  PutText(16, 3, netmeridian::settings::bannerNoticeLine);
  MoveTo(18, 1);
}

void DrawMenuFrame() {
  static const char* const kItems[] = {
      "1. General Description Of Service",      "2. Connected Bulletin Board Systems",
      "3. Cities With Outdial Capability",      "4. Customer Service Hours Of Operation",
      "5. Display List Of Supported Exchanges", "6. Sign Up For Netmeridian Service",
      "7. End Program"};
  PutText(2, 3, "\xc9" + Repeat(kHorizontal, 70) + "\xbb");
  for (int row = 3; row <= 14; ++row) {
    // The sides match the corners: the left one is in column 3, and 70 bars put the right one in
    // column 74.
    PutText(row, 3, kVertical);
    PutText(row, 74, kVertical);
  }
  PutText(3, 12, "N E T M E R I D I A N  N E T W O R K  S E R V I C E S");
  for (int item = 0; item < 7; ++item) PutText(5 + item, 18, kItems[item]);
  PutText(13, 26, "Enter your selection");
  PutText(15, 3, "\xc8" + Repeat(kHorizontal, 70) + "\xbc");
  MoveTo(16, 1);
}

void DrawFormFrame() {
  static const char* const kLabels[] = {
      "Name            :", "Street Address  :", "City, ST, ZIP   :", "Home Telephone  :",
      "Work Telephone  :", "Occupation      :", "Social Security#:", "Payment Method  :",
      "Credit Card #   :", "Expiration Date :", "Account Type    :", "Baud Rate       :",
      "Modem Type      :"};
  PutText(2, 3, "The following information is required to create an account");
  PutText(3, 1, "\xc9" + Repeat(kHorizontal, 70) + "\xbb");
  for (int index = 0; index < 13; ++index) {
    PutText(4 + index, 1, kVertical);
    // Each label is 17 characters wide, so an entry field begins in column 20, where the caller
    // places its editors.
    PutText(4 + index, 3, kLabels[index]);
    PutText(4 + index, 72, kVertical);
  }
  PutText(10, 33, "Password:");
  PutText(13, 33, "Cardholder:");
  PutText(17, 1, "\xc8" + Repeat(kHorizontal, 70) + "\xbc");
  MoveTo(18, 1);
}

void PressAnyKeyPrompt() {
  PutText(23, 20, "[ Press A Key To Continue ]");
  WaitForKey();
  // Blanks exactly the 27 characters of the prompt; the change shows with the next refresh.
  PutText(23, 20, std::string(27, ' '));
  MoveTo(24, 1);
}

void DrawPrinterWarning() {
  PutText(2, 1, "Please make sure that your printer has paper in it and is turned on.");
  PutText(3, 1, "You will be prompted for some answers about yourself and a members agreement");
  PutText(4, 1, "will be printed.");
  MoveTo(5, 1);
}

void WriteHelpBlock(std::string_view first, std::string_view second, std::string_view third) {
  const std::string_view texts[] = {first, second, third};
  for (int index = 0; index < 3; ++index) {
    std::string line(texts[index]);
    // Padding to 69 wipes the rest of a longer earlier line, and an empty text clears its whole
    // row. Anything beyond 69 characters is cut.
    line.resize(69, ' ');
    PutText(19 + index, 1, line);
  }
  MoveTo(22, 1);
}

void DrawThankYouScreen() {
  erase();
  DrawBanner();
  attrset(COLOR_PAIR(kBright) | A_BLINK);
  PutText(19, 15, "Thank You For Investigating Netmeridian");
  // Ends the blinking, which would otherwise carry over to later text.
  attrset(COLOR_PAIR(kNormal));
  MoveTo(20, 1);
  SetCursorLook(CursorLook::kHidden);
}

void SetCursorLook(CursorLook look) { wantedLook = look; }

int WaitForKey() {
  refresh();
  // Comes after the refresh so that the screen's contents are in place before the cursor's look
  // changes.
  ApplyCursorLook();
  const int key = getch();
  // Raw mode delivers Ctrl+C as code 3 instead of a signal. Throwing lets main reach endwin and
  // restore the terminal; 130 is the shell's usual status for an interrupt, 128 + 2.
  if (key == 3) throw ReferenceExit{130};  // Ctrl+C in raw mode: Break
  return key;
}

}  // namespace reference
