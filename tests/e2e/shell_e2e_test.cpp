// The program as a user meets it on a terminal: the start screen, the ways
// it ends, and terminals it cannot use.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "e2e/harness/keys.h"
#include "e2e/harness/program_session.h"

namespace netmeridian::e2e {
namespace {

// Drives the program on a virtual terminal and checks text, colours, blinking, cursor and terminal
// settings cell by cell. Each test starts its own ProgramSession, waits for a known screen before
// it sends a key, a signal or a new size, and inspects the last screen after the exit. Rows and
// columns count from 1 on a screen of 25 by 80. Waiting first matters, because a key sent too
// early would meet a different screen from the one the test names.
TEST(StartScreenTest, ShowsTheBannerUntilAKeyIsPressed) {
  ProgramSession session;
  ASSERT_TRUE(session.WaitUntil("the banner", ShowsBanner));
  const VtermScreen& screen = session.Screen();

  // The first letter block starts in column 4 with an upright stroke two
  // blocks wide, five rows high; the date follows its first row directly.
  for (int row = 2; row <= 6; ++row) {
    EXPECT_TRUE(screen.HasTextAt(row, 4, "██")) << "row " << row << "\n" << screen.Dump();
  }
  EXPECT_NE(screen.RowText(2).find("█ (07/01/91)"), std::string::npos) << screen.Dump();
  // The box is 28 columns wide: a corner in column 7, 26 strokes, and the other corner in column
  // 34. The rows below must fill the same columns.
  EXPECT_TRUE(screen.HasTextAt(8, 7, "╔" + Repeat("═", 26) + "╗")) << screen.Dump();
  EXPECT_TRUE(screen.HasTextAt(9, 7, "║ Low Cost Alternative For ║"));
  EXPECT_TRUE(screen.HasTextAt(10, 7, "║       Long Distance      ║"));
  EXPECT_TRUE(screen.HasTextAt(11, 7, "║         Modem Use        ║"));
  // Only the two ends of this row are compared, columns 7 to 10 and 23 to 34; what stands between
  // them is left open.
  EXPECT_TRUE(screen.HasTextAt(12, 7, "║   "));
  EXPECT_TRUE(screen.HasTextAt(12, 23, " (VOICE)   ║"));
  EXPECT_TRUE(screen.HasTextAt(13, 7, "╚" + Repeat("═", 26) + "╝"));
  EXPECT_TRUE(screen.HasTextAt(14, 1, std::string(14, ' ') + std::string(kCompanyName)));
  // Below the banner only the prompt, on row 23.
  ASSERT_TRUE(session.WaitForText(23, 20, kPressAKey));
  for (int row = 18; row <= 25; ++row) {
    if (row != 23) {
      EXPECT_TRUE(screen.RowIsBlank(row)) << "row " << row << "\n" << screen.Dump();
    }
  }

  // Light grey on blue, and every cleared cell blue.
  EXPECT_EQ(screen.Foreground(14, 15), 7);
  EXPECT_EQ(screen.Background(14, 15), 1);
  // Two cells without text, one of them the bottom right corner, show that the background was
  // filled and not just set behind the letters.
  EXPECT_EQ(screen.Background(20, 40), 1);
  EXPECT_EQ(screen.Background(25, 80), 1);
  EXPECT_FALSE(screen.Blink(14, 15));

  // Staying put can only be shown by watching for a while: for 400 milliseconds the banner must be
  // there and the menu prompt must not.
  EXPECT_TRUE(session.HoldsFor(
      "the start screen staying until a key",
      [](const VtermScreen& shown) {
        return ShowsBanner(shown) && !shown.HasTextAt(13, 26, kMenuPrompt);
      },
      milliseconds(400)));
  session.Send("x");
  EXPECT_TRUE(session.WaitUntil("the menu", ShowsMenuAwaitingChoice));
}

TEST(EndOfProgramTest, ChoiceSevenLeavesTheThankYouScreenAndTheTerminalAsFound) {
  ProgramSession session;
  ASSERT_TRUE(session.PassStartScreen());
  session.Choose('7');
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
  const VtermScreen& screen = session.Screen();

  EXPECT_TRUE(ShowsBanner(screen)) << screen.Dump();
  EXPECT_TRUE(screen.HasTextAt(8, 7, "╔"));
  EXPECT_TRUE(screen.RowIsBlank(18));
  EXPECT_TRUE(screen.HasTextAt(19, 1, std::string(14, ' ') + std::string(kThankYou)))
      << screen.Dump();
  // The text has 39 characters, from column 15 to 53. Columns 14 and 54, checked below, are its
  // neighbours and must not blink.
  for (int column = 15; column <= 53; ++column) {
    EXPECT_EQ(screen.Foreground(19, column), 15) << "column " << column;
    EXPECT_EQ(screen.Background(19, column), 1) << "column " << column;
    EXPECT_TRUE(screen.Blink(19, column)) << "column " << column;
  }
  EXPECT_FALSE(screen.Blink(19, 14));
  EXPECT_FALSE(screen.Blink(19, 54));
  for (int row = 20; row <= 25; ++row) EXPECT_TRUE(screen.RowIsBlank(row)) << "row " << row;

  // The cursor stands at the start of the row below the text, so a shell prompt does not overwrite
  // it.
  EXPECT_EQ(screen.CursorRow(), 20);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_TRUE(screen.AutoWrap());
  EXPECT_TRUE(SettingsRestored(session));
}

// Ctrl+C is Ctrl+Break, from any screen; SIGINT from outside is the same.
struct BreakCase {
  const char* where;
  bool passStartScreen;
  const char* beforeBreak;  // keys typed at the menu first
  bool bySignal;
};

TEST(EndOfProgramTest, BreakShowsBreakAndRestoresTheTerminal) {
  const BreakCase cases[] = {
      {"start screen", false, "", false},
      {"menu", true, "", false},
      {"menu with a digit typed", true, "4", false},
      {"prompt", true, "\r", false},
      {"menu, SIGINT", true, "", true},
  };
  for (const BreakCase& breakCase : cases) {
    SCOPED_TRACE(breakCase.where);
    ProgramSession session;
    if (breakCase.passStartScreen) {
      ASSERT_TRUE(session.PassStartScreen());
    } else {
      ASSERT_TRUE(session.WaitUntil("the banner", ShowsBanner));
    }
    // An empty string means that nothing is typed first.
    if (*breakCase.beforeBreak != '\0') {
      session.Send(breakCase.beforeBreak);
      // Ctrl+C may go out only when the keys have taken effect, or the break would hit the plain
      // menu and the case would repeat the one before it.
      ASSERT_TRUE(session.WaitUntil("the keys taken", [&](const VtermScreen& screen) {
        // Enter leads to the key prompt on row 23; a digit is echoed beside the menu prompt, in
        // column 48.
        return *breakCase.beforeBreak == '\r' ? screen.HasTextAt(23, 20, kPressAKey)
                                              : screen.HasTextAt(13, 48, breakCase.beforeBreak);
      }));
    }
    if (breakCase.bySignal) {
      session.SendSignal(SIGINT);
    } else {
      session.Send(keys::kCtrlC);
    }
    // 128 + 2, the number of SIGINT, for the key and the signal alike.
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(130)));
    EXPECT_TRUE(AnyRowContains(session.Screen(), "*Break*")) << session.Screen().Dump();
    EXPECT_TRUE(session.Screen().CursorVisible());
    EXPECT_TRUE(session.Screen().AutoWrap());
    EXPECT_TRUE(SettingsRestored(session));
  }
}

// Terminals the program cannot use are refused before anything changes; one
// that is only too small is waited for (see the resize tests).
struct RefusedTerminalCase {
  const char* name;
  int rows;
  int columns;
  const char* term;
};

TEST(TerminalFitTest, RefusesATerminalItCannotUse) {
  const RefusedTerminalCase cases[] = {
      {"TERM=dumb", 25, 80, "dumb"},
      {"TERM=dumb and small", 23, 80, "dumb"},
  };
  for (const RefusedTerminalCase& refused : cases) {
    SCOPED_TRACE(refused.name);
    ProgramOptions options;
    options.rows = refused.rows;
    options.columns = refused.columns;
    options.environment["TERM"] = refused.term;
    ProgramSession session(options);
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(2)));
    EXPECT_TRUE(AnyRowContains(session.Screen(), "at least 80x24")) << session.Screen().Dump();
    EXPECT_FALSE(AnyRowContains(session.Screen(), kCompanyName));
    EXPECT_TRUE(SettingsRestored(session));
  }
}

}  // namespace
}  // namespace netmeridian::e2e
