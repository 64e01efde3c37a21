// An 80x24 terminal (SyncTERM while it shows its status line, many BBS
// hosts' caller settings) runs the whole program: it shows 24 of the
// screen's 25 rows, those that hold what the caller must read or answer.
// Each test runs the same keys on an 80x25 terminal beside it and compares.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness/dialogues.h"
#include "e2e/harness/keys.h"
#include "e2e/harness/program_session.h"
#include "e2e/harness/signup_dialogue.h"

namespace netmeridian::e2e {
namespace {

using signup::Account;

std::string EntryText(int number) {
  return "Dallas TX outdial line " + std::string(number < 10 ? "0" : "") + std::to_string(number);
}

// 40 lines of code 214: three pages, the last two at the bottom row.
std::string PhoneListOf40() {
  std::string list;
  for (int number = 1; number <= 40; ++number) list += "214  " + EntryText(number) + "\r\n";
  return list + "END\r\n";
}

// What the 80x24 terminal shows: rows `offset` + 1 to `offset` + 24 of the
// 80x25 one, in the same colours, with the cursor at the same place.
::testing::AssertionResult ShowsRowsOf(const VtermScreen& small, const VtermScreen& full,
                                       int offset) {
  for (int row = 1; row <= 24; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const int fullRow = row + offset;
      if (small.TextAt(row, column, 1) != full.TextAt(fullRow, column, 1) ||
          small.Foreground(row, column) != full.Foreground(fullRow, column) ||
          small.Background(row, column) != full.Background(fullRow, column)) {
        return ::testing::AssertionFailure()
               << "row " << row << ", column " << column << " is not row " << fullRow << "'s";
      }
    }
  }
  if (small.CursorRow() + offset != full.CursorRow() ||
      small.CursorColumn() != full.CursorColumn() ||
      small.CursorVisible() != full.CursorVisible()) {
    return ::testing::AssertionFailure() << "the cursor is elsewhere";
  }
  return ::testing::AssertionSuccess();
}

// The 80x24 terminal shows the 80x25 screen but for one row that holds
// nothing to read: rows 1 to 24 while row 25 is blank, rows 2 to 25 while
// row 1 is blank. Only a listing that has scrolled up to the bottom row,
// the cursor there, gives up a row with text: its oldest line, as the
// scroll of a terminal would.
::testing::AssertionResult ShowsAllToRead(const VtermScreen& small, const VtermScreen& full) {
  if (small.Rows() == full.Rows()) {
    if (PictureOf(small) == PictureOf(full)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the screens differ\n" << small.Dump() << full.Dump();
  }
  ::testing::AssertionResult upper = ShowsRowsOf(small, full, 0);
  if (upper && full.RowIsBlank(25)) return upper;
  ::testing::AssertionResult lower = ShowsRowsOf(small, full, 1);
  if (lower && (full.RowIsBlank(1) || full.CursorRow() == 25)) return lower;
  return ::testing::AssertionFailure()
         << "rows 1 to 24: " << upper.message() << "; rows 2 to 25: " << lower.message()
         << "\n80x24:\n" << small.Dump() << "80x25:\n" << full.Dump();
}

// One step of a walk: the keys, then the screen they lead to on 80x25.
struct Step {
  std::string keys;
  std::string what;
  std::function<bool(const VtermScreen&)> shown;
  // The other terminal changed to this many rows before the keys; 0: kept.
  int resizeTo = 0;
};

bool CursorAt(const VtermScreen& screen, int row, int column) {
  return screen.CursorRow() == row && screen.CursorColumn() == column && screen.CursorVisible();
}

// Sends each step's keys to both terminals, waits for its screen on
// 80x25, then for the 80x24 terminal to show all of it that is to be read.
::testing::AssertionResult Walk(ProgramSession& small, ProgramSession& full,
                                const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    // A step's screen must be new, or its wait would pass before the keys
    // had been read.
    if (!step.keys.empty() && step.shown(full.Screen())) {
      return ::testing::AssertionFailure() << step.what << " was shown before its keys";
    }
    if (step.resizeTo != 0) small.Resize(step.resizeTo, 80);
    small.Send(step.keys);
    full.Send(step.keys);
    if (auto shown = full.WaitUntil(step.what + " on 80x25", step.shown); !shown) return shown;
    const auto matches = [&](const VtermScreen& screen) {
      return static_cast<bool>(ShowsAllToRead(screen, full.Screen()));
    };
    if (!small.WaitUntil(step.what + " on 80x24", matches)) {
      return ::testing::AssertionFailure()
             << step.what << ": " << ShowsAllToRead(small.Screen(), full.Screen()).message();
    }
  }
  return ::testing::AssertionSuccess();
}

std::vector<Step> ToTheMenuAndEveryInfoScreen() {
  std::vector<Step> steps = {
      {"", "the start screen",
       [](const VtermScreen& s) { return ShowsBanner(s) && AnyRowContains(s, kPressAKey); }},
      {" ", "the menu", ShowsMenuAwaitingChoice},
  };
  for (const char choice : {'1', '2', '3', '4'}) {
    steps.push_back({std::string(1, choice) + "\r", std::string("information screen ") + choice,
                     [](const VtermScreen& s) {
                       return s.HasTextAt(23, 20, kPressAKey) && !AnyRowContains(s, kMenuTitle);
                     }});
    steps.push_back({" ", "the menu", ShowsMenuAwaitingChoice});
  }
  return steps;
}

std::vector<Step> LookupOfThreePages() {
  const auto pause = [](int row, int lastEntry) {
    return [row, lastEntry](const VtermScreen& s) {
      // The cursor is hidden while the pause waits.
      return s.CursorRow() == row && s.CursorColumn() == 45 &&
             s.HasTextAt(row - 2, 1, EntryText(lastEntry));
    };
  };
  return {
      {"5\r", "the lookup's prompt", ShowsLookupPrompt},
      {"214\r", "the first page", pause(20, 18)},
      {" ", "the second page, at the bottom row", pause(25, 36)},
      {" ", "the last page", pause(25, 40)},
      {" ", "the lookup's prompt again", ShowsLookupPrompt},
      {"999\r", "the menu", ShowsMenuAwaitingChoice},
  };
}

std::vector<Step> WholeSignup(Account account) {
  using namespace signup;
  const auto text = [](int row, int column, std::string_view shown, int cursorRow,
                       int cursorColumn) {
    return [=](const VtermScreen& s) {
      return s.HasTextAt(row, column, shown) && CursorAt(s, cursorRow, cursorColumn);
    };
  };
  std::vector<Step> steps = {
      {"6\r", "the first question", text(13, 1, kLocalCallQuestion, 13, 70)}};
  if (account == Account::kLeisureTime) {
    steps.push_back({"Y\r", "the preference", text(17, 1, kPreferenceQuestion, 17, 42)});
    steps.push_back({"Y\r", "the proceed question", text(14, 1, kProceedQuestion, 14, 62)});
    steps.push_back({"Y\r", "the printer warning",
                     [](const VtermScreen& s) { return s.HasTextAt(2, 1, kPrinterWarning); }});
  } else {
    steps.push_back({"N\r", "the look-up question", text(19, 1, kLookUpNowQuestion, 19, 35)});
    steps.push_back({"N\r", "the proceed question", text(20, 1, kProceedQuestion, 20, 62)});
    steps.push_back({"Y\r", "the printer warning",
                     [](const VtermScreen& s) { return s.HasTextAt(2, 1, kPrinterWarning); }});
  }
  std::string keys = "x";
  for (const FormStep& field : FormSteps(CardApplicant(), account)) {
    steps.push_back({keys, "the " + std::string(field.field) + " field",
                     [field](const VtermScreen& s) {
                       return CursorAt(s, field.row, field.column) &&
                              (!field.help || ShowsHelpBlock(s, *field.help));
                     }});
    keys = field.answer + std::string(keys::kEnter);
  }
  steps.push_back({keys, "the ready prompt",
                   [](const VtermScreen& s) { return s.HasTextAt(1, 1, kReadyPrompt); }});
  return steps;
}

std::vector<Step> Joined(std::initializer_list<std::vector<Step>> parts) {
  std::vector<Step> steps;
  for (const std::vector<Step>& part : parts) steps.insert(steps.end(), part.begin(), part.end());
  return steps;
}

ProgramOptions OfRows(int rows) {
  ProgramOptions options;
  options.rows = rows;
  options.phoneList = PhoneListOf40();
  return options;
}

// Start, menu, every information screen, a lookup of
// three pages and a whole signup of each kind to its end: at each step the
// 80x24 terminal shows every row of the 80x25 one that holds text, and
// the cursor where the 80x25 one has it.
TEST(ShortTerminalTest, TourAt80x24ShowsEveryPromptAndTheCursor) {
  for (const Account account : {Account::kLeisureTime, Account::kRegular}) {
    SCOPED_TRACE(account == Account::kLeisureTime ? "Leisure Time" : "Regular");
    ProgramSession small(OfRows(24));
    ProgramSession full(OfRows(25));
    ASSERT_TRUE(
        Walk(small, full, Joined({ToTheMenuAndEveryInfoScreen(), LookupOfThreePages(),
                                  WholeSignup(account)})));
    EXPECT_FALSE(AnyRowContains(small.Screen(), "needs an 80x24"));
    signup::AnswerReadyPrompt(small, account);
    signup::AnswerReadyPrompt(full, account);
    ASSERT_TRUE(full.ExitsWith(ExitStatus::Exited(0)));
    ASSERT_TRUE(small.ExitsWith(ExitStatus::Exited(0)));
    // The last screen, the banner, stays in view; the shell's prompt
    // follows on a line below it on both.
    EXPECT_TRUE(ShowsBanner(small.Screen())) << small.Screen().Dump();
    EXPECT_EQ(small.PrinterOutput(), full.PrinterOutput());
  }
}

// What row 25 would show in the middle of a screen finds the 80x24
// terminal's bottom row: insert mode's marker, in the field's colours, at
// the menu (rows 1 to 24 in view, the marker over row 24's last cells) and
// the printer question of a terminal that does not tell whether it has a
// printer, under the printer warning (rows 2 to 25 in view).
TEST(ShortTerminalTest, InsertMarkerAndPrinterQuestionOnTheBottomRowAt80x24) {
  ProgramOptions options = OfRows(24);
  options.environment["NETMERIDIAN_PRINTER"] = "terminal:";
  options.printerStatus = PrinterStatusAnswer::kSilent;
  ProgramSession session(options);
  ASSERT_TRUE(session.PassStartScreen());
  const VtermScreen& screen = session.Screen();
  session.Send(keys::kInsert);
  ASSERT_TRUE(session.WaitForText(24, 78, "INS"));
  EXPECT_TRUE(ShowsMenuAwaitingChoice(screen)) << screen.Dump();
  EXPECT_EQ(screen.Foreground(24, 78), screen.Foreground(13, 48));
  EXPECT_EQ(screen.Background(24, 78), screen.Background(13, 48));
  session.Send(keys::kInsert);
  ASSERT_TRUE(session.WaitUntil("the marker gone", [](const VtermScreen& s) {
    return s.RowIsBlank(24);
  }));
  session.Choose('6');
  ASSERT_TRUE(session.WaitForText(13, 1, signup::kLocalCallQuestion));
  ASSERT_TRUE(signup::AnswerAt(session, 13, 70, "Y"));
  ASSERT_TRUE(signup::AnswerAt(session, 17, 42, "Y"));
  ASSERT_TRUE(signup::AnswerAt(session, 14, 62, "Y"));
  ASSERT_TRUE(session.WaitForText(2, 1, signup::kPrinterWarning));
  session.Send("x");
  constexpr std::string_view kQuestion = "Is a printer attached to your terminal? Y/N";
  ASSERT_TRUE(session.WaitForText(24, 2, kQuestion));
  EXPECT_TRUE(screen.HasTextAt(1, 1, signup::kPrinterWarning)) << screen.Dump();
  EXPECT_TRUE(CursorAt(screen, 24, 2 + static_cast<int>(kQuestion.size()))) << screen.Dump();
  session.Send("N\r");
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(1)));
}

// A terminal that changes between 25 and 24 rows (a status line shown or
// hidden) goes on with the screen drawn as a terminal of that size shows
// it: the next key's screen is compared, so the program must have taken
// the change in (an old picture left on the terminal would not do). At the
// menu (rows 1 to 24), the lookup's prompt, and its pages at the bottom row
// (rows 2 to 25).
TEST(ShortTerminalTest, ResizesBetween25And24RowsRedrawTheScreen) {
  ProgramSession small(OfRows(25));
  ProgramSession full(OfRows(25));
  const auto lastPage = [](const VtermScreen& s) {
    return s.CursorRow() == 25 && s.HasTextAt(23, 1, EntryText(40));
  };
  const std::vector<Step> steps = {
      {"", "the start screen", ShowsBanner},
      {" ", "the menu", ShowsMenuAwaitingChoice},
      {"4", "the menu with a choice typed",
       [](const VtermScreen& s) { return s.HasTextAt(13, 48, "4"); }, 24},
      {std::string(keys::kCtrlE), "the menu, its field blanked",
       [](const VtermScreen& s) { return ShowsMenuAwaitingChoice(s) && s.HasTextAt(13, 48, " "); },
       25},
      {"5\r", "the lookup's prompt", ShowsLookupPrompt, 24},
      {"214\r", "the first page",
       [](const VtermScreen& s) { return s.CursorRow() == 20 && s.HasTextAt(20, 18, kPressAKey); }},
      {" ", "the second page",
       [](const VtermScreen& s) { return s.CursorRow() == 25 && s.HasTextAt(23, 1, EntryText(36)); }},
      {" ", "the last page", lastPage, 25},
      {" ", "the lookup's prompt again", ShowsLookupPrompt, 24},
      {"999\r", "the menu", ShowsMenuAwaitingChoice, 25},
  };
  ASSERT_TRUE(Walk(small, full, steps));
  small.Choose('7');
  ASSERT_TRUE(small.ExitsWith(ExitStatus::Exited(0)));
}

}  // namespace
}  // namespace netmeridian::e2e
