// The program under the things that happen to a terminal program: the
// window resized, the job suspended and continued, the terminal hung up,
// signals from outside and crashes. Whatever happens, the user gets the
// terminal back as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness/caller_session.h"
#include "e2e/harness/dialogues.h"
#include "e2e/harness/keys.h"
#include "e2e/harness/program_session.h"
#include "support/temp_folder.h"

namespace netmeridian::e2e {
namespace {

using test_support::TempFolder;

bool ShowsSizeNotice(const VtermScreen& screen, int columns, int rows) {
  return AnyRowContains(screen, "needs an 80x24") &&
         AnyRowContains(screen, std::to_string(columns) + "x" + std::to_string(rows)) &&
         !AnyRowContains(screen, kMenuPrompt);
}

struct SmallSize {
  int rows;
  int columns;
};

TEST(ResizeTest, TooSmallShowsANoticeAndLargeEnoughBringsTheSameScreenBack) {
  ProgramSession session;
  ASSERT_TRUE(session.PassStartScreen());
  session.Send("4");  // a digit in the cell: the screen is no longer the plain menu
  ASSERT_TRUE(session.WaitForText(13, 48, "4"));
  const Picture before = PictureOf(session.Screen());

  for (const SmallSize small : {SmallSize{23, 80}, SmallSize{25, 79}, SmallSize{20, 70}}) {
    SCOPED_TRACE(std::to_string(small.columns) + "x" + std::to_string(small.rows));
    session.Resize(small.rows, small.columns);
    ASSERT_TRUE(session.WaitUntil("the size notice", [&](const VtermScreen& screen) {
      return ShowsSizeNotice(screen, small.columns, small.rows);
    }));
    session.Resize(25, 80);
    EXPECT_TRUE(
        session.WaitUntil("the screen exactly as it was, cursor included",
                          [&](const VtermScreen& screen) { return PictureOf(screen) == before; }));
  }
  // The program goes on with the screen it drew again.
  session.Send(std::string(keys::kBackspace) + "7\r");
  EXPECT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
}

// Keys typed while the notice is up would act on a screen nobody sees (a
// choice made, fields completed): they are dropped, and the notice says so.
TEST(ResizeTest, KeysTypedWhileTooSmallAreIgnored) {
  ProgramSession session;
  ASSERT_TRUE(session.PassStartScreen());
  session.Resize(20, 70);
  ASSERT_TRUE(session.WaitUntil("the size notice", [](const VtermScreen& screen) {
    return ShowsSizeNotice(screen, 70, 20) && AnyRowContains(screen, "ignored");
  }));
  const Picture notice = PictureOf(session.Screen());
  session.Send("5\r");
  EXPECT_TRUE(session.HoldsFor(
      "the notice unchanged while the terminal is small",
      [&](const VtermScreen& screen) { return PictureOf(screen) == notice; }, milliseconds(200)));
  session.Resize(25, 80);
  EXPECT_TRUE(session.WaitUntil("the menu, its choice still empty", ShowsMenuAwaitingChoice));
  EXPECT_TRUE(session.HoldsFor(
      "the menu waiting, no choice taken",
      [](const VtermScreen& screen) { return !AnyRowContains(screen, kLookupPrompt); },
      milliseconds(200)));
  session.Choose('5');
  EXPECT_TRUE(session.WaitUntil("a choice typed now is taken", ShowsLookupPrompt));
}

// A terminal that is too small when the program starts (80x23, or narrower
// than 80) gets a notice naming the size needed and the size found; the
// program starts as soon as the terminal is large enough, and Ctrl+C still
// leaves meanwhile.
TEST(ResizeTest, TooSmallAtStartWaitsAndStartsOnceLargeEnough) {
  for (const SmallSize small : {SmallSize{23, 80}, SmallSize{25, 79}}) {
    const std::string found = std::to_string(small.columns) + "x" + std::to_string(small.rows);
    SCOPED_TRACE(found);
    ProgramOptions options;
    options.rows = small.rows;
    options.columns = small.columns;
    ProgramSession session(options);
    ASSERT_TRUE(session.WaitUntil("the notice", [&](const VtermScreen& screen) {
      return AnyRowContains(screen, "needs an 80x24") && AnyRowContains(screen, found);
    }));
    EXPECT_TRUE(session.HoldsFor("no start screen while too small", [](const VtermScreen& screen) {
      return !AnyRowContains(screen, kCompanyName);
    }, milliseconds(200)));
    session.Resize(25, 80);
    ASSERT_TRUE(session.WaitUntil("the start screen", [](const VtermScreen& screen) {
      return screen.HasTextAt(14, 15, kCompanyName);
    }));
    session.Send(keys::kCtrlC);
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(130), milliseconds(2000)));
    EXPECT_TRUE(SettingsRestored(session));
  }
}

// Ctrl+C ends the program while its size notice is up, whether the
// terminal shrank under a screen or was too small from the start; the
// terminal is given back either way.
TEST(ResizeTest, BreakEndsTheProgramWhileTheTerminalIsTooSmall) {
  const struct {
    const char* when;
    bool atStart;  // too small from the start, or shrunk at the menu
    SmallSize small;
  } cases[] = {{"shrunk at the menu", false, {20, 70}}, {"too small at the start", true, {23, 80}}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.when);
    ProgramOptions options;
    if (test.atStart) {
      options.rows = test.small.rows;
      options.columns = test.small.columns;
    }
    ProgramSession session(options);
    if (!test.atStart) {
      ASSERT_TRUE(session.PassStartScreen());
      session.Resize(test.small.rows, test.small.columns);
    }
    ASSERT_TRUE(session.WaitUntil("the size notice", [&](const VtermScreen& screen) {
      return ShowsSizeNotice(screen, test.small.columns, test.small.rows);
    }));
    session.Send(keys::kCtrlC);
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(130), milliseconds(2000)));
    EXPECT_TRUE(TerminalGivenBack(session));
  }
}

// A shell with job control, as a user's login shell runs the program: it
// gets its own process group in the foreground, so Ctrl+Z can stop it. The
// shell takes the terminal back while the program is stopped and, once a
// line is typed, continues it in the foreground as "fg" does. The shell
// leaves the terminal's settings alone, so what is seen while the program
// stands still is what the program left.
PtyOptions UnderJobControl(const TempFolder& folder) {
  folder.Write("fonelist.txt", "214  Dallas TX\r\n");
  return ProgramUnderShell(folder,
                           "set -m; \"$0\"; status=$?\n"
                           "while [ \"$status\" -eq 148 ]; do read -r line; fg >/dev/null; "
                           "status=$?; done\n"
                           "exit \"$status\"");
}

struct SuspendCase {
  const char* how;
  bool bySignal;
};

TEST(SuspendTest, StopGivesTheTerminalBackAndContinueRedrawsTheScreen) {
  for (const SuspendCase suspend :
       {SuspendCase{"Ctrl+Z typed", false}, SuspendCase{"SIGTSTP sent", true}}) {
    SCOPED_TRACE(suspend.how);
    TempFolder folder;
    PtySession session(UnderJobControl(folder));
    ASSERT_TRUE(session.WaitUntil("the banner", ShowsBanner));
    session.Send(" 5\r");
    ASSERT_TRUE(session.WaitUntil("the lookup prompt", ShowsLookupPrompt));
    session.Send("12");
    ASSERT_TRUE(session.WaitUntil("12 in the area-code field", [](const VtermScreen& screen) {
      return screen.HasTextAt(7, 45, "12 ") && screen.CursorColumn() == 47;
    }));
    const std::optional<pid_t> program = WaitForChild(session.Pid());
    ASSERT_TRUE(program);
    const Picture before = PictureOf(session.Screen());
    const std::size_t outputBefore = session.Output().size();

    if (suspend.bySignal) {
      ::kill(*program, SIGTSTP);
    } else {
      session.Send("\x1a");
    }
    ASSERT_TRUE(Eventually([&] { return ProcessState(*program) == 'T'; }, milliseconds(2000)))
        << "the program did not stop; state " << ProcessState(*program).value_or('?');
    ASSERT_TRUE(session.WaitUntil("auto-wrap on again",
                                  [](const VtermScreen& screen) { return screen.AutoWrap(); }));
    EXPECT_TRUE(SettingsRestored(session));
    EXPECT_TRUE(
        OutputLeavesTerminalReset(std::string_view(session.Output()).substr(outputBefore), false));

    // Written on the program's terminal from outside, as the shell and other
    // programs do while it is stopped.
    constexpr std::string_view kOther = "\x1b[0m\x1b[2J\x1b[Hsomething else was here\r\n";
    ASSERT_EQ(::write(session.Terminal(), kOther.data(), kOther.size()),
              static_cast<ssize_t>(kOther.size()));
    ASSERT_TRUE(session.WaitForText(1, 1, "something else was here"));
    session.Send("\r");  // the shell continues the program
    EXPECT_TRUE(
        session.WaitUntil("the screen drawn again exactly as it was",
                          [&](const VtermScreen& screen) { return PictureOf(screen) == before; }));
    const termios now = session.SettingsNow();
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw mode is back";

    // The field goes on where it was: "123" finds no entry, so the listing
    // is only the end-of-file pause on row 2.
    session.Send("3\r");
    EXPECT_TRUE(session.WaitForText(2, 1, std::string(17, ' ') + std::string(kPressAKey)));
    session.Send(keys::kCtrlC);
    EXPECT_TRUE(session.ExitsWith(ExitStatus::Exited(130), milliseconds(2000)));
    EXPECT_TRUE(SettingsRestored(session));
  }
}

// The terminal hangs up under the program, as when its window is closed or
// a modem line drops: the program ends at once.
TEST(HangUpTest, TerminalHangingUpEndsTheProgramAtOnce) {
  ProgramSession session;
  ASSERT_TRUE(session.PassStartScreen());
  session.HangUp();
  EXPECT_TRUE(session.ExitsWith(ExitStatus::Exited(129), milliseconds(1000)));
}

// A crash, here a fatal signal from outside, still gives the terminal back
// before the process dies of that very signal.
TEST(CrashTest, FatalSignalRestoresTheTerminalAndKillsTheProgram) {
  for (const int signalNumber : {SIGSEGV, SIGABRT, SIGFPE, SIGQUIT}) {
    SCOPED_TRACE(::strsignal(signalNumber));
    ProgramOptions options;
    // A sanitizer build would otherwise report the signal and exit with
    // status 1 instead of dying of it.
    const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
    options.environment["ASAN_OPTIONS"] =
        std::string(sanitizerOptions != nullptr ? sanitizerOptions : "") +
        ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
    ProgramSession session(options);
    ASSERT_TRUE(session.PassStartScreen());
    session.Send(keys::kInsert);  // a block cursor, so its shape needs resetting
    ASSERT_TRUE(session.WaitUntil("the block cursor", [](const VtermScreen& screen) {
      return screen.Shape() == VtermScreen::CursorShape::kBlock;
    }));
    session.SendSignal(signalNumber);
    ASSERT_TRUE(session.ExitsWith(ExitStatus::KilledBy(signalNumber), milliseconds(2000)));
    EXPECT_TRUE(TerminalGivenBack(session));
  }
}

// What the user is left with once the program has ended.
struct Outcome {
  std::string failedStep;  // a step on the way out that did not happen
  std::optional<ExitStatus> status;
  std::string settingsDifference;
  std::string output;
  bool cursorVisible = false;
  bool autoWrap = false;
  std::string screen;
};

Outcome Observe(PtySession& session, std::string failedStep) {
  Outcome outcome;
  outcome.failedStep = std::move(failedStep);
  // Every way out is immediate: two seconds is ample, and a program that
  // spins or hangs instead fails here.
  outcome.status = session.WaitForExit(milliseconds(2000));
  outcome.settingsDifference =
      DescribeSettingsDifference(session.SettingsBefore(), session.SettingsNow());
  outcome.output = session.Output();
  outcome.cursorVisible = session.Screen().CursorVisible();
  outcome.autoWrap = session.Screen().AutoWrap();
  outcome.screen = session.Screen().Dump();
  return outcome;
}

std::string FailureText(const ::testing::AssertionResult& result) {
  return result ? std::string() : std::string(result.message());
}

// The keys and events of one way out, from the program's start.
using Leave = std::function<::testing::AssertionResult(ProgramSession&)>;

struct ExitWay {
  const char* way;
  std::map<std::string, std::optional<std::string>> environment;
  Leave leave;  // empty: the program ends by itself
  ExitStatus expected;
  std::string_view message;   // on the screen afterwards; empty: none asked for
  bool takesTerminal = true;  // false: it ends before it changes anything
  bool ownKeyboard = false;   // keys from a terminal of their own, which then closes
};

Outcome RunToTheEnd(const ExitWay& way) {
  ProgramOptions options;
  options.environment = way.environment;
  ProgramSession session(options);
  std::string failed;
  if (way.leave) failed = FailureText(way.leave(session));
  return Observe(session, failed);
}

// The program's keyboard is a terminal of its own while the screen stays
// on the session's: closing that terminal ends the input and nothing else
// (it is not the controlling terminal, so no SIGHUP comes with it).
Outcome RunUntilTheInputEnds() {
  TempFolder folder;
  int keyboard = -1;
  int keyboardSlave = -1;
  if (::openpty(&keyboard, &keyboardSlave, nullptr, nullptr, nullptr) != 0) {
    Outcome failed;
    failed.failedStep = std::string("openpty: ") + std::strerror(errno);
    return failed;
  }
  ::fcntl(keyboard, F_SETFD, FD_CLOEXEC);
  ::fcntl(keyboardSlave, F_SETFD, FD_CLOEXEC);
  const PtyOptions options =
      ProgramUnderShell(folder, "exec \"$0\" <\"$1\"", {::ptsname(keyboard)});
  PtySession session(options);
  // Only the keyboard's raw mode is the program's doing here; the screen's
  // terminal keeps its own output settings, so the screens are looked for
  // by their texts alone.
  std::string failed = FailureText(session.WaitUntil("the banner", [](const VtermScreen& screen) {
    return AnyRowContains(screen, kCompanyName);
  }));
  if (failed.empty()) {
    [[maybe_unused]] const ssize_t written = ::write(keyboard, " ", 1);
    failed = FailureText(session.WaitUntil(
        "the menu", [](const VtermScreen& screen) { return AnyRowContains(screen, kMenuPrompt); }));
  }
  ::close(keyboardSlave);
  ::close(keyboard);
  return Observe(session, failed);
}

// From the start screen to the menu, then `action`.
Leave AtTheMenuThen(std::function<void(ProgramSession&)> action) {
  return [action](ProgramSession& session) {
    ::testing::AssertionResult menu = session.PassStartScreen();
    if (menu) action(session);
    return menu;
  };
}

// A whole Leisure Time signup, then Enter at the ready prompt.
::testing::AssertionResult SignUpAndPrint(ProgramSession& session) {
  ::testing::AssertionResult ready = SignUpToReadyPrompt(session, signup::Account::kLeisureTime);
  if (ready) session.Send("\r");
  return ready;
}

TEST(ExitPathTest, EveryWayOutEndsWithItsStatusAndTheTerminalAsFound) {
  const std::string unopenable = "/nonexistent-netmeridian-folder/printer.txt";
  const ExitWay ways[] = {
      {"choice 7",
       {},
       AtTheMenuThen([](ProgramSession& session) { session.Choose('7'); }),
       ExitStatus::Exited(0),
       kThankYou},
      {"Terminating Program (look up an access number first)",
       {},
       LeaveToLookUpAnAccessNumber,
       ExitStatus::Exited(0),
       "Run program again to continue with signup."},
      {"N to proceed", {}, DeclineToProceed, ExitStatus::Exited(0), signup::kProceedQuestion},
      {"end of signup", {}, SignUpAndPrint, ExitStatus::Exited(0), kCompanyName},
      {"Break (Ctrl+C)",
       {},
       AtTheMenuThen([](ProgramSession& session) { session.Send(keys::kCtrlC); }),
       ExitStatus::Exited(130),
       "*Break*"},
      {"SIGTERM",
       {},
       AtTheMenuThen([](ProgramSession& session) { session.SendSignal(SIGTERM); }),
       ExitStatus::Exited(143),
       {}},
      {"SIGHUP",
       {},
       AtTheMenuThen([](ProgramSession& session) { session.SendSignal(SIGHUP); }),
       ExitStatus::Exited(129),
       {}},
      {"end of input", {}, {}, ExitStatus::Exited(129), {}, true, true},
      {"missing phone list",
       {},
       [](ProgramSession& session) {
         ::testing::AssertionResult asked = session.PassStartScreen();
         if (!asked) return asked;
         std::filesystem::remove(session.Folder() / "fonelist.txt");
         session.Choose('5');
         asked = session.WaitUntil("the lookup prompt", ShowsLookupPrompt);
         if (asked) session.Send("214\r");
         return asked;
       },
       ExitStatus::Exited(1),
       "File not found"},
      {"printer error (/dev/full)",
       {{"NETMERIDIAN_PRINTER", "/dev/full"}},
       SignUpAndPrint,
       ExitStatus::Exited(1),
       "Out of paper"},
      {"printer that cannot be opened",
       {{"NETMERIDIAN_PRINTER", unopenable}},
       {},
       ExitStatus::Exited(1),
       "Device unavailable",
       false},
  };

  std::string matrix = "way out | status seen | terminal restored\n";
  for (const ExitWay& way : ways) {
    SCOPED_TRACE(way.way);
    const Outcome outcome = way.ownKeyboard ? RunUntilTheInputEnds() : RunToTheEnd(way);
    EXPECT_EQ(outcome.failedStep, "");
    EXPECT_EQ(outcome.status, std::optional(way.expected)) << outcome.screen;
    EXPECT_EQ(outcome.settingsDifference, "");
    ::testing::AssertionResult reset = ::testing::AssertionSuccess();
    if (way.takesTerminal) {
      reset = OutputLeavesTerminalReset(outcome.output, false);
      EXPECT_TRUE(reset);
      EXPECT_TRUE(outcome.cursorVisible);
      EXPECT_TRUE(outcome.autoWrap);
    } else {
      EXPECT_TRUE(HasNoEscapeSequence(outcome.output)) << outcome.screen;
    }
    if (!way.message.empty()) {
      EXPECT_NE(outcome.screen.find(way.message), std::string::npos) << outcome.screen;
    }
    std::ostringstream status;
    if (outcome.status) {
      status << *outcome.status;
    } else {
      status << "still running";
    }
    const bool restored = outcome.settingsDifference.empty() && bool(reset) &&
                          (!way.takesTerminal || (outcome.cursorVisible && outcome.autoWrap));
    matrix +=
        std::string(way.way) + " | " + status.str() + " | " + (restored ? "yes" : "no") + "\n";
  }
  std::printf("%s", matrix.c_str());
}

// SIGKILL cannot be caught, so nothing restores the terminal: the checks
// above must see that, or they would prove nothing.
TEST(CrashTest, ChecksSeeATerminalLeftInRawModeBySigkill) {
  ProgramSession session;
  ASSERT_TRUE(session.PassStartScreen());
  session.SendSignal(SIGKILL);
  ASSERT_TRUE(session.ExitsWith(ExitStatus::KilledBy(SIGKILL)));
  EXPECT_FALSE(SettingsRestored(session));
  EXPECT_FALSE(OutputLeavesTerminalReset(session.Output(), false));
}

constexpr std::string_view kApplicationTitle =
    "\x12  N E T M E R I D I A N   M E M B E R S H I P   A P P L I C A T I O N\r\n";

// How the user (or the system) gives up on a printer that takes no more.
struct GiveUpCase {
  const char* how;
  int signalNumber;  // 0: Ctrl+C typed
  ExitStatus expected;
};

TEST(PrintoutTest, GivingUpOnAStuckPrinterEndsAtOnceKeepingWhatWasSent) {
  // The whole printout of these answers, on a printer that takes it all.
  std::string complete;
  {
    ProgramSession session;
    ASSERT_TRUE(SignUpToReadyPrompt(session, signup::Account::kLeisureTime));
    session.Send("\r");
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
    complete = session.PrinterOutput();
  }
  ASSERT_TRUE(complete.starts_with(kApplicationTitle)) << complete.substr(0, 100);
  ASSERT_GT(complete.size(), std::size_t{StuckPrinter::kBuffer}) << "too short to get stuck";

  const GiveUpCase cases[] = {
      {"SIGTERM", SIGTERM, ExitStatus::Exited(143)},
      {"Ctrl+C", 0, ExitStatus::Exited(130)},
      {"SIGHUP", SIGHUP, ExitStatus::Exited(129)},
  };
  for (const GiveUpCase& giveUp : cases) {
    SCOPED_TRACE(giveUp.how);
    StuckPrinter printer;
    ASSERT_TRUE(printer.Ready()) << std::strerror(errno);
    ProgramOptions options;
    options.environment["NETMERIDIAN_PRINTER"] = printer.Path();
    ProgramSession session(options);
    ASSERT_TRUE(SignUpToReadyPrompt(session, signup::Account::kLeisureTime));
    session.Send("\r");
    // Writes of a line or so are all-or-nothing on a pipe, so the buffer
    // gets stuck a little short of full: once the program sleeps with the
    // printout under way and the FIFO taking no more, it waits for it.
    ASSERT_TRUE(Eventually([&] {
      return printer.Waiting() >= StuckPrinter::kBuffer / 2 && printer.Full() &&
             ProcessState(session.Pid()) == 'S';
    })) << printer.Waiting()
        << " bytes printed";
    const int stuckAt = printer.Waiting();
    ASSERT_TRUE(session.Screen().HasTextAt(1, 1, signup::kReadyPrompt)) << session.Screen().Dump();

    if (giveUp.signalNumber != 0) {
      session.SendSignal(giveUp.signalNumber);
    } else {
      session.Send(keys::kCtrlC);
    }
    EXPECT_TRUE(session.ExitsWith(giveUp.expected, milliseconds(1000)));
    const std::string printed = printer.TakeAll();
    EXPECT_GE(printed.size(), static_cast<std::size_t>(stuckAt));
    EXPECT_TRUE(complete.starts_with(printed)) << "what was printed is not the printout's start";
    EXPECT_TRUE(TerminalGivenBack(session));
  }
}

TEST(PrintoutTest, SigtermAtTheReadyPromptEndsWithNothingPrinted) {
  ProgramSession session;
  ASSERT_TRUE(SignUpToReadyPrompt(session, signup::Account::kRegular));
  session.SendSignal(SIGTERM);
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(143), milliseconds(2000)));
  EXPECT_EQ(session.PrinterOutput(), "");
  EXPECT_TRUE(TerminalGivenBack(session));
}

TEST(PrintoutTest, AFailingPrinterIsReportedAsOutOfPaper) {
  // A file system that is full after the first bytes is beyond a test; a
  // device that takes nothing at all is /dev/full.
  ProgramOptions options;
  options.environment["NETMERIDIAN_PRINTER"] = "/dev/full";
  ProgramSession session(options);
  ASSERT_TRUE(SignUpToReadyPrompt(session, signup::Account::kRegular));
  session.Send("x");  // the Regular ready prompt takes any key
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(1), milliseconds(2000)));
  EXPECT_TRUE(AnyRowContains(session.Screen(), "Out of paper")) << session.Screen().Dump();
  EXPECT_TRUE(TerminalGivenBack(session));
}

// Sends letters (each refused by the menu's one-digit field with a beep) to
// `keys` for two seconds or 20 MB, as fast as they are taken, reading what
// the program sends to `screen` meanwhile; then a Ctrl+C behind them.
// Returns the bytes of keys sent and appends what was read to `shown`.
// A pipe's buffer is made as small as a pty's (64 KB otherwise), so the
// Break waits behind what a terminal line would hold, not sixteen times as
// much: the bounded queue is what is tested, not the kernel's pipe size.
std::size_t FloodThenBreak(int keys, int screen, std::string& shown) {
  ::fcntl(keys, F_SETPIPE_SZ, 4096);  // fails harmlessly on a pty
  const std::string chunk(4096, 'x');
  const auto readScreen = [&] {
    char buffer[8192];
    for (;;) {
      const ssize_t count = ::read(screen, buffer, sizeof buffer);
      if (count <= 0) return;
      shown.append(buffer, static_cast<std::size_t>(count));
    }
  };
  std::size_t flooded = 0;
  constexpr std::size_t kMost = 20u << 20;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (std::chrono::steady_clock::now() < until && flooded < kMost) {
    pollfd watched[2] = {{keys, POLLOUT, 0}, {screen, POLLIN, 0}};
    if (::poll(watched, 2, 50) <= 0) continue;
    readScreen();
    const ssize_t written = ::write(keys, chunk.data(), chunk.size());
    if (written > 0) flooded += static_cast<std::size_t>(written);
  }
  // The Break goes in behind the flood, as soon as there is room for it.
  for (;;) {
    readScreen();
    if (::write(keys, "\x03", 1) == 1) break;
    pollfd watched[2] = {{keys, POLLOUT, 0}, {screen, POLLIN, 0}};
    ::poll(watched, 2, 50);
  }
  return flooded;
}

// A flood of keys (a huge paste, line noise, a hostile caller) is taken only
// as fast as the program gets through it; the rest waits in the terminal,
// or in the door's pipe. A Ctrl+C typed during it is reached after what
// those held, not after everything the flood sent, and ends the program
// with 130. The Break waits behind some 64 KB of keys, which a build with
// sanitizers takes its time to get through; before the queue was bounded,
// it waited behind the whole flood.
enum class FloodedLine { kTerminal, kDoorOnPipes };

class KeyFloodTest : public ::testing::TestWithParam<FloodedLine> {};

TEST_P(KeyFloodTest, CtrlCDuringAFloodOfKeysEndsTheProgram) {
  std::size_t flooded = 0;
  const auto flood = [&flooded](int keys, int screen) {
    std::string shown;
    flooded = FloodThenBreak(keys, screen, shown);
    return shown;
  };
  if (GetParam() == FloodedLine::kTerminal) {
    ProgramSession session;
    ASSERT_TRUE(session.PassStartScreen());
    session.LendMaster([&](int master) { return flood(master, master); });
    SCOPED_TRACE(std::to_string(flooded) + " bytes of keys sent");
    EXPECT_TRUE(session.ExitsWith(ExitStatus::Exited(130), std::chrono::seconds(100)));
    // A terminal has modes to give back; a door's pipes have none.
    EXPECT_TRUE(SettingsRestored(session));
    return;
  }
  TempFolder folder;
  const std::string dropFile = (folder.Path() / "DORINFO1.DEF").string();
  std::ofstream(dropFile, std::ios::binary)
      << "Flood BBS\r\nSYSOP\r\n\r\nCOM0\r\n38400 BAUD,N,8,1\r\n0\r\nJANE\r\nCALLER\r\n"
         "Nowhere\r\n1\r\n20\r\n10\r\n-1\r\n";
  CallerSession session(CallerSession::Link::kPipes);
  session.Start({.arguments = {"--door", dropFile},
                 .environment = {{"TERM", std::nullopt}, {"LC_ALL", "C.UTF-8"}},
                 .workingDirectory = folder.Path().string(),
                 .cp437 = true});
  ASSERT_TRUE(session.WaitUntil("the start screen", ShowsBanner));
  session.Send(" ");
  ASSERT_TRUE(session.WaitUntil("the menu", ShowsMenuAwaitingChoice));
  session.LendEnds(flood);
  SCOPED_TRACE(std::to_string(flooded) + " bytes of keys sent");
  EXPECT_TRUE(session.ExitsWith(ExitStatus::Exited(130), std::chrono::seconds(100)));
}

INSTANTIATE_TEST_SUITE_P(EachLine, KeyFloodTest,
                         ::testing::Values(FloodedLine::kTerminal, FloodedLine::kDoorOnPipes),
                         [](const ::testing::TestParamInfo<FloodedLine>& info) {
                           return info.param == FloodedLine::kTerminal ? "OnATerminal"
                                                                       : "AsADoorOnPipes";
                         });

}  // namespace
}  // namespace netmeridian::e2e
