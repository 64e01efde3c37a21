/*
 * Checks the two account description screens on an in-memory console by comparing rows of text,
 * the cursor position and the number of key waits. Scripted answers feed the keys, and a recorder
 * attached before the screen function runs keeps the screen as it stood at each wait, so a
 * question can be examined before it is answered. Where a description may end the program, the
 * session fixture runs it until ProgramExit and reports status and reason. Two tests go on to
 * ConfirmProceed, because the row of its question depends on where the description leaves the
 * cursor.
 */
#include "signup/account_descriptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/program_exit.h"
#include "shell/settings.h"
#include "signup/applicant_form.h"
#include "signup/signup_script.h"
#include "support/screen_text.h"
#include "support/session_fixture.h"

namespace netmeridian {
namespace {

using test_support::Answer;
using test_support::FieldView;
using test_support::HighlightedField;
using test_support::kEscapeKey;
using test_support::Rows;
using test_support::RowTrimmed;
using test_support::Script;
using test_support::WaitRecorder;

// The trailing blank belongs to the question: its 58 characters put the answer field at column 59.
// The empty field reads "Y/N " and a trimmed row loses the last blank, hence the "Y/N" that the
// tests append.
const std::string kProceedQuestion = "Would you like to proceed with the signup process (Y/N) ? ";

// Overlapping matches count too, because the search resumes one character after the last hit: "aa"
// stands twice in "aaa". An empty piece would match at every position, size + 1 times, so callers
// must pass a non-empty one.
std::size_t Occurrences(const std::string& text, std::string_view piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

// Text left by an earlier screen, which the descriptions must clear away.
void FillWithLeftovers(Console& console) {
  console.SetColor(7, 1);
  console.ClearScreen();
  for (int row = 1; row <= 24; ++row) console.PrintLine(std::string(80, 'x'));
  // Back to the top left with the x rows still in view, so a description that printed without
  // clearing would leave some of them behind.
  console.Locate(1, 1);
}

TEST(ShowLeisureTimeAccountInfo, RowsTwoToTenThenTheCursorOnRow13WithoutAWait) {
  MemoryConsole console;
  FillWithLeftovers(console);
  ShowLeisureTimeAccountInfo(console);
  const std::vector<std::string> expected = {
      "",
      "The Netmeridian Leisure Time Account.",
      "",
      "The cost to you for this method is $30.00 for up to 30 hours, or",
      "$60.00 for up to 60 hours usage per month.",
      "",
      "You will be asked which you prefer later in this program.",
      "",
      "We will send your local access number to you along with your account number",
      "when we process your application.",
  };
  EXPECT_EQ(Rows(console.Screen(), 1, 10), expected);
  for (int row = 11; row <= 25; ++row) EXPECT_EQ(RowTrimmed(console.Screen(), row), "") << row;
  // ConfirmProceed starts from this cursor position, so a change here moves its question as well.
  EXPECT_EQ(console.CursorRow(), 13);
  EXPECT_EQ(console.CursorColumn(), 1);
  EXPECT_EQ(console.Waits(), 0);
}

TEST(ShowLeisureTimeAccountInfo, ProceedQuestionFollowsOnRow14) {
  MemoryConsole console;
  WaitRecorder recorder;
  recorder.Attach(console);
  console.SetColor(7, 1);
  Script(console, {"y"});
  ShowLeisureTimeAccountInfo(console);
  ConfirmProceed(console);
  ASSERT_FALSE(recorder.waits.empty());
  // The description takes no key, so the first recorded wait belongs to ConfirmProceed and shows
  // its question still unanswered.
  const ScreenModel& asking = recorder.waits[0];
  EXPECT_EQ(RowTrimmed(asking, 14), kProceedQuestion + "Y/N");
  EXPECT_EQ(HighlightedField(asking).row, 14);
  EXPECT_EQ(RowTrimmed(asking, 10), "when we process your application.");
}

// Rows 1 to 18 of the screen in order. The look-up values come from the settings, so a changed
// setting changes the expected rows with it.
std::vector<std::string> RegularRows() {
  using namespace settings;
  return {
      "",
      "Netmeridian Regular Account",
      "---------------------------",
      "",
      "The use of the Netmeridian network regular account requires that you",
      "connect with Netmeridian through the Compuserve Data Network.",
      "",
      "The cost to you for this method is $3.00 per hour, day or night, which",
      "includes the CompuServe connect time. You DON'T need to be a CompuServe",
      "member to use this method. There is also a $10 per month account fee.",
      "",
      "You may determine if your area has a CompuServe access number by",
      "calling " + std::string(lookupDialNumber) +
          " with your modem. When prompted for a host name,",
      "enter '" + std::string(lookupHostName) + "'. When asked for a 'UIC' use '" +
          std::string(lookupUserId) + "'. Use '" + std::string(lookupPassword) + "' as the",
      "password. You will then be able to look up your local access number.",
      "",
      "You may also call " + std::string(lookupVoiceNumber) + " VOICE for the same information.",
      "",
  };
}

TEST(ShowRegularAccountInfo, ScreenAndQuestionOnRow19) {
  test_support::SessionFixture run;
  WaitRecorder recorder;
  recorder.Attach(run.console);
  FillWithLeftovers(run.console);
  Script(run.console, {"n"});
  ShowRegularAccountInfo(run.console);

  // One answer makes two waits: one for "n" and one for the key that ends the field.
  ASSERT_EQ(recorder.waits.size(), 2u);
  const ScreenModel& asking = recorder.waits[0];
  EXPECT_EQ(Rows(asking, 1, 18), RegularRows());
  EXPECT_EQ(RowTrimmed(asking, 19), "Would you like to do this now? Y/N");
  const FieldView field = HighlightedField(asking);
  EXPECT_EQ(field.row, 19);
  // The question and its blank fill columns 1 to 31. The literal "Y/N" then takes 32 to 34, which
  // leaves column 35 for the typed letter.
  EXPECT_EQ(field.column, 32);
  EXPECT_EQ(field.text, "Y/N ");
  EXPECT_EQ(field.cursor.column, 35);
  for (int row = 20; row <= 25; ++row) EXPECT_EQ(RowTrimmed(asking, row), "") << row;
}

TEST(ShowRegularAccountInfo, EachLookUpSettingStandsOnceInItsRow) {
  MemoryConsole console;
  console.SetColor(7, 1);
  Script(console, {""});
  ShowRegularAccountInfo(console);
  struct Setting {
    const char* name;
    std::string_view value;
    int row;
  };
  const std::vector<Setting> placed = {
      {"lookupDialNumber", settings::lookupDialNumber, 13},
      {"lookupHostName", settings::lookupHostName, 14},
      {"lookupUserId", settings::lookupUserId, 14},
      {"lookupPassword", settings::lookupPassword, 14},
      {"lookupVoiceNumber", settings::lookupVoiceNumber, 17},
  };
  // The line feeds keep a value from matching across the end of one row and the start of the next.
  std::string wholeScreen;
  for (int row = 1; row <= 25; ++row) wholeScreen += test_support::Row(console.Screen(), row) + "\n";
  for (const Setting& setting : placed) {
    SCOPED_TRACE(setting.name);
    ASSERT_FALSE(setting.value.empty());
    EXPECT_EQ(Occurrences(test_support::Row(console.Screen(), setting.row), setting.value), 1u);
    // One hit in the expected row and one on the whole screen together rule out a second place. A
    // setting contained in another would fail here: a dial number that is part of the voice number
    // counts twice.
    EXPECT_EQ(Occurrences(wholeScreen, setting.value), 1u);
  }
}

TEST(ShowRegularAccountInfo, YEndsWithTheClosingLinesOtherAnswersGoOnToRow20) {
  struct Case {
    const char* name;
    Answer answer;
    bool ends;
  };
  const std::vector<Case> cases = {
      {"Y", "Y", true},  {"lower-case y", "y", true}, {"N", "N", false},
      {"n", "n", false}, {"blank", "", false},        {"Escape", {"y", kEscapeKey}, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    test_support::SessionFixture run;
    WaitRecorder recorder;
    recorder.Attach(run.console);
    run.console.SetColor(7, 1);
    Script(run.console, {test.answer, "y"});  // the second answers the proceed question
    bool returned = false;
    const int status = run.RunUntilExit([&](Session& session) {
      ShowRegularAccountInfo(session.console);
      // A ProgramExit thrown inside the description skips this line. Both paths end with
      // kExitNormal, so this flag and the exit reason are what tell them apart.
      returned = true;
      ConfirmProceed(session.console);
      throw ProgramExit{kExitNormal, {}};  // stands for the rest of the signup
    });
    EXPECT_EQ(status, kExitNormal);
    EXPECT_EQ(returned, !test.ends);
    // The stand-in for the rest of the signup gives no reason.
    EXPECT_EQ(run.reason,
              test.ends ? ExitReason::kLeftToLookUpNumber : ExitReason::kUnspecified);
    const ScreenModel& screen = run.Screen();
    EXPECT_EQ(Rows(screen, 1, 18), RegularRows());
    if (test.ends) {
      // No key wait after the closing lines: the proceed answer is never taken.
      EXPECT_EQ(run.console.KeysLeft(), 2u);
      // The letter stays on the screen as typed, so the row ends in "Y/NY" or "Y/Ny".
      EXPECT_EQ(RowTrimmed(screen, 19), "Would you like to do this now? Y/N" + test.answer.typed);
      EXPECT_EQ(
          Rows(screen, 20, 25),
          (std::vector<std::string>{"", "Terminating Program",
                                    "Run program again to continue with signup.", "", "", ""}));
    } else {
      // The first question takes the typed length plus one wait, the proceed question two more.
      // For "N" that makes 4 waits with the proceed question first seen at index 2; for the blank
      // answer, 3 waits and index 1.
      ASSERT_EQ(recorder.waits.size(), test.answer.typed.size() + 3);
      const ScreenModel& proceed = recorder.waits[test.answer.typed.size() + 1];
      EXPECT_EQ(RowTrimmed(proceed, 20), kProceedQuestion + "Y/N");
      EXPECT_EQ(HighlightedField(proceed).row, 20);
      EXPECT_EQ(RowTrimmed(proceed, 21), "");
    }
  }
}

}  // namespace
}  // namespace netmeridian
