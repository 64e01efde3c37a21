/*
 * Plays scripted keys through RunMainMenu on an in-memory console and checks the screens a user
 * would see. The keys are queued before the run starts, and Recorder copies the screen at each key
 * wait, so an index into its list stands for the key about to be read. A key added to a script
 * therefore shifts the indexes after it. The exit status, the reason and the final screen are read
 * from the fixture once the run has ended.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_menu.h"
#include "support/screen_text.h"
#include "support/session_fixture.h"

namespace netmeridian {
namespace {

using test_support::RowTrimmed;
using test_support::SessionFixture;
using test_support::Text;

// 27 characters long, which is the length the tests read from row 23, column 20.
const std::string kPrompt = "[ Press A Key To Continue ]";

// Recognises the menu by its question alone, columns 26 to 45 of row 13, so it also holds while a
// prompt is shown over the menu.
bool ShowsMenu(const ScreenModel& screen) {
  return Text(screen, 13, 26, 20) == "Enter your selection";
}

// Records the screen at every key wait of a run.
struct Recorder {
  std::vector<ScreenModel> waits;
  void Attach(MemoryConsole& console) {
    // The callback keeps a pointer to this Recorder, which must therefore stay in place and alive
    // for as long as the console can wait for a key.
    console.onWait = [this](const ScreenModel& screen) { waits.push_back(screen); };
  }
};

TEST(MainMenu, StartScreenWaitsThenMenuAsksAtRow13Column48) {
  SessionFixture run;
  Recorder recorder;
  recorder.Attach(run.console);
  // The x answers the start screen, so wait 0 is that screen and wait 1 is the menu before the 7
  // is typed.
  run.console.Type("x7\r");
  EXPECT_EQ(run.RunUntilExit(RunMainMenu), 0);
  EXPECT_EQ(run.reason, ExitReason::kMenuChoice7);
  ASSERT_GE(recorder.waits.size(), 2u);
  const ScreenModel& start = recorder.waits[0];
  EXPECT_EQ(RowTrimmed(start, 14), "              Netmeridian Communications Incorporated");
  EXPECT_EQ(Text(start, 23, 20, 27), kPrompt);
  EXPECT_TRUE(test_support::AllCells(start, 1, 22, 7, 1));
  const ScreenModel& menu = recorder.waits[1];
  EXPECT_TRUE(ShowsMenu(menu));
  EXPECT_EQ(menu.cursor.row, 13);
  EXPECT_EQ(menu.cursor.column, 48);
  EXPECT_TRUE(menu.cursor.visible);
  EXPECT_EQ(test_support::Colours(menu.At(13, 48)), "1/7");
}

TEST(MainMenu, UnusedAnswersShowThePromptOverTheMenu) {
  struct Answer {
    const char* name;
    std::vector<std::string> keys;
  };
  // The up arrow has no Enter after it: the extended key is a complete answer by itself.
  const std::vector<Answer> answers = {
      {"Enter alone", {"\r"}},       {"zero", {"0", "\r"}},         {"eight", {"8", "\r"}},
      {"nine", {"9", "\r"}},         {"hyphen", {"-", "\r"}},       {"blank", {" ", "\r"}},
      {"up arrow", {keys::Extended(keys::kScanUp)}},
  };
  for (const Answer& answer : answers) {
    SCOPED_TRACE(answer.name);
    SessionFixture run;
    Recorder recorder;
    recorder.Attach(run.console);
    run.console.Type("x");
    for (const std::string& key : answer.keys) run.console.Press(key);
    // An arrow key answers the prompt like any other key.
    run.console.PressExtended(keys::kScanDown).Type("7\r");
    EXPECT_EQ(run.RunUntilExit(RunMainMenu), 0);
    // Waits, from the end: the prompt, then the menu again taking the 7 and
    // the Enter of the last answer.
    ASSERT_GE(recorder.waits.size(), 5u);
    // Counting from the end suits answers of different lengths. Enter alone makes five waits with
    // the prompt at index 2; "0" and Enter make six with the prompt at index 3.
    const ScreenModel& prompt = recorder.waits[recorder.waits.size() - 3];
    EXPECT_TRUE(ShowsMenu(prompt));
    EXPECT_EQ(Text(prompt, 23, 20, 27), kPrompt);
    const ScreenModel& again = recorder.waits[recorder.waits.size() - 2];
    EXPECT_TRUE(ShowsMenu(again));
    // The prompt has to be gone from row 23 once it is answered, not left under the fresh menu.
    EXPECT_EQ(RowTrimmed(again, 23), "");
  }
}

TEST(MainMenu, ChoiceSevenLeavesTheThankYouScreen) {
  SessionFixture run;
  run.console.Type("x7\r");
  EXPECT_EQ(run.RunUntilExit(RunMainMenu), 0);
  const ScreenModel& screen = run.Screen();
  EXPECT_EQ(RowTrimmed(screen, 14), "              Netmeridian Communications Incorporated");
  EXPECT_EQ(RowTrimmed(screen, 19), "              Thank You For Investigating Netmeridian");
  // The message has 39 characters from column 15, so it ends at 53. Column 14 is checked below to
  // show that the bright, blinking look starts with the text and not with the indent.
  for (int column = 15; column <= 53; ++column) {
    EXPECT_EQ(test_support::Colours(screen.At(19, column)), "15/1 blink") << column;
  }
  EXPECT_EQ(test_support::Colours(screen.At(19, 14)), "7/1");
  EXPECT_EQ(screen.cursor.row, 20);
  EXPECT_EQ(screen.cursor.column, 1);
  // The message's bright foreground must not stay in force for whatever is written next.
  EXPECT_EQ(run.console.Foreground(), 7);
  EXPECT_EQ(run.console.Background(), 1);
  EXPECT_EQ(RowTrimmed(screen, 23), "");
}

TEST(MainMenu, BreakAtTheMenuEndsWithStatus130) {
  SessionFixture run;
  run.console.Type("x").PressBreak();
  EXPECT_EQ(run.RunUntilExit(RunMainMenu), kExitBreak);
  EXPECT_EQ(run.reason, ExitReason::kBreak);
  // The text starts at column 48, where the menu's cursor was waiting for the answer.
  EXPECT_EQ(Text(run.Screen(), 13, 48, 7), "*Break*");
}

TEST(MainMenu, ChoicesOneToFourShowTheirScreenAboveThePrompt) {
  struct Choice {
    char key;
    int row;
    std::string text;
  };
  const std::vector<Choice> choices = {
      {'1', 2, "Netmeridian provides a way for you to connect with the most popular"},
      {'2', 2, "The Following Bulletin Board Systems are directly connected to Netmeridian"},
      {'3', 2, "The Following Cities have Netmeridian Outdial Capability"},
      {'4', 2, "The Netmeridian Customer Service Department is open from 8AM until 10PM,"},
  };
  for (const Choice& choice : choices) {
    SCOPED_TRACE(choice.key);
    SessionFixture run;
    Recorder recorder;
    recorder.Attach(run.console);
    // The k answers the prompt at wait 3, which brings the menu back at wait 4 to take the 7.
    run.console.Type("x").Type(std::string(1, choice.key) + "\r").Type("k7\r");
    EXPECT_EQ(run.RunUntilExit(RunMainMenu), 0);
    // Waits: start, the digit, its Enter, the prompt over the screen, ...
    ASSERT_GE(recorder.waits.size(), 4u);
    const ScreenModel& shown = recorder.waits[3];
    EXPECT_EQ(RowTrimmed(shown, choice.row), choice.text);
    EXPECT_EQ(Text(shown, 23, 20, 27), kPrompt);
    // Unlike after an unused answer, the menu's question must have given way to the chosen screen.
    EXPECT_FALSE(ShowsMenu(shown));
    EXPECT_TRUE(ShowsMenu(recorder.waits[4]));
  }
}

TEST(MainMenu, ChoiceFiveReturnsToTheMenuWithoutAPrompt) {
  SessionFixture run;
  run.session.phoneListPath = "/nonexistent/fonelist.txt";  // "999" never opens it
  Recorder recorder;
  recorder.Attach(run.console);
  // No key is supplied for a prompt after 999: had one appeared, it would have taken the 7 meant
  // for the menu.
  run.console.Type("x5\r999\r7\r");
  EXPECT_EQ(run.RunUntilExit(RunMainMenu), 0);
  // Waits: start, "5", Enter, the three digits and Enter of the code, then
  // the menu again.
  ASSERT_GE(recorder.waits.size(), 8u);
  EXPECT_EQ(RowTrimmed(recorder.waits[3], 7), "Enter area code to display  (999 to quit) :");
  const ScreenModel& menu = recorder.waits[7];
  EXPECT_TRUE(ShowsMenu(menu));
  EXPECT_EQ(RowTrimmed(menu, 23), "");
}

TEST(MainMenu, ChoiceSixStartsTheSignupWhichNeverReturns) {
  SessionFixture run;
  Recorder recorder;
  recorder.Attach(run.console);
  // "N" to living near a city gives a Regular account; "Y" to looking up an
  // access number first ends the program from inside the signup.
  run.console.Type("x6\rN\rY\r");
  EXPECT_EQ(run.RunUntilExit(RunMainMenu), 0);
  ASSERT_GE(recorder.waits.size(), 4u);
  const ScreenModel& eligibility = recorder.waits[3];
  EXPECT_FALSE(ShowsMenu(eligibility));
  EXPECT_EQ(RowTrimmed(eligibility, 3),
            "residing within the local telephone dialing area of the following cities:");
  EXPECT_EQ(RowTrimmed(run.Screen(), 21), "Terminating Program");
  // The script holds no 7 for the menu, so the run can end with its keys used up only if the
  // signup itself exits.
  EXPECT_EQ(run.console.KeysLeft(), 0u);
}

// "0" and answers that are not digits give the same 0, so a caller cannot tell them apart by the
// value.
TEST(MenuChoiceValue, DigitsAndEverythingElse) {
  EXPECT_EQ(MenuChoiceValue("7"), 7);
  EXPECT_EQ(MenuChoiceValue("0"), 0);
  EXPECT_EQ(MenuChoiceValue(""), 0);
  EXPECT_EQ(MenuChoiceValue("-"), 0);
  EXPECT_EQ(MenuChoiceValue("!"), 0);
}

}  // namespace
}  // namespace netmeridian
