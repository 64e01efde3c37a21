/*
 * Plays scripted answers through the account-type questions and through whole signups, then checks
 * the record, the exit, the printed bytes and the screens seen on the way. The account-type tests
 * call their dialogue on a bare console, while whole runs go through a session fixture because
 * they finish by throwing a program exit. A recorder attached before the run supplies the screen
 * at each key wait. For whole runs a printer hook also notes whether the banner was showing, which
 * lets the tests order screen changes against printing.
 */
#include "signup/signup_sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/program_exit.h"
#include "signup/signup_script.h"
#include "support/screen_text.h"
#include "support/session_fixture.h"

namespace netmeridian {
namespace {

using test_support::Answer;
using test_support::FieldView;
using test_support::HighlightedField;
using test_support::Joined;
using test_support::kEscapeKey;
using test_support::RowTrimmed;
using test_support::Script;
using test_support::WaitRecorder;

const std::string kCitiesQuestion =
    "Do you live within a local telephone call of one of these cities? ";
const std::string kChoiceLine =
    "You may apply for either a Leisure Time Account or Regular Account.";
const std::string kPreferenceQuestion = "Do you prefer a Leisure Time Account? ";
// The leading blanks matter, because RowTrimmed removes trailing ones only.
const std::string kBannerNameRow = "              Netmeridian Communications Incorporated";

// The rows of the questions answered, in order.
std::vector<int> QuestionRows(const std::vector<FieldView>& fields) {
  std::vector<int> rows;
  for (const FieldView& field : fields) rows.push_back(field.row);
  return rows;
}

TEST(ChooseAccountType, DecisionTable) {
  struct Case {
    const char* name;
    std::vector<Answer> answers;
    std::string accountType;
    std::vector<int> questionRows;  // 13: where do you live, 17: preference
  };
  // A yes on row 13 leads to the preference on row 17, and a no gives REG at once. In the Escape
  // case the typed "n" is dropped and row 13 is asked again, so the rows are 13, 13, 17.
  const std::vector<Case> cases = {
      {"Y, Y", {"Y", "Y"}, "LT", {13, 17}},
      {"y, y", {"y", "y"}, "LT", {13, 17}},
      {"Y, N", {"Y", "N"}, "REG", {13, 17}},
      {"y, n", {"y", "n"}, "REG", {13, 17}},
      {"N", {"N"}, "REG", {13}},
      {"n", {"n"}, "REG", {13}},
      {"blank, then N", {"", "N"}, "REG", {13, 13}},
      {"Escape, then y, y", {{"n", kEscapeKey}, "y", "y"}, "LT", {13, 13, 17}},
      // A blank preference asks where the applicant lives again, not the
      // preference, and a "N" to that question then gives Regular.
      {"Y, blank, N", {"Y", "", "N"}, "REG", {13, 17, 13}},
      {"Y, blank, Y, Y", {"Y", "", "Y", "Y"}, "LT", {13, 17, 13, 17}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    MemoryConsole console;
    WaitRecorder recorder;
    recorder.Attach(console);
    // 7 on 1 is the reverse of the editing colours 1 on 7, so ordinary text is not taken for a
    // field.
    console.SetColor(7, 1);
    console.ClearScreen();
    Script(console, test.answers);
    ApplicantRecord record;
    ChooseAccountType(console, record);
    EXPECT_EQ(record.accountType, test.accountType);
    // No keys may be left over: AtEachAnswer matches waits to answers by the number of keys
    // remaining.
    EXPECT_EQ(console.KeysLeft(), 0u);
    // FieldVisits would merge the two visits of "blank, then N" into one, as both stand on row 13.
    // AtEachAnswer keeps them apart.
    const std::vector<FieldView> asked = recorder.AtEachAnswer(test.answers);
    EXPECT_EQ(QuestionRows(asked), test.questionRows);
    for (const FieldView& visit : asked) {
      if (visit.row == 13) {
        // The question is 66 characters long, so its field starts at column 67. "Y/N " fills
        // columns 67 to 70, and the cursor waits on the blank in the last cell.
        EXPECT_EQ(visit.column, 67);
        EXPECT_EQ(visit.cursor.column, 70);
      } else {
        // The preference question has 38 characters, which puts the field at 39 and the cursor at
        // 42.
        EXPECT_EQ(visit.column, 39);
        EXPECT_EQ(visit.cursor.column, 42);
      }
      EXPECT_EQ(visit.text, "Y/N ");
    }
    if (test.questionRows.size() == 1) {
      // "N" at once: the preference never shows.
      EXPECT_EQ(RowTrimmed(console.Screen(), 15), "");
      EXPECT_EQ(RowTrimmed(console.Screen(), 17), "");
    }
  }
}

TEST(ChooseAccountType, ReaskStandsOnRow13WithTheEarlierRowsInView) {
  MemoryConsole console;
  WaitRecorder recorder;
  recorder.Attach(console);
  console.SetColor(7, 1);
  console.ClearScreen();
  Script(console, {"y", "", "n"});
  ApplicantRecord record;
  ChooseAccountType(console, record);
  EXPECT_EQ(record.accountType, "REG");
  // Waits: y and Enter, Enter, then the first question again.
  ASSERT_EQ(recorder.waits.size(), 5u);
  // Index 3 is the wait after y, Enter and Enter have been taken and before "n" is, so the field
  // still shows its untouched "Y/N ".
  const ScreenModel& again = recorder.waits[3];
  const FieldView field = HighlightedField(again);
  EXPECT_EQ(field.row, 13);
  EXPECT_EQ(field.text, "Y/N ");
  EXPECT_EQ(RowTrimmed(again, 13), kCitiesQuestion + "Y/N");
  EXPECT_EQ(RowTrimmed(again, 14), "");
  EXPECT_EQ(RowTrimmed(again, 15), kChoiceLine);
  EXPECT_EQ(RowTrimmed(again, 17), kPreferenceQuestion + "Y/N");
}

TEST(RunSignup, EligibilityScreenThenTheQuestionBelowIt) {
  test_support::SessionFixture run;
  WaitRecorder recorder;
  recorder.Attach(run.console);
  run.console.SetColor(7, 1);
  Script(run.console, {"n", "y"});  // Regular, then "Y" to the look-up offer
  EXPECT_EQ(run.RunUntilExit(RunSignup), kExitNormal);
  EXPECT_EQ(run.reason, ExitReason::kLeftToLookUpNumber);
  // The first wait comes before any key is taken, so this is the screen as the applicant first
  // meets it.
  const ScreenModel& first = recorder.waits.at(0);
  EXPECT_EQ(RowTrimmed(first, 1), "");
  EXPECT_EQ(RowTrimmed(first, 3),
            "residing within the local telephone dialing area of the following cities:");
  EXPECT_EQ(RowTrimmed(first, 12), "");
  EXPECT_EQ(RowTrimmed(first, 13), kCitiesQuestion + "Y/N");
}

// A whole signup up to the end of the program, watching what the screen
// shows whenever bytes go to the printer.
struct SignupRun {
  test_support::SessionFixture fixture;
  WaitRecorder recorder;
  struct Output {
    std::size_t printedBefore;
    bool bannerShown;
  };
  // One entry for each call of the printer hook, in printing order.
  std::vector<Output> outputs;

  explicit SignupRun(const std::vector<Answer>& answers) {
    fixture.console.SetColor(7, 1);
    recorder.Attach(fixture.console);
    // The hook holds a pointer to this object, so a SignupRun must stay where it was built. The
    // printed size it stores is the offset that Banner later compares with the start of the sheet.
    fixture.printer.beforeOutput = [this] {
      outputs.push_back(
          {fixture.Printed().size(), RowTrimmed(fixture.Screen(), 14) == kBannerNameRow});
    };
    Script(fixture.console, answers);
  }
  int Run() { return fixture.RunUntilExit(RunSignup); }

  // Whether the banner stood on the screen while the keep-this-form sheet,
  // and while the application before it, went to the printer.
  bool BannerDuringSheet() const { return Banner(true); }
  bool BannerDuringApplication() const { return Banner(false); }

 private:
  bool Banner(bool sheet) const {
    // The sheet begins with the page break before its title.
    const std::string& printed = fixture.Printed();
    // The inner search finds the last sheet title and the outer one the nearest form feed before
    // it. Without a title the result means nothing, so the tests assert that the title was printed
    // before they ask about the banner.
    const std::size_t sheetStart = printed.rfind('\f', printed.rfind("K E E P"));
    bool any = false;
    for (const Output& output : outputs) {
      // An output noted exactly at sheetStart counts with the sheet; one noted a byte earlier
      // counts with the application.
      const bool partOfSheet = output.printedBefore >= sheetStart;
      if (partOfSheet == sheet) any = any || output.bannerShown;
    }
    // One output with the banner is enough for true. The result is false when there was no output
    // on the chosen side.
    return any;
  }
};

// The first answer types nothing and is ended by the key x instead of Enter. The name is typed in
// mixed case on purpose: the record is expected to hold it in capitals.
const std::vector<Answer> kForm = {{"", "x"},    "Jane Q Doe", "12 Elm St", "Santa Fe NM 87501",
                                   "5055550101", "5055550102", "Teacher",   "123456789",
                                   "secret9",    "y",          "c"};
const std::vector<Answer> kModem = {"2400", "Hayes"};

TEST(RunSignup, LeisureTimeSequenceEndsWithTheBannerAfterTheSheet) {
  // The opening answers are cities, preference and an Enter alone to proceed. "30" answers the
  // hours plan, which stands between the form and the modem questions here and has no counterpart
  // in the Regular run.
  SignupRun run(Joined({{"y", "y", ""}, kForm, {"30"}, kModem, {"ready"}}));
  EXPECT_EQ(run.Run(), kExitNormal);
  EXPECT_EQ(run.fixture.reason, ExitReason::kSignupComplete);
  EXPECT_EQ(run.fixture.console.KeysLeft(), 0u);
  const ApplicantRecord& record = run.fixture.session.record;
  EXPECT_EQ(record.accountType, "LT");
  EXPECT_EQ(record.applicantName, "JANE Q DOE");
  EXPECT_EQ(record.hoursPlan, "30");
  // Proceed question after the Leisure Time description on row 14.
  const FieldView proceed = run.recorder.FieldVisits().at(2);
  EXPECT_EQ(proceed.row, 14);
  const std::string& printed = run.fixture.Printed();
  ASSERT_NE(printed.find("K E E P"), std::string::npos);
  EXPECT_NE(printed.find("Password selected: SECRET9"), std::string::npos);
  // The banner is missing at each output yet stands on the final screen, so it was drawn after the
  // last output.
  EXPECT_FALSE(run.BannerDuringApplication());
  EXPECT_FALSE(run.BannerDuringSheet());
  EXPECT_EQ(RowTrimmed(run.fixture.Screen(), 14), kBannerNameRow);
}

TEST(RunSignup, RegularSequenceShowsTheBannerWhileTheSheetPrints) {
  // The opening answers are cities, preference, look-up offer and proceed. The inner braces around
  // the F1 key make one answer with nothing typed and F1 as its ending; without them the list
  // would hold two answers.
  SignupRun run(
      Joined({{"y", "n", "n", "y"}, kForm, kModem, {{"", keys::Extended(keys::kScanF1)}}}));
  EXPECT_EQ(run.Run(), kExitNormal);
  EXPECT_EQ(run.fixture.reason, ExitReason::kSignupComplete);
  EXPECT_EQ(run.fixture.console.KeysLeft(), 0u);
  const ApplicantRecord& record = run.fixture.session.record;
  EXPECT_EQ(record.accountType, "REG");
  EXPECT_EQ(record.hoursPlan, "");
  // Questions: cities, preference, look-up offer, then proceed on row 20.
  const FieldView proceed = run.recorder.FieldVisits().at(3);
  EXPECT_EQ(proceed.row, 20);
  ASSERT_NE(run.fixture.Printed().find("K E E P"), std::string::npos);
  EXPECT_FALSE(run.BannerDuringApplication());
  // Together with the check above, this places the drawing of the banner between the application
  // and the end of the sheet.
  EXPECT_TRUE(run.BannerDuringSheet());
  EXPECT_EQ(RowTrimmed(run.fixture.Screen(), 14), kBannerNameRow);
}

TEST(RunSignup, EarlyEndsPrintNothing) {
  struct Case {
    const char* name;
    std::vector<Answer> answers;
    int lastRow;  // the row of the last text on the final screen
    std::string lastText;
  };
  // In the second case an Enter alone at the look-up offer goes on to the proceed question. The
  // typed letter lands in the cell after "Y/N", which is why the last texts end in "Y/NN" and
  // "Y/Nn".
  const std::vector<Case> cases = {
      {"Regular, look up the access number first",
       {"n", "y"},
       22,
       "Run program again to continue with signup."},
      {"Regular, not proceeding",
       {"n", "", "N"},
       20,
       "Would you like to proceed with the signup process (Y/N) ? Y/NN"},
      {"Leisure Time, not proceeding",
       {"y", "y", "n"},
       14,
       "Would you like to proceed with the signup process (Y/N) ? Y/Nn"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    SignupRun run(test.answers);
    EXPECT_EQ(run.Run(), kExitNormal);
    EXPECT_EQ(run.fixture.Printed(), "");
    EXPECT_EQ(RowTrimmed(run.fixture.Screen(), test.lastRow), test.lastText);
    // The rows below must be blank, which proves that lastText really is the last text on the
    // screen.
    for (int row = test.lastRow + 1; row <= 25; ++row) {
      EXPECT_EQ(RowTrimmed(run.fixture.Screen(), row), "") << row;
    }
  }
}

}  // namespace
}  // namespace netmeridian
