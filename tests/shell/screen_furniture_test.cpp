#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_console.h"
#include "shell/screen_furniture.h"
#include "shell/settings.h"
#include "support/screen_text.h"

namespace netmeridian {
namespace {

using test_support::Readable;
using test_support::RowTrimmed;
using test_support::Text;

// Collects the rows from first to last, both included, so that a whole block compares in one
// assertion. Trailing blanks are trimmed, so a blank row comes back as an empty string.
std::vector<std::string> ReadableRows(const ScreenModel& screen, int first, int last) {
  std::vector<std::string> rows;
  for (int row = first; row <= last; ++row) rows.push_back(Readable(RowTrimmed(screen, row)));
  return rows;
}

TEST(DrawMenuFrame, RowsAsDrawnAfterAClearedScreen) {
  MemoryConsole console;
  console.SetColor(7, 1);
  console.ClearScreen();
  DrawMenuFrame(console);
  const std::string edge = "  |" + std::string(70, ' ') + "|";
  // 14 blanks plus a text padded to 56 fill the 70 columns between the edges. The text may have at
  // most 56 characters, because size() is unsigned and a larger one would wrap the difference.
  auto item = [](const std::string& text) {
    return "  |" + std::string(14, ' ') + text + std::string(56 - text.size(), ' ') + "|";
  };
  const std::vector<std::string> expected = {
      "",
      "  +" + std::string(70, '=') + "+",
      // Title in columns 12 to 64, edge in column 74.
      "  |        N E T M E R I D I A N  N E T W O R K  S E R V I C E S" + std::string(9, ' ') +
          "|",
      edge,
      item("1. General Description Of Service"),
      item("2. Connected Bulletin Board Systems"),
      item("3. Cities With Outdial Capability"),
      item("4. Customer Service Hours Of Operation"),
      item("5. Display List Of Supported Exchanges"),
      item("6. Sign Up For Netmeridian Service"),
      item("7. End Program"),
      edge,
      "  |" + std::string(22, ' ') + "Enter your selection" + std::string(28, ' ') + "|",
      edge,
      "  +" + std::string(70, '=') + "+",
  };
  // The 15 entries stand for rows 1 to 15. The first is the blank row above the frame, so the
  // seven items fall in rows 5 to 11 and the prompt in row 13.
  EXPECT_EQ(ReadableRows(console.Screen(), 1, 15), expected);
  // Readable shows all four corners as +, so swapped corners would pass the comparison above; only
  // the codes tell them apart.
  EXPECT_EQ(console.Screen().At(2, 3).character, 201);
  EXPECT_EQ(console.Screen().At(2, 74).character, 187);
  EXPECT_EQ(console.Screen().At(15, 3).character, 200);
  EXPECT_EQ(console.Screen().At(15, 74).character, 188);
  EXPECT_EQ(Text(console.Screen(), 13, 26, 20), "Enter your selection");
  EXPECT_EQ(Text(console.Screen(), 13, 46, 28), std::string(28, ' '));
  EXPECT_EQ(console.CursorRow(), 16);
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_TRUE(test_support::AllCells(console.Screen(), 1, 25, 7, 1));
}

TEST(DrawFormFrame, LabelsAndEdges) {
  MemoryConsole console;
  console.SetColor(7, 1);
  console.ClearScreen();
  // The cursor starts in row 20, yet the frame is expected in rows 2 to 17: its place must not
  // depend on where the cursor was.
  console.Locate(20, 5);
  DrawFormFrame(console);
  const ScreenModel& screen = console.Screen();
  EXPECT_EQ(RowTrimmed(screen, 1), "");
  EXPECT_EQ(RowTrimmed(screen, 2), "  The following information is required to create an account");
  EXPECT_EQ(Readable(RowTrimmed(screen, 3)), "+" + std::string(70, '=') + "+");
  EXPECT_EQ(Readable(RowTrimmed(screen, 17)), "+" + std::string(70, '=') + "+");
  const std::vector<std::string> labels = {
      "Name            :", "Street Address  :", "City, ST, ZIP   :", "Home Telephone  :",
      "Work Telephone  :", "Occupation      :", "Social Security#:", "Payment Method  :",
      "Credit Card #   :", "Expiration Date :", "Account Type    :", "Baud Rate       :",
      "Modem Type      :"};
  for (int row = 4; row <= 16; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(screen.At(row, 1).character, 186);
    EXPECT_EQ(screen.At(row, 72).character, 186);
    // Row 4 maps to label 0 and row 16 to label 12. A label fills columns 3 to 19, and the 13
    // blanks after it reach column 32, just before the second label that rows 10 and 13 carry at
    // column 33.
    EXPECT_EQ(Text(screen, row, 3, 17), labels[static_cast<std::size_t>(row - 4)]);
    EXPECT_EQ(Text(screen, row, 20, 13), std::string(13, ' '));
  }
  EXPECT_EQ(Text(screen, 10, 33, 9), "Password:");
  EXPECT_EQ(Text(screen, 13, 33, 11), "Cardholder:");
  // 28 blanks from column 44 reach column 71, right up to the edge in column 72.
  EXPECT_EQ(Text(screen, 10, 44, 28), std::string(28, ' '));
  EXPECT_EQ(console.CursorRow(), 18);
  EXPECT_EQ(console.CursorColumn(), 1);
}

TEST(DrawBanner, Layout) {
  MemoryConsole console;
  console.SetColor(7, 1);
  console.ClearScreen();
  DrawBanner(console);
  const ScreenModel& screen = console.Screen();
  EXPECT_EQ(console.CursorRow(), 18);
  EXPECT_EQ(console.CursorColumn(), 1);
  for (int row = 18; row <= 25; ++row) EXPECT_EQ(RowTrimmed(screen, row), "") << row;

  const std::string box = "      +" + std::string(26, '=') + "+";
  // The box ends in column 34 and seven blanks follow. The comparison stops at column 41 because
  // the second letter block begins in column 42.
  EXPECT_EQ(Readable(Text(screen, 8, 1, 41)), box + std::string(7, ' '));
  EXPECT_EQ(Readable(Text(screen, 9, 1, 41)), "      | Low Cost Alternative For |       ");
  EXPECT_EQ(Readable(Text(screen, 10, 1, 41)), "      |       Long Distance      |       ");
  EXPECT_EQ(Readable(Text(screen, 11, 1, 41)), "      |         Modem Use        |       ");
  EXPECT_EQ(Readable(Text(screen, 12, 1, 41)),
            "      |   " + std::string(settings::customerServiceNumber) + " (VOICE)   |       ");
  EXPECT_EQ(Readable(RowTrimmed(screen, 13)), box);
  EXPECT_EQ(RowTrimmed(screen, 14), "              Netmeridian Communications Incorporated");
  EXPECT_EQ(RowTrimmed(screen, 15), "");
  EXPECT_EQ(RowTrimmed(screen, 16), "  " + std::string(settings::bannerNoticeLine));
  EXPECT_EQ(RowTrimmed(screen, 17), "");
  EXPECT_EQ(RowTrimmed(screen, 7), "");
  EXPECT_EQ(RowTrimmed(screen, 1), "");

  // The first letter block: rows 2 to 6 from column 4, the date directly
  // behind its first row, everything by column 68.
  const std::string row2 = RowTrimmed(screen, 2);
  // Ends the test on a shorter row, where size() - 11 would wrap and substr would throw.
  ASSERT_GE(row2.size(), 11u);
  EXPECT_EQ(row2.substr(row2.size() - 11), " (07/01/91)");
  EXPECT_LE(row2.size(), 68u);
  for (int row = 2; row <= 6; ++row) {
    SCOPED_TRACE(row);
    const std::string text = RowTrimmed(screen, row);
    // Only row 2 carries the date; its 11 characters come off so that the loop below meets nothing
    // but blanks and blocks.
    const std::string letters = row == 2 ? text.substr(0, text.size() - 11) : text;
    EXPECT_EQ(letters.substr(0, 3), "   ");
    // Without the cast, a signed char would hold 219 as -37 and the comparison would fail.
    EXPECT_EQ(static_cast<unsigned char>(letters[3]), 219) << "block starts in column 4";
    for (char c : letters) EXPECT_TRUE(c == ' ' || static_cast<unsigned char>(c) == 219);
  }
  // The second block: rows 8 to 12 from column 42, ending by column 66.
  for (int row = 8; row <= 12; ++row) {
    SCOPED_TRACE(row);
    const std::string text = RowTrimmed(screen, row);
    EXPECT_LE(text.size(), 66u);
    EXPECT_EQ(static_cast<unsigned char>(text[41]), 219) << "block starts in column 42";
    // Index 41 is column 42, so the box text to the left is not held to blanks and blocks.
    for (char c : text.substr(41)) EXPECT_TRUE(c == ' ' || static_cast<unsigned char>(c) == 219);
  }
}

}  // namespace
}  // namespace netmeridian
