/*
 * Runs the information screens on an in-memory console and compares the result with the exact
 * text, the colours and the final cursor position. Draw prepares a cleared console, calls the
 * screen function and hands back a copy of the cells; ExpectRows then walks that copy row by row.
 * Colour does half the work, since a blank that was written differs from a blank that was merely
 * cleared in its colours alone. The eligibility screen clears and recolours for itself, so its
 * tests drive a console directly instead of going through Draw.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "info/information_screens.h"
#include "support/memory_console.h"
#include "shell/settings.h"
#include "support/screen_text.h"

namespace netmeridian {
namespace {

using test_support::Colours;
using test_support::Row;
using test_support::Text;

// The screens write in whatever colours are in force. Clearing in 2 on 3 and
// drawing in 7 on 1 makes every written cell visible, so a row's exact
// extent (trailing blanks included) can be checked, not only its letters.
constexpr int kClearForeground = 2;
constexpr int kClearBackground = 3;

// Rows count from 1. The order of a list does not matter, since ExpectRows files each entry under
// its row number; of two entries for one row the later wins.
struct ExpectedRow {
  int row;
  std::string text;  // exactly as written, trailing blanks included
};

// Checks each listed row cell by cell: its characters, colour 7 on 1 over
// the written extent and the cleared colours after it. Rows not listed in
// `rows`, from 1 to `lastRowChecked`, must be untouched (an empty PrintLine
// writes no cell).
void ExpectRows(const ScreenModel& screen, const std::vector<ExpectedRow>& rows,
                int lastRowChecked) {
  // One larger than the screen, so that a row number indexes it directly and entry 0 stays unused.
  // A row that is not listed keeps an empty string, which the loop below reads as no written cell.
  // A row number above ScreenModel::kRows would write past the end.
  std::vector<std::string> expected(ScreenModel::kRows + 1);
  for (const ExpectedRow& row : rows) expected[row.row] = row.text;
  for (int row = 1; row <= lastRowChecked; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    const std::string& text = expected[row];
    // Must come before the padding below: 80 - text.size() is unsigned, so a text of 81 characters
    // would wrap round to a huge count. The assertion leaves ExpectRows at once, but the calling
    // test carries on.
    ASSERT_LE(text.size(), 80u);
    EXPECT_EQ(Row(screen, row), text + std::string(80 - text.size(), ' '));
    for (int column = 1; column <= 80; ++column) {
      // For the 23 characters of "connection every time. " columns 1 to 23 must be 7/1 and columns
      // 24 to 80 must be 2/3, so a lost trailing blank fails here although the padded text above
      // would still match.
      const bool written = column <= static_cast<int>(text.size());
      EXPECT_EQ(Colours(screen.At(row, column)),
                written ? "7/1" : std::to_string(kClearForeground) + "/" +
                                      std::to_string(kClearBackground))
          << "column " << column;
    }
  }
}

// Either output pointer may stay null when a test has no interest in the cursor.
ScreenModel Draw(const std::function<void(Console&)>& screen, int* endRow = nullptr,
                 int* endColumn = nullptr) {
  MemoryConsole console;
  console.SetColor(kClearForeground, kClearBackground);
  console.ClearScreen();
  console.SetColor(7, 1);
  screen(console);
  if (endRow) *endRow = console.CursorRow();
  if (endColumn) *endColumn = console.CursorColumn();
  // A screen run through here has to leave the colours as it found them, because the next text
  // printed would come out in them.
  EXPECT_EQ(console.Foreground(), 7);
  EXPECT_EQ(console.Background(), 1);
  return console.Screen();
}

TEST(ShowServiceDescription, RowsOneToTwentyTwo) {
  int endRow = 0;
  int endColumn = 0;
  const ScreenModel screen = Draw(ShowServiceDescription, &endRow, &endColumn);
  const std::vector<ExpectedRow> rows = {
      {2, "Netmeridian provides a way for you to connect with the most popular"},
      {3, "Bulletin Board Systems in the US very inexpensively."},
      {5, "To those living within a local telephone call of a the following cities,"},
      {6, "we offer the \"Netmeridian Leisure Time Account\"."},
      // City tables: cities from columns 1, 25 and 49; states in 14, 41 and 68.
      {8, "Milwaukee    WI         San Jose        CA      Washington         DC"},
      {9, "Seattle      WA         Fort Worth      TX      Houston            TX"},
      {10, "Atlanta      GA         Miami           FL      Los Angeles        CA"},
      {11, "Albuquerque  NM         Dallas          TX      Chicago            IL"},
      {12, "Miami        FL         Tampa           FL      Falls Church       VA"},
      {14, "You can select either 30 hours for $30.00 or 60 hours for $60.00 per month."},
      {16, "At the end of the month, any unused time is forfeited. All hours used "},
      {17, "over the 30 or 60 hours are charged at the rate of $3.00 per hour."},
      {18, std::string(74, '-')},
      {19, "If you do not live near a Netmeridian access number, we offer our"},
      {20, "\"Netmeridian Regular Account\". This type of account is charged"},
      {21, "$3.00 per hour, day or night."},
  };
  ExpectRows(screen, rows, 25);
  // The text ends in row 21, yet the cursor is in row 23: row 22 is passed with an empty line,
  // which writes no cell and so shows up only here.
  EXPECT_EQ(endRow, 23);
  EXPECT_EQ(endColumn, 1);
  // Code 34 is the plain straight double quote. In row 6 the 13 characters of "we offer the " put
  // the first one in column 14.
  EXPECT_EQ(screen.At(6, 14).character, 34);
  EXPECT_EQ(screen.At(6, 47).character, 34);
  EXPECT_EQ(screen.At(20, 1).character, 34);
  EXPECT_EQ(screen.At(20, 29).character, 34);
}

TEST(ShowConnectedBoards, RowsOneToTwentyOne) {
  int endRow = 0;
  int endColumn = 0;
  const ScreenModel screen = Draw(ShowConnectedBoards, &endRow, &endColumn);
  std::vector<ExpectedRow> rows = {
      {2, "The Following Bulletin Board Systems are directly connected to Netmeridian"},
      {18, "\"Connected BBS\" indicates that the BBS is directly connected"},
      {19, "to the network with a 56KBPS fiber optic digital link. This, coupled with"},
      {20, "Netmeridians high-speed dialup modems, insures a perfect, high-speed"},
      {21, "connection every time. "},
  };
  // Two of the twelve board rows written out in full; all twelve below.
  rows.push_back({4, "The Lighthouse BBS          Programming conferences and shareware files"});
  rows.push_back({15, "Small Business Forum        Accounting, taxes and office software"});
  // Indexes 1 to 10 fill rows 5 to 14 from the settings table, while the first and last boards
  // above are fixed text, so the column layout is also held to something the table cannot change.
  for (int index = 1; index < 11; ++index) {
    const settings::ConnectedBoard& board = settings::connectedBoards[index];
    // Pads the name to 28 columns so that the description starts in column 29: an 18-character
    // name gets 10 blanks. A name longer than 28 would wrap the unsigned count.
    rows.push_back({4 + index, std::string(board.name) +
                                   std::string(28 - board.name.size(), ' ') +
                                   std::string(board.description)});
  }
  ExpectRows(screen, rows, 25);
  // Row 4 is index 0 and row 15 is index 11, so the two boards written out above are compared with
  // the table as well.
  for (int row = 4; row <= 15; ++row) {
    const settings::ConnectedBoard& board = settings::connectedBoards[row - 4];
    EXPECT_EQ(Text(screen, row, 1, static_cast<int>(board.name.size())), board.name);
    EXPECT_EQ(Text(screen, row, 29, static_cast<int>(board.description.size())),
              board.description);
  }
  EXPECT_EQ(endRow, 22);
  EXPECT_EQ(endColumn, 1);
}

TEST(ShowOutdialCities, RowsOneToFourteen) {
  int endRow = 0;
  int endColumn = 0;
  const ScreenModel screen = Draw(ShowOutdialCities, &endRow, &endColumn);
  const std::vector<ExpectedRow> rows = {
      {2, "The Following Cities have Netmeridian Outdial Capability"},
      // Second entry from column 44.
      {4, "Albuquerque, New Mexico                    Los Angeles, California"},
      {5, "San Jose, California                       Seattle, Washington"},
      {6, "Chicago, Illinois                          Milwaukee, Wisconsin"},
      {7, "Atlanta, Georgia                           Tampa, Florida"},
      {8, "Miami, Florida                             Dallas, Texas"},
      {9, "Fort Worth, Texas                          Houston, Texas"},
      {10, "Northern VA, Southern MD, Washington, DC   Boston, Massachusetts"},
      {12, "You may place calls into the central dialing area of any of these cities."},
      {13, "There is no charge for local telephone calls. Your normal connect time  "},
      {14, "charge covers all outdial charges."},
  };
  ExpectRows(screen, rows, 25);
  EXPECT_EQ(endRow, 15);
  EXPECT_EQ(endColumn, 1);
}

TEST(ShowCustomerServiceHours, RowsOneToNine) {
  int endRow = 0;
  int endColumn = 0;
  const ScreenModel screen = Draw(ShowCustomerServiceHours, &endRow, &endColumn);
  const std::vector<ExpectedRow> rows = {
      {2, "The Netmeridian Customer Service Department is open from 8AM until 10PM,"},
      {3, "Monday - Friday, and 8AM - 8PM Saturdays. Hours are stated in Mountain Time."},
      {5, "The customer service/information/signup number is 800-555-0142!"},
      {7, "The local number is 505-555-0186!"},
      {9, "These are voice numbers. Please do not call them with your modem."},
  };
  ExpectRows(screen, rows, 25);
  // The position counts from 0, so 75 is column 76.
  EXPECT_EQ(Row(screen, 3).find_last_not_of(' '), 75u);  // 76 characters, the longest line
  EXPECT_EQ(endRow, 10);
  EXPECT_EQ(endColumn, 1);
}

// The eligibility screen clears the screen itself, in the colours in force,
// and switches to 7 on 1 after the blinking word: starting in 2 on 3 shows
// both the row 2 split and the extents of the later rows.
TEST(ShowLeisureTimeEligibility, RowsOneToElevenWithOnlyTheWordOnlyBlinking) {
  MemoryConsole console;
  console.SetColor(7, 1);
  // Text from before the call must be gone afterwards; the blank row 1 checked below shows that
  // the screen cleared it.
  console.PrintText("left over from the menu");
  console.SetColor(kClearForeground, kClearBackground);
  ShowLeisureTimeEligibility(console);
  // A reference, not a copy: the letter printed at the end of the test has to show through it.
  const ScreenModel& screen = console.Screen();

  const std::string before = "The Netmeridian Leisure Time account, if desired, is available ";
  EXPECT_EQ(Row(screen, 1), std::string(80, ' '));
  EXPECT_EQ(test_support::RowTrimmed(screen, 2), before + "only to those");
  for (int column = 1; column <= 80; ++column) {
    SCOPED_TRACE("row 2 column " + std::to_string(column));
    const std::string colours = Colours(screen.At(2, column));
    // The text before the blinking word is 63 characters long, so "only" takes columns 64 to 67
    // and the nine characters of " to those" end in column 76.
    if (column <= 63) {
      EXPECT_EQ(colours, "2/3");
    } else if (column <= 67) {
      EXPECT_EQ(colours, "15/1 blink");  // "only"
    } else if (column <= 76) {
      EXPECT_EQ(colours, "7/1");  // " to those"
    } else {
      EXPECT_EQ(colours, "2/3");
    }
  }
  std::vector<ExpectedRow> rows = {
      {3, "residing within the local telephone dialing area of the following cities:"},
      {5, "Milwaukee    WI         San Jose        CA      Greater Washington DC"},
      {6, "Seattle      WA         Fort Worth      TX      Houston            TX"},
      {7, "Atlanta      GA         Miami           FL      Los Angeles        CA"},
      {8, "Albuquerque  NM         Dallas          TX      Chicago            IL"},
      {9, "Miami        FL         Tampa           FL      "},  // 48 characters
  };
  for (int row = 3; row <= 25; ++row) {
    if (row == 3 || (row >= 5 && row <= 9)) continue;
    rows.push_back({row, ""});
  }
  // Row 2 was checked above; from row 3 on the same cell-by-cell check.
  std::vector<std::string> expected(26);
  for (const ExpectedRow& row : rows) expected[row.row] = row.text;
  // ExpectRows cannot do this, as it starts at row 1 and knows one colour for written cells, while
  // row 2 has three.
  for (int row = 3; row <= 25; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    const std::string& text = expected[row];
    EXPECT_EQ(Row(screen, row), text + std::string(80 - text.size(), ' '));
    for (int column = 1; column <= 80; ++column) {
      EXPECT_EQ(Colours(screen.At(row, column)),
                column <= static_cast<int>(text.size()) ? "7/1" : "2/3")
          << "column " << column;
    }
  }
  // Row 9 holds the last text, so two empty lines follow it.
  EXPECT_EQ(console.CursorRow(), 12);
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.Foreground(), 7);
  EXPECT_EQ(console.Background(), 1);
  // Nothing blinks after the call: the next text comes out in plain 7 on 1.
  console.PrintText("Y");
  EXPECT_EQ(Colours(screen.At(12, 1)), "7/1");
}

// The three city lists are separate tables, not one list shown three ways.
TEST(InformationScreens, TheThreeCityTablesDiffer) {
  const ScreenModel service = Draw(ShowServiceDescription);
  MemoryConsole eligibilityConsole;
  eligibilityConsole.SetColor(7, 1);
  ShowLeisureTimeEligibility(eligibilityConsole);
  const ScreenModel& eligibility = eligibilityConsole.Screen();
  const ScreenModel outdial = Draw(ShowOutdialCities);

  // The third city column is a 21-character field from column 49 to 69, with the state in its last
  // two cells.
  EXPECT_EQ(Text(service, 8, 49, 21), "Washington         DC");
  EXPECT_EQ(Text(eligibility, 5, 49, 21), "Greater Washington DC");
  EXPECT_EQ(Text(service, 12, 49, 21), "Falls Church       VA");
  EXPECT_EQ(Text(eligibility, 9, 49, 21), std::string(21, ' '));
  EXPECT_EQ(Text(outdial, 10, 44, 21), "Boston, Massachusetts");
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(test_support::RowTrimmed(service, row).find("Boston"), std::string::npos);
  }
}

// Each screen of the main menu leaves row 23 and below to the prompt.
TEST(InformationScreens, MenuScreensWriteNothingBelowRow22) {
  const std::vector<std::function<void(Console&)>> screens = {
      ShowServiceDescription, ShowConnectedBoards, ShowOutdialCities, ShowCustomerServiceHours};
  for (const auto& show : screens) {
    int endRow = 0;
    const ScreenModel screen = Draw(show, &endRow);
    // Row 23 is allowed because a cursor standing there has written nothing yet; the cell check
    // below also catches blanks written in 7 on 1.
    EXPECT_LE(endRow, 23);
    EXPECT_TRUE(test_support::AllCells(screen, 23, 25, kClearForeground, kClearBackground));
    EXPECT_EQ(Row(screen, 1), std::string(80, ' '));
  }
}

}  // namespace
}  // namespace netmeridian
