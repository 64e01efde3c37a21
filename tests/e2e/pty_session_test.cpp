// The harness itself, tried on small shell commands whose effect on a
// terminal is known, so that a fault in the program's tests is never a
// fault of the harness.
#include "e2e/harness/pty_session.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "support/environment_setting.h"

namespace netmeridian::e2e {
namespace {

// Runs short /bin/sh scripts on a pseudo-terminal and checks what the session tells of them: the
// exit status, the emulated screen, the bytes written and the terminal settings. Each test starts
// its script by constructing a session, then waits for a screen state or for the exit before it
// reads results, since output arrives while the script runs. A script that must still be alive
// during a check ends in a sleep or a loop. Escape sequences carry a doubled backslash, so the
// shell's printf and not the C++ compiler makes the ESC byte.
PtyOptions Shell(const std::string& script) {
  PtyOptions options;
  options.arguments = {"/bin/sh", "-c", script};
  return options;
}

TEST(PtySessionTest, ShowsTextAndEndsWithTheExitStatus) {
  PtySession session(Shell("printf 'hello'; exit 3"));
  EXPECT_TRUE(session.ExitsWith(ExitStatus::Exited(3)));
  EXPECT_TRUE(session.Screen().HasTextAt(1, 1, "hello"));
  EXPECT_EQ(session.Screen().CursorRow(), 1);
  // Columns count from 1, so five characters written from column 1 leave the cursor at column 6.
  EXPECT_EQ(session.Screen().CursorColumn(), 6);
  // The script prints no line end, which the terminal would have turned into CR LF and so added to
  // the count.
  EXPECT_EQ(session.BytesWritten(), 5u);
}

TEST(PtySessionTest, ReportsAProgramKilledByASignal) {
  // $$ is the shell's own process, so the child itself dies of the signal instead of exiting with
  // a status that stands for one.
  PtySession session(Shell("kill -TERM $$"));
  EXPECT_TRUE(session.ExitsWith(ExitStatus::KilledBy(SIGTERM)));
}

TEST(PtySessionTest, ExitsWithFailsWithTheScreenWhileTheProgramRuns) {
  // The sleep outlasts the 200 ms deadline, so the failure comes from the program still running,
  // not from a wrong status.
  PtySession session(Shell("printf 'still here'; sleep 5"));
  const ::testing::AssertionResult result =
      session.ExitsWith(ExitStatus::Exited(0), milliseconds(200));
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("still ran"), std::string::npos);
  EXPECT_NE(std::string(result.message()).find("|still here "), std::string::npos);
}

// Foreground as the DOS number, for each way a terminal is told a colour.
struct ColourCase {
  const char* sequence;
  // DOS numbers swap the red and blue bits of the ANSI ones: ANSI 1 (red) is 4, ANSI 3 (yellow) is
  // 6, and the bright colours add 8. -1 stands for the terminal's default colour.
  int foreground;
  int background;
  bool blink;
};

TEST(PtySessionTest, MapsTerminalColoursBackToDosColours) {
  const ColourCase cases[] = {
      {"\\033[31;40m", 4, 0, false},     // ANSI red is DOS red (4)
      {"\\033[34;43m", 1, 6, false},     // ANSI blue is DOS 1, yellow/brown 6
      {"\\033[36;42m", 3, 2, false},     // cyan 3, green 2
      {"\\033[94;44m", 9, 1, false},     // bright blue on blue
      {"\\033[1;37;44m", 15, 1, false},  // bold white counts as bright white
      {"\\033[0;97;44;5m", 15, 1, true}, {"\\033[0m", -1, -1, false},  // the terminal's default
  };
  for (const ColourCase& colour : cases) {
    SCOPED_TRACE(colour.sequence);
    // A fresh session for each case keeps the attributes of one sequence from colouring the next.
    // The X is there because colours are read from a cell that has been drawn.
    PtySession session(Shell(std::string("printf '") + colour.sequence + "X'"));
    ASSERT_TRUE(session.WaitForText(1, 1, "X"));
    EXPECT_EQ(session.Screen().Foreground(1, 1), colour.foreground);
    EXPECT_EQ(session.Screen().Background(1, 1), colour.background);
    EXPECT_EQ(session.Screen().Blink(1, 1), colour.blink);
  }
}

TEST(PtySessionTest, FollowsTheCursorItsVisibilityShapeAndAutoWrap) {
  PtySession session(Shell("printf '\\033[5;10H\\033[?25l\\033[3 q\\033[?7l'; sleep 5"));
  ASSERT_TRUE(session.WaitUntil("the cursor hidden at row 5, column 10", [](const auto& screen) {
    return screen.CursorRow() == 5 && screen.CursorColumn() == 10 && !screen.CursorVisible();
  }));
  EXPECT_EQ(session.Screen().Shape(), VtermScreen::CursorShape::kUnderline);
  EXPECT_TRUE(session.Screen().CursorBlinking());
  EXPECT_FALSE(session.Screen().AutoWrap());

  // Wrapping and visibility are switched off first, so the checks see them come back on. ESC [ 0 q
  // asks for the default shape, expected to be the block.
  PtySession restored(Shell("printf '\\033[?7l\\033[?25l\\033[?7h\\033[?25h\\033[0 q'"));
  ASSERT_TRUE(restored.WaitForExit());
  EXPECT_TRUE(restored.Screen().AutoWrap());
  EXPECT_TRUE(restored.Screen().CursorVisible());
  EXPECT_EQ(restored.Screen().Shape(), VtermScreen::CursorShape::kBlock);
}

TEST(PtySessionTest, RendersUtf8BoxCharacters) {
  PtySession session(Shell("printf '\\342\\225\\224\\342\\225\\220\\342\\225\\227ok'"));
  ASSERT_TRUE(session.WaitForText(1, 1, "╔═╗ok"));
  // Each box character is three bytes but fills one cell, so the text after three of them starts
  // at column 4, not 10.
  EXPECT_TRUE(session.Screen().HasTextAt(1, 4, "ok"));
}

TEST(PtySessionTest, DeliversKeysToTheProgram) {
  // Cooked mode: the pty echoes the line and turns Enter into a line end.
  PtySession session(Shell("read -r line; printf '[%s]' \"$line\""));
  session.Send("typed\r");
  // The echo stands on row 1 and its line end moves the cursor to row 2. The brackets show that
  // read got the line without the Enter.
  EXPECT_TRUE(session.WaitForText(2, 1, "[typed]"));
  EXPECT_TRUE(session.Screen().HasTextAt(1, 1, "typed"));
}

TEST(PtySessionTest, AnswersTheProgramsQueries) {
  // Device attributes: the terminal answers ESC [ ? ... c.
  PtySession session(
      Shell("stty raw -echo; printf '\\033[c'; answer=$(dd bs=1 count=3 2>/dev/null); "
            "stty sane; printf '%s' \"$answer\" | od -An -c"));
  ASSERT_TRUE(session.WaitForExit());
  // The answer has no line end, so only raw mode lets dd read it, and dd takes just its first
  // three bytes. od then shows ESC as octal 033 and the other two as characters.
  EXPECT_NE(session.Screen().RowText(1).find("033   [   ?"), std::string::npos)
      << session.Screen().Dump();
}

TEST(PtySessionTest, AppliesEnvironmentDirectoryAndSize) {
  PtyOptions options = Shell(
      "printf '%s|%s|%s|' \"$E2E_SET\" \"${HOME-unset}\" \"$PWD\"; "
      "stty size");
  options.environment["E2E_SET"] = "value";
  // nullopt removes the variable. The script's ${HOME-unset} gives "unset" only for a missing
  // variable, so an empty HOME would fail the check.
  options.environment["HOME"] = std::nullopt;
  options.workingDirectory = "/tmp";
  options.rows = 30;
  options.columns = 100;
  // Set before the session starts, so that there is an inherited HOME to remove.
  const test_support::EnvironmentSetting home("HOME", "/inherited");
  PtySession session(options);
  ASSERT_TRUE(session.WaitForExit());
  EXPECT_TRUE(session.Screen().HasTextAt(1, 1, "value|unset|/tmp|30 100"))
      << session.Screen().Dump();
  EXPECT_EQ(session.Screen().Columns(), 100);
}

// What the developer's shell has set reaches no child unless the test sets
// it: the variables that change what the program does stay the test's.
TEST(PtySessionTest, PassesOnlyTheInheritedVariablesOfTheTest) {
  const test_support::EnvironmentSetting settings[] = {
      {"NO_COLOR", "1"},
      {"ESCDELAY", "5"},
      {"LC_ALL", "C"},
      {"SSH_CONNECTION", "1 2 3 4"},
      {"NETMERIDIAN_PRINTER", "/nonexistent"},
      {"HOME", "/inherited"},
  };
  PtySession session(Shell("env | sort | tr '\\n' ' '"));
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
  std::string seen;
  // The joined output can wrap over several rows, so they are put together with nothing between
  // them.
  for (int row = 1; row <= session.Screen().Rows(); ++row) seen += session.Screen().RowText(row);
  for (const char* leaked : {"NO_COLOR=", "ESCDELAY=", "LC_ALL=", "SSH_CONNECTION=",
                             "NETMERIDIAN_PRINTER="}) {
    EXPECT_EQ(seen.find(leaked), std::string::npos) << leaked << " reached the child: " << seen;
  }
  // These two must get through; without them, an empty screen would pass the checks above.
  EXPECT_NE(seen.find("HOME=/inherited"), std::string::npos) << seen;
  EXPECT_NE(seen.find("PATH="), std::string::npos) << seen;
}

TEST(PtySessionTest, ReadsTheSettingsBeforeAndAfterTheRun) {
  PtyOptions options = Shell("stty -echo erase '^H'");
  options.adjustSettings = [](termios& settings) { settings.c_cc[VINTR] = 7; };
  PtySession session(options);
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
  EXPECT_EQ(session.SettingsBefore().c_cc[VINTR], 7);
  EXPECT_EQ(session.SettingsBefore().c_cc[VERASE], 127);
  EXPECT_NE(session.SettingsBefore().c_lflag & ECHO, 0u);
  // The settings belong to the terminal, not to the shell, so what stty changed can still be read
  // after the exit.
  const termios after = session.SettingsNow();
  EXPECT_EQ(after.c_lflag & ECHO, 0u);
  EXPECT_EQ(after.c_cc[VERASE], 8);
  const std::string difference = DescribeSettingsDifference(session.SettingsBefore(), after);
  EXPECT_NE(difference.find("c_lflag"), std::string::npos) << difference;
  // Index 2 is VERASE on Linux: DEL (127) before the run, ^H (8) after it.
  EXPECT_NE(difference.find("c_cc[2] 127 -> 8"), std::string::npos) << difference;
  EXPECT_EQ(DescribeSettingsDifference(after, after), "");
}

TEST(PtySessionTest, ResizeReachesTheProgram) {
  PtySession session(
      Shell("trap 'stty size; exit 0' WINCH; printf 'ready'; "
            "while :; do sleep 0.05; done"));
  // The trap is set before "ready" is printed. A resize sent earlier could be missed, and the loop
  // would then never end. The loop sleeps briefly because the shell runs a trap only after the
  // current command returns.
  ASSERT_TRUE(session.WaitForText(1, 1, "ready"));
  session.Resize(30, 90);
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
  EXPECT_TRUE(session.Screen().HasTextAt(1, 6, "30 90")) << session.Screen().Dump();
}

TEST(PtySessionTest, FailedWaitShowsTheWholeScreen) {
  PtySession session(Shell("printf 'line one\\r\\nline two'; sleep 5"));
  ASSERT_TRUE(session.WaitForText(2, 1, "line two"));
  const ::testing::AssertionResult result = session.WaitForText(3, 1, "absent", milliseconds(100));
  ASSERT_FALSE(result);
  const std::string message = result.message();
  EXPECT_NE(message.find("\"absent\" at row 3, column 1"), std::string::npos) << message;
  EXPECT_NE(message.find("  1 |line one "), std::string::npos) << message;
  EXPECT_NE(message.find("  2 |line two "), std::string::npos) << message;
  // The dump goes down to row 25, though the script wrote only to the first two.
  EXPECT_NE(message.find(" 25 |"), std::string::npos) << message;
}

TEST(PtySessionTest, WaitFailsAtOnceWhenTheProgramHasEnded) {
  PtySession session(Shell("printf 'bye'"));
  // A deadline far beyond the run: failing well before it is failing at
  // the end, not at the deadline.
  const auto start = std::chrono::steady_clock::now();
  const ::testing::AssertionResult result = session.WaitForText(1, 1, "never", milliseconds(60000));
  EXPECT_FALSE(result);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_NE(std::string(result.message()).find("had ended (exit status 0)"), std::string::npos)
      << result.message();
}

TEST(PtySessionTest, HoldsForDetectsAChange) {
  PtySession session(Shell("printf 'a'; sleep 0.1; printf 'b'; sleep 5"));
  ASSERT_TRUE(session.WaitForText(1, 1, "a"));
  EXPECT_FALSE(session.HoldsFor(
      "nothing after the a",
      [](const VtermScreen& screen) {
        // The space after the a is the point: once b is drawn the row reads "ab" and the condition
        // breaks.
        return screen.RowIsBlank(1) || screen.HasTextAt(1, 1, "a ");
      },
      milliseconds(1000)));
  // The failure above means that b has arrived, so this needs no wait of its own.
  EXPECT_TRUE(session.HoldsFor(
      "ab stays", [](const VtermScreen& screen) { return screen.HasTextAt(1, 1, "ab"); },
      milliseconds(100)));
}

}  // namespace
}  // namespace netmeridian::e2e
