/*
 * Checks console output and key input against MemoryConsole, whose screen can be inspected and
 * whose keys come from a script. Each test builds its own console, so no state carries over
 * between them. Output tests print, then compare cells, row text and the cursor, with rows and
 * columns counted from 1. Input tests queue their keys before reading, since a read that finds the
 * script empty throws or returns an empty string.
 */
#include <gtest/gtest.h>

#include "support/memory_console.h"
#include "shell/program_exit.h"
#include "support/screen_text.h"

namespace netmeridian {
namespace {

using test_support::RowTrimmed;

TEST(Console, ClearScreenBlanksInCurrentBackgroundAndHomesCursor) {
  MemoryConsole console;
  console.SetColor(7, 1);
  console.Locate(10, 10);
  console.PrintText("x");
  console.ClearScreen();
  EXPECT_TRUE(test_support::AllCells(console.Screen(), 1, 25, 7, 1));
  EXPECT_EQ(RowTrimmed(console.Screen(), 10), "");
  EXPECT_EQ(console.CursorRow(), 1);
  EXPECT_EQ(console.CursorColumn(), 1);
}

TEST(Console, PrintTextAndPrintLineMoveTheCursor) {
  MemoryConsole console;
  console.PrintText("abc");
  EXPECT_EQ(console.CursorColumn(), 4);
  console.PrintLine("de");
  EXPECT_EQ(console.CursorRow(), 2);
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(RowTrimmed(console.Screen(), 1), "abcde");
}

TEST(Console, TextPastColumnEightyContinuesOnNextRow) {
  MemoryConsole console;
  console.Locate(3, 75);
  console.PrintText("0123456789");
  // Columns 75 to 80 take six characters; the other four go to row 4, which leaves the cursor at
  // column 5.
  EXPECT_EQ(test_support::Text(console.Screen(), 3, 75, 6), "012345");
  EXPECT_EQ(RowTrimmed(console.Screen(), 4), "6789");
  EXPECT_EQ(console.CursorRow(), 4);
  EXPECT_EQ(console.CursorColumn(), 5);
}

TEST(Console, EightyColumnLineFollowedByLineEndLeavesNoEmptyRow) {
  MemoryConsole console;
  // The text fills row 1 exactly, so the wrap and the line end together must move down one row,
  // not two.
  console.PrintLine(std::string(80, 'x'));
  console.PrintLine("next");
  EXPECT_EQ(RowTrimmed(console.Screen(), 2), "next");
}

TEST(Console, BottomRowScrollsUp) {
  MemoryConsole console;
  for (int row = 1; row <= 25; ++row) console.PrintLine("line " + std::to_string(row));
  // 25 line ends from row 1: the last one scrolled the screen by one row.
  EXPECT_EQ(RowTrimmed(console.Screen(), 1), "line 2");
  EXPECT_EQ(RowTrimmed(console.Screen(), 24), "line 25");
  EXPECT_EQ(RowTrimmed(console.Screen(), 25), "");
  EXPECT_EQ(console.CursorRow(), 25);
}

TEST(Console, LastCellCanBeWrittenWithoutScrolling) {
  MemoryConsole console;
  console.Locate(1, 1);
  console.PrintText("top");
  console.Locate(25, 80);
  // Filling the last cell must not scroll by itself, or "top" would be gone from row 1.
  console.PrintText("Z");
  EXPECT_EQ(console.Screen().At(25, 80).character, 'Z');
  EXPECT_EQ(RowTrimmed(console.Screen(), 1), "top");
}

TEST(Console, ColoursAndBlink) {
  MemoryConsole console;
  // Foreground 31 is 15 plus 16: the 16 turns on blinking and 15 remains as the colour.
  console.SetColor(31, 1);
  console.PrintText("b");
  console.SetColor(1, 7);
  console.PrintText("r");
  EXPECT_EQ(test_support::Colours(console.Screen().At(1, 1)), "15/1 blink");
  EXPECT_EQ(test_support::Colours(console.Screen().At(1, 2)), "1/7");
}

TEST(Console, LocateSetsOnlyWhatIsGiven) {
  MemoryConsole console;
  console.Locate(4, 9, 1, 0, 15);
  // Empty arguments keep row 4 and column 9; the 0 hides the cursor, and the omitted scan lines
  // stay 0 and 15.
  console.Locate({}, {}, 0);
  const CursorState& cursor = console.Screen().cursor;
  EXPECT_EQ(cursor.row, 4);
  EXPECT_EQ(cursor.column, 9);
  EXPECT_FALSE(cursor.visible);
  EXPECT_EQ(cursor.startLine, 0);
  EXPECT_EQ(cursor.endLine, 15);
}

TEST(Console, ReadKeyDoesNotWaitAndKeepsTypingOrder) {
  MemoryConsole console;
  EXPECT_EQ(console.ReadKey(), "");
  console.Type("a").PressExtended(keys::kScanUp);
  EXPECT_EQ(console.ReadKey(), "a");
  EXPECT_EQ(console.ReadKey(), keys::Extended(keys::kScanUp));
  EXPECT_EQ(console.ReadKey(), "");
}

TEST(Console, NextKeyFailsClearlyWhenTheScriptIsUsedUp) {
  MemoryConsole console;
  EXPECT_THROW(console.NextKey(), KeyScriptExhausted);
}

TEST(Console, BreakDropsPendingKeysShowsBreakAndEnds) {
  MemoryConsole console;
  console.Locate(5, 3);
  // Break is queued ahead of the text, so KeysLeft() reaches 0 only if the unread keys are
  // discarded.
  console.PressBreak().Type("more keys");
  try {
    console.NextKey();
    FAIL() << "Break did not end the program";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, kExitBreak);
  }
  EXPECT_EQ(console.KeysLeft(), 0u);
  EXPECT_EQ(test_support::Text(console.Screen(), 5, 3, 7), "*Break*");
}

TEST(Console, ReadLineEchoesEditsAndEndsOnlyOnEnter) {
  MemoryConsole console;
  // Backspace removes the x and the Left key changes nothing, so c lands after "ab"; only the
  // final carriage return ends the line.
  console.Type("abx").Press(keys::Ordinary(8)).PressExtended(keys::kScanLeft).Type("c\r");
  const std::string line = console.ReadLine("Name? ");
  EXPECT_EQ(line, "abc");
  EXPECT_EQ(RowTrimmed(console.Screen(), 1), "Name? abc");
  EXPECT_EQ(console.CursorRow(), 2);
  EXPECT_EQ(console.CursorColumn(), 1);
}

}  // namespace
}  // namespace netmeridian
