/*
 * Draws the fixed parts of the banner, the main menu and the signup form, row by row through
 * PrintLine. Box rows are brought to a set width before the right edge is added, which keeps the
 * edges in line. The banner and the menu start where the cursor stands, while the form places
 * itself from row 2. None of them sets a colour or clears the screen, so both are up to the
 * caller.
 */
#include "shell/screen_furniture.h"

#include <string>

#include "shell/banner_letters.h"
#include "shell/settings.h"

namespace netmeridian {

namespace {

// `count` must not be negative: the cast would make it a huge length and the string constructor
// would throw.
std::string Repeat(char character, int count) {
  return std::string(static_cast<std::size_t>(count), character);
}

std::string Spaces(int count) { return Repeat(' ', count); }

std::string PadRight(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// The 26 inner columns of the banner box: the voice number centred, with
// " (VOICE)" behind it. A 12-character number gets three blanks each side.
std::string BannerNumberLine() {
  const std::string text = std::string(settings::customerServiceNumber) + " (VOICE)";
  constexpr std::size_t kInner = 26;
  if (text.size() >= kInner) return text.substr(0, kInner);
  // An odd blank goes to the right: 21 characters leave 5 blanks, 2 before the text and 3 after
  // it.
  const std::size_t left = (kInner - text.size()) / 2;
  return PadRight(Spaces(static_cast<int>(left)) + text, kInner);
}

// Menu box rows are 74 columns: two blanks, the left edge in column 3, the
// right edge in column 74.
std::string MenuRow(std::string_view inner) {
  // The glyph is wrapped in a string because a literal plus a single character would be pointer
  // arithmetic.
  return "  " + std::string(1, glyphs::kVertical) + PadRight(std::string(inner), 70) +
         glyphs::kVertical;
}

}  // namespace

void DrawBanner(Console& console) {
  const LetterBlock first = BannerFirstBlock();
  const LetterBlock second = BannerSecondBlock();
  const std::string boxSide(1, glyphs::kVertical);
  // Six blanks and a 28-column box end in column 34, so with this gap the second block starts in
  // column 42.
  const std::string gap = Spaces(7);
  const std::string indent = Spaces(6);

  console.PrintLine(" ");
  console.PrintLine("   " + first[0] + " (07/01/91)");
  for (std::size_t row = 1; row < first.size(); ++row) console.PrintLine("   " + first[row]);
  console.PrintLine("");
  // Rows 0 to 4 of the second block stand beside the top edge and the four text rows, so it needs
  // at least five rows.
  console.PrintLine(indent + glyphs::kTopLeft + Repeat(glyphs::kHorizontal, 26) + glyphs::kTopRight +
                    gap + second[0]);
  console.PrintLine(indent + boxSide + " Low Cost Alternative For " + boxSide + gap + second[1]);
  console.PrintLine(indent + boxSide + "       Long Distance      " + boxSide + gap + second[2]);
  console.PrintLine(indent + boxSide + "         Modem Use        " + boxSide + gap + second[3]);
  console.PrintLine(indent + boxSide + BannerNumberLine() + boxSide + gap + second[4]);
  console.PrintLine(indent + glyphs::kBottomLeft + Repeat(glyphs::kHorizontal, 26) +
                    glyphs::kBottomRight);
  console.PrintLine("              Netmeridian Communications Incorporated");
  console.PrintLine("");
  console.PrintLine("  " + std::string(settings::bannerNoticeLine));
  console.PrintLine("");
}

void DrawMenuFrame(Console& console) {
  const std::string blankRow = MenuRow("");
  auto item = [](std::string_view text) { return MenuRow(Spaces(14) + std::string(text)); };

  // An empty PrintLine only moves the cursor down; cells already on that row stay. The menu takes
  // 15 rows in all, so a start below row 10 scrolls the screen.
  console.PrintLine("");
  console.PrintLine("  " + std::string(1, glyphs::kTopLeft) + Repeat(glyphs::kHorizontal, 70) +
                    glyphs::kTopRight);
  console.PrintLine(
      MenuRow(Spaces(8) + "N E T M E R I D I A N  N E T W O R K  S E R V I C E S"));
  console.PrintLine(blankRow);
  console.PrintLine(item("1. General Description Of Service"));
  console.PrintLine(item("2. Connected Bulletin Board Systems"));
  console.PrintLine(item("3. Cities With Outdial Capability"));
  console.PrintLine(item("4. Customer Service Hours Of Operation"));
  console.PrintLine(item("5. Display List Of Supported Exchanges"));
  console.PrintLine(item("6. Sign Up For Netmeridian Service"));
  console.PrintLine(item("7. End Program"));
  console.PrintLine(blankRow);
  console.PrintLine(MenuRow(Spaces(22) + "Enter your selection"));
  console.PrintLine(blankRow);
  console.PrintLine("  " + std::string(1, glyphs::kBottomLeft) + Repeat(glyphs::kHorizontal, 70) +
                    glyphs::kBottomRight);
}

void DrawFormFrame(Console& console) {
  struct LabelRow {
    std::string_view label;
    std::string_view secondLabel;
  };
  // Table order is row order: with the top edge on row 3, Name falls on row 4 and Modem Type on
  // row 16. A row put in between moves those below it.
  static constexpr LabelRow kRows[] = {
      {"Name            :", ""},  {"Street Address  :", ""}, {"City, ST, ZIP   :", ""},
      {"Home Telephone  :", ""},  {"Work Telephone  :", ""}, {"Occupation      :", ""},
      {"Social Security#:", "Password:"},                   {"Payment Method  :", ""},
      {"Credit Card #   :", ""},  {"Expiration Date :", "Cardholder:"},
      {"Account Type    :", ""},  {"Baud Rate       :", ""}, {"Modem Type      :", ""},
  };

  console.Locate(2, 1);
  console.PrintLine("  The following information is required to create an account");
  console.PrintLine(std::string(1, glyphs::kTopLeft) + Repeat(glyphs::kHorizontal, 70) +
                    glyphs::kTopRight);
  for (const LabelRow& row : kRows) {
    // Label from column 3, second label from column 33, edges in 1 and 72.
    std::string inner = " " + std::string(row.label);
    // The edge and 31 inner columns come before it, which gives column 33.
    if (!row.secondLabel.empty()) inner = PadRight(inner, 31) + std::string(row.secondLabel);
    console.PrintLine(std::string(1, glyphs::kVertical) + PadRight(inner, 70) + glyphs::kVertical);
  }
  console.PrintLine(std::string(1, glyphs::kBottomLeft) + Repeat(glyphs::kHorizontal, 70) +
                    glyphs::kBottomRight);
}

}  // namespace netmeridian
