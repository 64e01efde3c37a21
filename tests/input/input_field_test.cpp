/*
 * Feeds scripted keys to InputField on an in-memory console and checks what the field shows while
 * it waits, what it returns and how it leaves the console. Edit is the common path: it queues the
 * keys plus an ending key, runs one field and keeps the screen of the last wait, which is the
 * state just before the ending key. Tests that need every wait, other starting colours or the
 * arguments as InputField leaves them drive a console themselves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/input_field.h"
#include "support/memory_console.h"
#include "support/screen_text.h"

namespace netmeridian {
namespace {

using test_support::Text;

constexpr int kRow = 5;
constexpr int kColumn = 10;

std::string Key(char code) { return keys::Ordinary(code); }
std::string Ext(unsigned char scan) { return keys::Extended(scan); }
const std::string kLeft = Ext(keys::kScanLeft);
const std::string kRight = Ext(keys::kScanRight);
const std::string kHome = Ext(keys::kScanHome);
const std::string kEnd = Ext(keys::kScanEnd);
const std::string kInsert = Ext(keys::kScanInsert);
const std::string kDelete = Ext(keys::kScanDelete);
// Code 8 is Backspace. The table also sends 127, whose effect depends on the mask: ### takes it as
// Backspace and 999 refuses it.
const std::string kBackspace = Key(8);

std::vector<std::string> Typed(std::string_view text) {
  std::vector<std::string> keys;
  for (char character : text) keys.push_back(Key(character));
  return keys;
}

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// What the field looks like while it waits for the key after `keys`, and
// what Enter then returns.
struct EditOutcome {
  std::string shown;
  int cursorPos = 0;
  std::string result;
  int beeps = 0;
  CursorState cursor;
  ScreenModel screenBeforeEnd;
  ScreenModel screenAfter;
};

EditOutcome Edit(const std::string& mask, const std::string& startData,
                 const std::vector<std::string>& keys, int caseMode = 0,
                 const std::string& endKey = Key(13)) {
  MemoryConsole console;
  console.SetColor(7, 1);
  console.ClearScreen();
  for (const std::string& key : keys) console.Press(key);
  console.Press(endKey);
  EditOutcome outcome;
  // Overwritten at each wait, so the copy that survives is from the last one, after the scripted
  // keys have taken effect and before endKey is read.
  console.onWait = [&](const ScreenModel& screen) { outcome.screenBeforeEnd = screen; };
  console.Locate(kRow, kColumn);
  // InputField empties both the data and the mask it is given, so it gets local copies here. The
  // width below is therefore taken from mask and not from fieldMask, which is empty by then.
  std::string fieldData = startData;
  FieldMask fieldMask = mask;
  int exitKey = 0;
  FieldSwitches switches;
  outcome.result = InputField(console, fieldData, fieldMask, caseMode, exitKey, switches);
  outcome.shown = Text(outcome.screenBeforeEnd, kRow, kColumn, static_cast<int>(mask.size()));
  outcome.cursor = outcome.screenBeforeEnd.cursor;
  // With the field in column 10, a cursor in column 11 gives 2.
  outcome.cursorPos = outcome.cursor.column - kColumn + 1;
  outcome.beeps = console.Beeps();
  outcome.screenAfter = console.Screen();
  return outcome;
}

struct EditCase {
  const char* name;
  std::string mask;
  std::string startData;
  std::vector<std::string> keys;
  std::string shown;  // the field while waiting for the final Enter
  int cursorPos;      // 1-based, within the field
  std::string result;
  int beeps = 0;
};

// Digits go in positions 2 to 4, 7 to 9 and 11 to 14; the others are literals that the cursor
// skips and the result leaves out. These strings must stay above kEditCases, since objects in one
// file are initialised from top to bottom and the table copies them.
const std::string kPhone = "(999) 999-9999";
const std::string kFiveLetters = "@@@@@";

// Delete in the phone field: two Rights from position 2 put the cursor on the 3 in position 4;
// removing it pulls 4567890 left across the literals, giving (124) 567-890 and a blank. Insert at
// the same spot pushes the 3 and what follows to the right: 5 lands in position 4, the final 0
// drops off and the cursor moves on to position 7. A refused key still counts as the first one, so
// with ABC in the field 1 then X gives XBC, whereas X alone clears the field first.
const std::vector<EditCase> kEditCases = {
    // Typing in overwrite mode, position tests.
    {"digit typed stays under cursor", "9", "", Typed("3"), "3", 1, "3"},
    {"letter refused by digit", "9", "", Typed("a"), " ", 1, ""},
    {"hyphen passes a 9", "99", "", Typed("-"), "- ", 2, "-"},
    {"blank passes a 9", "99", "", Typed(" "), "  ", 2, ""},
    {"digit 5 refuses 6", "5", "", Typed("6"), " ", 1, ""},
    {"digit 5 takes 5", "5", "", Typed("5"), "5", 1, "5"},
    {"yes/no shows Y/N and a blank", "Y/N*", "", {}, "Y/N ", 4, ""},
    {"yes/no takes lower y", "Y/N*", "", Typed("y"), "Y/Ny", 4, "y"},
    {"yes/no refuses x", "Y/N*", "", Typed("x"), "Y/N ", 4, ""},
    {"M/F takes f", "|", "", Typed("f"), "f", 1, "f"},
    {"M/F refuses y", "|", "", Typed("y"), " ", 1, ""},
    {"no-entry takes nothing", "~~", "", Typed("a1"), "  ", 1, ""},
    {"any-character takes 127 as backspace", "###", "", Join({Typed("ab"), {Key(127)}}), "ab ",
     2, "ab"},
    {"phone starts on second column", kPhone, "", {}, "(   )    -    ", 2, ""},
    {"phone ten digits flow over literals", kPhone, "", Typed("1234567890"), "(123) 456-7890",
     14, "1234567890"},
    {"phone full keeps replacing last", kPhone, "", Typed("12345678901"), "(123) 456-7891", 14,
     "1234567891"},
    // The first-key rule.
    {"first typed key clears start data", kFiveLetters, "ABC", Typed("X"), "X    ", 2, "X"},
    {"rejected first key keeps start data", kFiveLetters, "ABC", Typed("1X"), "XBC  ", 2, "XBC"},
    {"right first keeps start data", kFiveLetters, "ABC", {kRight, Key('X')}, "AXC  ", 3, "AXC"},
    {"start data shown", kFiveLetters, "ABC", {}, "ABC  ", 1, "ABC"},
    {"insert as first key keeps start data", kFiveLetters, "ABC", {kInsert, kInsert, Key('X')},
     "XBC  ", 2, "XBC"},
    // Backspace and 127.
    {"backspace after typing moves onto last char", kFiveLetters, "",
     Join({Typed("ABC"), {kBackspace}}), "ABC  ", 3, "ABC"},
    {"second backspace blanks it", kFiveLetters, "", Join({Typed("ABC"), {kBackspace, kBackspace}}),
     "AB   ", 2, "AB"},
    {"backspace on first column does nothing", kFiveLetters, "A", {kBackspace}, "A    ", 1, "A"},
    {"backspace refused on yes/no", "Y/N*", "", Join({Typed("y"), {kBackspace}}), "Y/Ny", 4, "y"},
    {"127 refused on digits", "999", "", Join({Typed("12"), {Key(127)}}), "12 ", 3, "12"},
    {"backspace skips literals leftwards", kPhone, "", Join({Typed("1234"), {kBackspace, kBackspace}}),
     "(123)    -    ", 4, "123"},
    // Delete.
    {"delete on yes/no blanks it", "Y/N*", "", Join({Typed("n"), {kDelete}}), "Y/N ", 4, ""},
    {"delete in phone shifts across literals", kPhone, "1234567890", {kRight, kRight, kDelete},
     "(124) 567-890 ", 4, "124567890"},
    // Insert mode.
    {"insert in the middle", kFiveLetters, "AB", {kRight, kInsert, Key('X')}, "AXB  ", 3, "AXB"},
    {"insert closes leading blanks", kFiveLetters, "  AB", {kInsert, kEnd, kLeft, Key('C')},
     "ACB  ", 5, "ACB"},
    {"insert moves data across literals", kPhone, "1234567890", {kRight, kRight, kInsert, Key('5')},
     "(125) 345-6789", 7, "1253456789"},
    {"insert on last position beeps", kFiveLetters, "ABCD", {kInsert, kEnd, Key('X')}, "ABCD ",
     5, "ABCD", 1},
    // Cursor keys.
    {"home goes to first data position", kPhone, "123", {kEnd, kHome}, "(123)    -    ", 2, "123"},
    {"end with a trailing literal", "99/", "", {kEnd}, "  /", 2, ""},
    {"right on the last data position stays", "99", "", {kEnd, kRight}, "  ", 2, ""},
    {"left from first data position", kPhone, "", {kLeft}, "(   )    -    ", 2, ""},
    {"left skips literals", kPhone, "", Join({Typed("1234"), {kLeft, kLeft}}), "(123) 4  -    ", 4,
     "1234"},
    // Ctrl+E and Escape.
    {"ctrl+e blanks data, keeps literals", kPhone, "5551234", Join({{kEnd}, {Key(5)}}),
     "(   )    -    ", 2, ""},
    // Markers in the start data never show.
    {"markers in start data dropped", kFiveLetters, std::string("A\xff" "B"), {}, "AB   ", 1, "AB"},
};

TEST(InputField, EditingTable) {
  for (const EditCase& test : kEditCases) {
    SCOPED_TRACE(test.name);
    // Case mode 0 and Enter apply throughout the table. A failed check does not stop the loop, so
    // one run reports each failing case under its name.
    const EditOutcome outcome = Edit(test.mask, test.startData, test.keys);
    EXPECT_EQ(outcome.shown, test.shown);
    EXPECT_EQ(outcome.cursorPos, test.cursorPos);
    EXPECT_EQ(outcome.result, test.result);
    EXPECT_EQ(outcome.beeps, test.beeps);
  }
}

TEST(InputField, EscapeRestoresStartingDisplayAndData) {
  // Ctrl+E blanks the field and the 9 changes it again before Escape, so both the result and the
  // display must come from the data the field started with.
  const EditOutcome outcome = Edit(kPhone, "5551234", {Key(5), Key('9')}, 0, Key(27));
  EXPECT_EQ(outcome.result, "5551234");
  EXPECT_EQ(Text(outcome.screenAfter, kRow, kColumn, 14), "(555) 123-4   ");
}

TEST(InputField, CaseModes) {
  // Mode 1 returns capitals, mode 2 small letters and mode 0 the letters as typed; digits pass
  // unchanged.
  EXPECT_EQ(Edit("Y/N*", "", Typed("y"), 1).result, "Y");
  EXPECT_EQ(Edit("###", "", Typed("aB1"), 1).result, "AB1");
  EXPECT_EQ(Edit("###", "", Typed("aB1"), 2).result, "ab1");
  EXPECT_EQ(Edit("###", "", Typed("aB1"), 0).result, "aB1");
}

TEST(InputField, ResultKeepsInnerBlanks) {
  // The blanks at both ends go, the one between the letters stays.
  EXPECT_EQ(Edit("#####", "", Typed(" a b ")).result, "a b");
}

TEST(InputField, EveryEndingKeyEndsWithCurrentDataAndSetsEverything) {
  struct Ending {
    std::string key;
    int exitKey;
  };
  const std::vector<Ending> endings = {
      {Ext(keys::kScanUp), 1},   {Ext(keys::kScanPageUp), 2}, {Ext(keys::kScanDown), 3},
      {Ext(keys::kScanPageDown), 4}, {Key(13), 5},            {Key(9), 6},
      {Key(27), 7},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.exitKey);
    MemoryConsole console;
    // The 1 is the first key typed and so clears the starting 9, leaving 12 in the end; Escape
    // drops that and gives the 9 back.
    console.Type("12").Press(ending.key);
    std::string fieldData = "9";
    FieldMask mask = "999";
    int caseMode = 0;
    int exitKey = 0;
    FieldSwitches switches;  // all 0: the editor must not care
    const std::string result = InputField(console, fieldData, mask, caseMode, exitKey, switches);
    EXPECT_EQ(result, ending.exitKey == 7 ? "9" : "12");
    EXPECT_EQ(exitKey, ending.exitKey);
    // A caller that needs its data or mask again has to keep its own copy, whichever key ended the
    // field.
    EXPECT_EQ(fieldData, "");
    EXPECT_EQ(mask, "");
    // The switches say nothing about the key used: each of the seven becomes 1 for every ending
    // key, and exitKey alone tells the keys apart.
    for (int value : {switches.exitOnUp, switches.exitOnPageUp, switches.exitOnDown,
                      switches.exitOnPageDown, switches.exitOnEnter, switches.exitOnTab,
                      switches.exitOnEscape}) {
      EXPECT_EQ(value, 1);
    }
  }
}

TEST(InputField, ColoursWhileEditingAndAfter) {
  const EditOutcome outcome = Edit("Y/N*", "", {});
  for (int column = kColumn; column < kColumn + 4; ++column) {
    const Cell& editing = outcome.screenBeforeEnd.At(kRow, column);
    EXPECT_EQ(test_support::Colours(editing), "1/7") << column;
    const Cell& after = outcome.screenAfter.At(kRow, column);
    EXPECT_EQ(test_support::Colours(after), "7/1") << column;
  }
  EXPECT_EQ(Text(outcome.screenAfter, kRow, kColumn, 4), "Y/N ");
  // The cell just outside the field is untouched.
  EXPECT_EQ(test_support::Colours(outcome.screenBeforeEnd.At(kRow, kColumn + 4)), "7/1");
}

TEST(InputField, FieldIsRedrawnWholeInEditColoursAfterEveryKey) {
  // Typing, Ctrl+E and a cursor key: each wait shows the whole field in
  // 1 on 7, with what the keys left in it.
  MemoryConsole console;
  console.SetColor(7, 1);
  console.ClearScreen();
  std::vector<ScreenModel> waits;
  console.onWait = [&](const ScreenModel& screen) { waits.push_back(screen); };
  console.Type("12").Press(Key(5)).Type("3").PressExtended(keys::kScanHome).Press(Key(13));
  console.Locate(kRow, kColumn);
  // Six keys make six waits, and each wait shows the field before its key is read: entry 0 is the
  // untouched field and entry 3 is what Ctrl+E left. Home moves the cursor but not the data, so
  // the last two are equal.
  EXPECT_EQ(AskField(console, kPhone), "3");
  const std::vector<std::string> shown = {"(   )    -    ", "(1  )    -    ", "(12 )    -    ",
                                          "(   )    -    ", "(3  )    -    ", "(3  )    -    "};
  ASSERT_EQ(waits.size(), shown.size());
  for (std::size_t index = 0; index < waits.size(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(Text(waits[index], kRow, kColumn, 14), shown[index]);
    for (int column = kColumn; column < kColumn + 14; ++column) {
      EXPECT_EQ(test_support::Colours(waits[index].At(kRow, column)), "1/7") << column;
    }
  }
}

TEST(InputField, LeavesNormalColoursAndHiddenCursorAfterTheField) {
  MemoryConsole console;
  console.SetColor(4, 2);
  console.Locate(kRow, kColumn);
  console.Type("7").Press(Key(13));
  EXPECT_EQ(AskField(console, "99"), "7");
  // The field ends in 7 on 1 even though 4 on 2 was in force before the call, so a caller with
  // other colours must set them again.
  EXPECT_EQ(console.Foreground(), 7);
  EXPECT_EQ(console.Background(), 1);
  EXPECT_FALSE(console.Screen().cursor.visible);
  EXPECT_EQ(console.CursorRow(), kRow);
  EXPECT_EQ(console.CursorColumn(), kColumn + 2);
}

TEST(InputField, CursorShapes) {
  struct ShapeCase {
    const char* name;
    std::string mask;
    std::vector<std::string> keys;
    bool visible;
    int start;
    int end;
  };
  const std::vector<ShapeCase> cases = {
      {"overwrite: thin line", "###", {}, true, 7, 7},
      {"insert: full block", "###", {kInsert}, true, 0, 15},
      {"insert toggled back", "###", {kInsert, kInsert}, true, 7, 7},
      {"tilde anywhere hides it", "##~", {}, false, 7, 7},
      {"tilde hides it in insert mode too", "#~#", {kInsert}, false, 7, 7},
  };
  for (const ShapeCase& test : cases) {
    SCOPED_TRACE(test.name);
    const EditOutcome outcome = Edit(test.mask, "", test.keys);
    EXPECT_EQ(outcome.cursor.visible, test.visible);
    EXPECT_EQ(outcome.cursor.startLine, test.start);
    EXPECT_EQ(outcome.cursor.endLine, test.end);
    EXPECT_EQ(outcome.cursor.row, kRow);
  }
}

TEST(InputField, FieldWithoutDataPositionsStillEnds) {
  // The mask holds literals alone, so 1 and 2 find nowhere to go, and Enter must still end the
  // field with an empty result.
  const EditOutcome outcome = Edit("()-", "", Typed("12"));
  EXPECT_EQ(outcome.shown, "()-");
  EXPECT_EQ(outcome.result, "");
}

}  // namespace
}  // namespace netmeridian
