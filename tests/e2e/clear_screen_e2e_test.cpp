// A clear screen (ESC [ 2 J) leaves the cursor where it was on xterm and
// libvterm, and takes it to the top left on DOS's ANSI.SYS and the BBS
// clients that follow it (SyncTERM). The program's bytes must show the same
// screens on both kinds, from the start screen to the end of a signup.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/harness/dialogues.h"
#include "e2e/harness/program_session.h"
#include "e2e/harness/signup_dialogue.h"
#include "support/temp_folder.h"

namespace netmeridian::e2e {
namespace {

// The screen a test waited for is the same on the terminal whose clear
// homes the cursor.
::testing::AssertionResult SameOnBoth(const PtySession& session, std::string_view where) {
  if (SeenOn(session.Screen()) == SeenOn(*session.Twin())) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << where << ": the cursor left by a clear:\n"
         << session.Screen().Dump() << "the cursor taken home by a clear:\n"
         << session.Twin()->Dump();
}

struct ClearCase {
  const char* name;
  std::map<std::string, std::optional<std::string>> environment;
  bool door = false;
};

// The start screen, every information screen, the lookup, a whole Leisure
// Time signup and the banner it ends with.
TEST(ClearScreenTest, TheScreensAreTheSameWhereAClearHomesTheCursor) {
  const ClearCase cases[] = {
      {"xterm-256color", {}},
      {"ansi", {{"TERM", "ansi"}}},
      {"a door's ANSI caller", {{"TERM", "xterm"}}, true},
  };
  for (const ClearCase& clearCase : cases) {
    SCOPED_TRACE(clearCase.name);
    test_support::TempFolder node;
    ProgramOptions options;
    options.environment = clearCase.environment;
    if (clearCase.door) {
      options.arguments = {"--door", WriteAnsiDropFile(node)};
      options.screenCharset = "CP437";
    }
    options.twin = TerminalBehaviour{.clearHomesCursor = true};
    ProgramSession session(options);

    ASSERT_TRUE(session.WaitUntil("the start screen", [](const VtermScreen& screen) {
      return ShowsBanner(screen) && AnyRowContains(screen, kPressAKey);
    }));
    EXPECT_TRUE(SameOnBoth(session, "the start screen"));
    ASSERT_TRUE(session.PassStartScreen());
    EXPECT_TRUE(SameOnBoth(session, "the menu"));
    for (const char choice : {'1', '2', '3', '4'}) {
      const std::string screen = std::string("choice ") + choice;
      session.Choose(choice);
      ASSERT_TRUE(session.WaitForText(23, 20, kPressAKey)) << screen;
      EXPECT_TRUE(SameOnBoth(session, screen));
      session.Send(" ");
      ASSERT_TRUE(session.WaitUntil("the menu", ShowsMenuAwaitingChoice)) << screen;
      EXPECT_TRUE(SameOnBoth(session, "the menu after " + screen));
    }
    session.Choose('5');
    ASSERT_TRUE(session.WaitUntil("the lookup's prompt", ShowsLookupPrompt));
    EXPECT_TRUE(SameOnBoth(session, "the lookup"));
    session.Send("999\r");
    ASSERT_TRUE(session.WaitUntil("the menu", ShowsMenuAwaitingChoice));

    ASSERT_TRUE(signup::ChooseSignup(session));
    EXPECT_TRUE(SameOnBoth(session, "the eligibility screen"));
    ASSERT_TRUE(signup::AnswerUpToThePrinterWarning(session, signup::Account::kLeisureTime));
    EXPECT_TRUE(SameOnBoth(session, "the printer warning"));
    session.Send("x");
    ASSERT_TRUE(session.WaitForText(2, 3, signup::kFormTitle));
    EXPECT_TRUE(SameOnBoth(session, "the form"));
    ASSERT_TRUE(signup::FillApplicantForm(session, CardApplicant(), signup::Account::kLeisureTime));
    EXPECT_TRUE(SameOnBoth(session, "the ready prompt"));
    signup::AnswerReadyPrompt(session, signup::Account::kLeisureTime);
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
    EXPECT_TRUE(ShowsBanner(session.Screen())) << session.Screen().Dump();
    EXPECT_TRUE(SameOnBoth(session, "the last screen"));
  }
}

}  // namespace
}  // namespace netmeridian::e2e
