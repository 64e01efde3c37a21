// The signup as an applicant goes through it on a terminal: the account
// questions, the ways out before any data is asked, the form and the
// printout.
#include <gtest/gtest.h>

#include <string>

#include "e2e/program_session.h"

namespace netmeridian::e2e {
namespace {

constexpr std::string_view kLocalCallQuestion =
    "Do you live within a local telephone call of one of these cities? ";
constexpr std::string_view kLookUpNowQuestion = "Would you like to do this now? ";
constexpr std::string_view kProceedQuestion =
    "Would you like to proceed with the signup process (Y/N) ? ";

::testing::AssertionResult CursorAt(PtySession& session, int row, int column) {
  return session.WaitUntil(
      "the cursor at row " + std::to_string(row) + ", column " + std::to_string(column),
      [=](const VtermScreen& screen) {
        return screen.CursorRow() == row && screen.CursorColumn() == column &&
               screen.CursorVisible();
      });
}

// Waits for the field at (row, column) and types `answer` and Enter there.
::testing::AssertionResult Answer(PtySession& session, int row, int column,
                                  std::string_view answer) {
  ::testing::AssertionResult ready = CursorAt(session, row, column);
  if (ready) session.Send(std::string(answer) + "\r");
  return ready;
}

// Choice 6 and the eligibility screen, up to its first question.
::testing::AssertionResult StartSignup(ProgramSession& session) {
  if (::testing::AssertionResult menu = session.PassStartScreen(); !menu) return menu;
  session.Choose('6');
  if (::testing::AssertionResult question = session.WaitForText(13, 1, kLocalCallQuestion);
      !question) {
    return question;
  }
  return CursorAt(session, 13, 70);
}

TEST(SignupTest, RegularAccountLeadsThroughItsQuestionsToTheNameField) {
  ProgramSession session;
  ASSERT_TRUE(StartSignup(session));
  // Only the word "only" blinks on the eligibility screen.
  const int only = static_cast<int>(session.Screen().RowText(2).find("only ")) + 1;
  ASSERT_GT(only, 1) << session.Screen().Dump();
  EXPECT_TRUE(session.Screen().Blink(2, only));
  EXPECT_EQ(session.Screen().Foreground(2, only), 15);
  EXPECT_FALSE(session.Screen().Blink(2, only - 1));
  EXPECT_FALSE(session.Screen().Blink(2, only + 4));
  EXPECT_TRUE(session.Screen().HasTextAt(13, 67, "Y/N"));

  session.Send("n\r");
  ASSERT_TRUE(session.WaitForText(2, 1, "Netmeridian Regular Account"));
  EXPECT_TRUE(session.Screen().HasTextAt(3, 1, std::string(27, '-')));
  ASSERT_TRUE(session.WaitForText(19, 1, kLookUpNowQuestion));
  ASSERT_TRUE(Answer(session, 19, 35, "N"));
  ASSERT_TRUE(session.WaitForText(20, 1, kProceedQuestion));
  ASSERT_TRUE(Answer(session, 20, 62, "Y"));

  ASSERT_TRUE(session.WaitForText(
      2, 1, "Please make sure that your printer has paper in it and is turned on."));
  session.Send("x");
  ASSERT_TRUE(
      session.WaitForText(2, 3, "The following information is required to create an account"));
  EXPECT_TRUE(session.Screen().HasTextAt(3, 1, "╔" + Repeat("═", 70) + "╗"));
  EXPECT_TRUE(session.Screen().HasTextAt(4, 1, "║ Name            :"));
  EXPECT_TRUE(session.Screen().HasTextAt(13, 33, "Cardholder:"));
  EXPECT_TRUE(session.Screen().HasTextAt(
      19, 1, "Netmeridian offers accounts to individuals only. Company or BBS names"));
  ASSERT_TRUE(CursorAt(session, 4, 20));
  for (int column = 20; column <= 43; ++column) {
    EXPECT_EQ(session.Screen().Background(4, column), 7) << "column " << column;
  }
  EXPECT_EQ(session.Screen().Background(4, 44), 1);

  session.Send("ab");
  EXPECT_TRUE(session.WaitUntil("ab typed as typed, the cursor after it", [](const auto& screen) {
    return screen.HasTextAt(4, 20, "ab ") && screen.CursorColumn() == 22;
  }));
}

TEST(SignupTest, LeisureTimeDescriptionIsFollowedByTheProceedQuestionOnRow14) {
  ProgramSession session;
  ASSERT_TRUE(StartSignup(session));
  session.Send("Y\r");
  ASSERT_TRUE(session.WaitForText(15, 1,
                                  "You may apply for either a Leisure Time Account or Regular "
                                  "Account."));
  ASSERT_TRUE(session.WaitForText(17, 1, "Do you prefer a Leisure Time Account? "));
  ASSERT_TRUE(Answer(session, 17, 42, "y"));
  ASSERT_TRUE(session.WaitForText(2, 1, "The Netmeridian Leisure Time Account."));
  ASSERT_TRUE(session.WaitForText(14, 1, kProceedQuestion));
  EXPECT_TRUE(CursorAt(session, 14, 62));
}

// Every way out of the signup ends the program normally and leaves its
// last screen and the terminal as found.
struct SignupEndCase {
  const char* name;
  const char* lookUpNow;  // answer to "Would you like to do this now? "
  const char* proceed;    // answer to the proceed question, if reached
  int row;
  const char* lastText;
};

TEST(SignupTest, LeavingBeforeTheFormEndsTheProgram) {
  const SignupEndCase cases[] = {
      {"look up an access number first", "y", nullptr, 21, "Terminating Program"},
      {"not proceeding", "N", "n", 20, "Would you like to proceed"},
  };
  for (const SignupEndCase& end : cases) {
    SCOPED_TRACE(end.name);
    ProgramSession session;
    ASSERT_TRUE(StartSignup(session));
    session.Send("N\r");
    ASSERT_TRUE(Answer(session, 19, 35, end.lookUpNow));
    if (end.proceed != nullptr) {
      ASSERT_TRUE(Answer(session, 20, 62, end.proceed));
    }
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
    EXPECT_TRUE(session.Screen().HasTextAt(end.row, 1, end.lastText)) << session.Screen().Dump();
    if (end.proceed == nullptr) {
      EXPECT_TRUE(session.Screen().HasTextAt(22, 1, "Run program again to continue with signup."));
    }
    EXPECT_TRUE(session.Screen().HasTextAt(19, 1, kLookUpNowQuestion));
    EXPECT_TRUE(session.Screen().CursorVisible());
    EXPECT_TRUE(SettingsRestored(session));
    EXPECT_EQ(session.PrinterOutput(), "");
  }
}

TEST(SignupTest, RegularSignupPrintsTheApplicationAndEndsOnTheBanner) {
  ProgramSession session;
  ASSERT_TRUE(StartSignup(session));
  session.Send("N\r");
  ASSERT_TRUE(Answer(session, 19, 35, "N"));
  ASSERT_TRUE(Answer(session, 20, 62, "Y"));
  ASSERT_TRUE(session.WaitForText(2, 1, "Please make sure that your printer has paper"));
  session.Send(" ");

  ASSERT_TRUE(Answer(session, 4, 20, "jane q public"));
  ASSERT_TRUE(Answer(session, 5, 20, "12 main st"));
  ASSERT_TRUE(Answer(session, 6, 20, "albuquerque nm 87101"));
  ASSERT_TRUE(Answer(session, 7, 21, "5055550123"));  // after the "(" of the mask
  ASSERT_TRUE(Answer(session, 8, 21, ""));
  ASSERT_TRUE(Answer(session, 9, 20, "pilot"));
  ASSERT_TRUE(Answer(session, 10, 20, "123456789"));
  ASSERT_TRUE(Answer(session, 10, 44, "secret1"));
  ASSERT_TRUE(session.WaitForText(19, 1, "Is this password okay? "));
  ASSERT_TRUE(Answer(session, 19, 27, "y"));
  ASSERT_TRUE(Answer(session, 11, 20, "c"));
  ASSERT_TRUE(Answer(session, 15, 20, "2400"));
  ASSERT_TRUE(Answer(session, 16, 20, "hayes"));
  EXPECT_TRUE(session.Screen().HasTextAt(7, 20, "(505) 555-0123"));

  ASSERT_TRUE(session.WaitForText(1, 1, "Please press return when ready to print your agreement."));
  EXPECT_EQ(session.PrinterOutput(), "") << "nothing is printed before the key";
  session.Send(" ");
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
  EXPECT_TRUE(ShowsBanner(session.Screen())) << session.Screen().Dump();
  EXPECT_TRUE(session.Screen().CursorVisible());
  EXPECT_TRUE(SettingsRestored(session));

  const std::string printed = session.PrinterOutput();
  const char* const expectedLines[] = {
      "  N E T M E R I D I A N   M E M B E R S H I P   A P P L I C A T I O N\r\n",
      "\r\nJANE Q PUBLIC\r\n12 MAIN ST\r\nALBUQUERQUE NM 87101\r\n",
      "5055550123(home)   (work)\r\n",
      "Occupation: PILOT    Social Security Number: 123456789\r\n",
      "\f",
      "SECRET1",
  };
  for (const char* line : expectedLines) {
    EXPECT_NE(printed.find(line), std::string::npos)
        << "missing " << ::testing::PrintToString(line);
  }
  EXPECT_EQ(printed.find('\x12'), std::string::npos) << "DC2 is for Leisure Time only";
}

}  // namespace
}  // namespace netmeridian::e2e
