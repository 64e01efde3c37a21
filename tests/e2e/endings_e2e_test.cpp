// How the program ends, as the user and the shell after it see it: where
// the cursor is left, the signals that end a process, a terminal that
// takes no output, and what a crash leaves on the disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "e2e/harness/dialogues.h"
#include "e2e/harness/keys.h"
#include "e2e/harness/program_session.h"
#include "e2e/harness/signup_dialogue.h"
#include "support/temp_folder.h"

namespace netmeridian::e2e {
namespace {

namespace fs = std::filesystem;

// The lowest row of the screen that shows any text; 0 for none.
int LowestTextRow(const VtermScreen& screen) {
  for (int row = screen.Rows(); row >= 1; --row) {
    if (!screen.RowIsBlank(row)) return row;
  }
  return 0;
}

std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

struct EndingCase {
  const char* way;
  std::function<::testing::AssertionResult(ProgramSession&)> leave;
  ExitStatus expected;
  std::string_view shown;  // text the last screen still shows
};

::testing::AssertionResult AtTheMenu(ProgramSession& session, const std::function<void()>& then) {
  ::testing::AssertionResult menu = session.PassStartScreen();
  if (menu) then();
  return menu;
}

// Every ending but the thank-you screen leaves the cursor at column 1 of
// the line under the last screen's lowest text, where the shell's prompt
// then starts; "*Break*" stays where the cursor was.
TEST(EndingCursorTest, TheShellsPromptStartsOnAFreshLineUnderTheLastScreen) {
  const EndingCase cases[] = {
      {"N to proceed", DeclineToProceed, ExitStatus::Exited(0), signup::kProceedQuestion},
      {"Ctrl+C in the name field",
       [](ProgramSession& session) {
         ::testing::AssertionResult form =
             signup::ReachApplicantForm(session, signup::Account::kLeisureTime);
         if (!form) return form;
         session.Send("bobby");
         form = session.WaitUntil("the typed name", [](const VtermScreen& screen) {
           return AnyRowContains(screen, "BOBBY") || AnyRowContains(screen, "bobby");
         });
         session.Send(keys::kCtrlC);
         return form;
       },
       ExitStatus::Exited(130), "*Break*"},
      {"SIGTERM at the menu",
       [](ProgramSession& session) {
         return AtTheMenu(session, [&] { session.SendSignal(SIGTERM); });
       },
       ExitStatus::Exited(143), kMenuPrompt},
      {"SIGHUP at the menu",
       [](ProgramSession& session) {
         return AtTheMenu(session, [&] { session.SendSignal(SIGHUP); });
       },
       ExitStatus::Exited(129), kMenuPrompt},
      {"Ctrl+C at the menu",
       [](ProgramSession& session) {
         return AtTheMenu(session, [&] { session.Send(keys::kCtrlC); });
       },
       ExitStatus::Exited(130), "*Break*"},
  };
  for (const EndingCase& ending : cases) {
    SCOPED_TRACE(ending.way);
    ProgramSession session;
    ASSERT_TRUE(ending.leave(session));
    ASSERT_TRUE(session.ExitsWith(ending.expected, milliseconds(2000)));
    const VtermScreen& screen = session.Screen();
    EXPECT_TRUE(AnyRowContains(screen, ending.shown)) << screen.Dump();
    const int lowest = LowestTextRow(screen);
    ASSERT_GT(lowest, 0);
    // Text on row 25 would have scrolled up for the fresh line.
    EXPECT_EQ(screen.CursorRow(), lowest + 1) << screen.Dump();
    EXPECT_EQ(screen.CursorColumn(), 1) << screen.Dump();
  }
}

TEST(EndingCursorTest, BreakGluedToTheFieldStaysWhereTheCursorWas) {
  ProgramSession session;
  ASSERT_TRUE(signup::ReachApplicantForm(session, signup::Account::kLeisureTime));
  session.Send("bobby");
  ASSERT_TRUE(session.WaitUntil("the typed name", [](const VtermScreen& screen) {
    return AnyRowContains(screen, "bobby") || AnyRowContains(screen, "BOBBY");
  }));
  session.Send(keys::kCtrlC);
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(130)));
  EXPECT_TRUE(AnyRowContains(session.Screen(), "bobby*Break*") ||
              AnyRowContains(session.Screen(), "BOBBY*Break*"))
      << session.Screen().Dump();
}

TEST(EndingCursorTest, TheThankYouScreenKeepsItsCursorUnderTheThankYouLine) {
  ProgramSession session;
  ASSERT_TRUE(session.PassStartScreen());
  session.Choose('7');
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
  EXPECT_TRUE(session.Screen().HasTextAt(19, 15, kThankYou));
  EXPECT_EQ(session.Screen().CursorRow(), 20);
  EXPECT_EQ(session.Screen().CursorColumn(), 1);
}

// Ctrl+C while the too-small notice is up: "*Break*" on a line of its own
// under the notice, the prompt on the next.
TEST(EndingCursorTest, BreakUnderTheSizeNoticeStandsOnALineOfItsOwn) {
  ProgramSession session;
  ASSERT_TRUE(session.PassStartScreen());
  session.Resize(20, 70);
  ASSERT_TRUE(session.WaitUntil("the size notice", [](const VtermScreen& screen) {
    return AnyRowContains(screen, "Please enlarge");
  }));
  const int noticeEnd = LowestTextRow(session.Screen());
  session.Send(keys::kCtrlC);
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(130), milliseconds(2000)));
  const VtermScreen& screen = session.Screen();
  EXPECT_EQ(screen.RowText(noticeEnd + 1).substr(0, 8), "*Break* ") << screen.Dump();
  EXPECT_TRUE(screen.RowText(noticeEnd + 1).substr(7).find_first_not_of(' ') ==
              std::string::npos)
      << screen.Dump();
  EXPECT_EQ(screen.CursorRow(), noticeEnd + 2);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_TRUE(TerminalGivenBack(session));
}

// A sanitizer build would report these signals itself instead of dying of
// them.
std::string SanitizerLeavesSignalsAlone() {
  const char* options = std::getenv("ASAN_OPTIONS");
  return std::string(options != nullptr ? options : "") +
         ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0";
}

// A PDF printer, where the build has one: its hidden temporary must go too.
#ifdef NETMERIDIAN_PDF
constexpr const char* kPrinterName = "application.pdf";
#else
constexpr const char* kPrinterName = "printer.txt";
#endif

// Every signal whose default action ends a process gives the terminal back
// first and still ends the process with that very signal; a PDF printer's
// folder is left without a hidden temporary file.
TEST(EndingSignalTest, EverySignalThatEndsTheProcessRestoresTheTerminalFirst) {
  const int signalNumbers[] = {SIGQUIT, SIGUSR1, SIGUSR2,  SIGALRM,  SIGPWR,       SIGPROF,
                               SIGIO,   SIGSTKFLT, SIGTRAP, SIGXCPU, SIGXFSZ,      SIGVTALRM,
                               SIGSYS,  SIGRTMIN, SIGRTMIN + 7, SIGRTMAX, SIGSEGV, SIGABRT};
  for (const int signalNumber : signalNumbers) {
    SCOPED_TRACE(std::to_string(signalNumber) + " " + ::strsignal(signalNumber));
    test_support::TempFolder printouts;
    ProgramOptions options;
    options.environment["ASAN_OPTIONS"] = SanitizerLeavesSignalsAlone();
    options.environment["NETMERIDIAN_PRINTER"] = (printouts.Path() / kPrinterName).string();
    ProgramSession session(options);
    ASSERT_TRUE(session.PassStartScreen());
    session.SendSignal(signalNumber);
    ASSERT_TRUE(session.ExitsWith(ExitStatus::KilledBy(signalNumber), milliseconds(2000)));
    EXPECT_TRUE(TerminalGivenBack(session));
    EXPECT_EQ(FolderEntries(printouts.Path()), std::vector<std::string>{});
  }
}

// Core dumps allowed without limit, and a signal that dumps core at the
// ready prompt, when the form holds the applicant's numbers: no core.
TEST(EndingSignalTest, NoCoreDumpIsWrittenWithTheApplicantsData) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_CORE, &saved), 0);
  rlimit unlimited = saved;
  unlimited.rlim_cur = unlimited.rlim_max;
  ::setrlimit(RLIMIT_CORE, &unlimited);  // inherited by the program
  for (const int signalNumber : {SIGQUIT, SIGSEGV}) {
    SCOPED_TRACE(::strsignal(signalNumber));
    ProgramOptions options;
    options.environment["ASAN_OPTIONS"] = SanitizerLeavesSignalsAlone();
    ProgramSession session(options);
    ASSERT_TRUE(SignUpToReadyPrompt(session, signup::Account::kLeisureTime));
    session.SendSignal(signalNumber);
    ASSERT_TRUE(session.ExitsWith(ExitStatus::KilledBy(signalNumber), milliseconds(3000)));
    EXPECT_FALSE(session.DumpedCore());
    for (const std::string& name : FolderEntries(session.Folder())) {
      EXPECT_EQ(name.rfind("core", 0), std::string::npos) << name;
    }
  }
  ::setrlimit(RLIMIT_CORE, &saved);
}

#ifdef NETMERIDIAN_PDF
// SIGKILL leaves a run no code to run: its hidden PDF stays behind. The
// next run printing to that folder removes it, as no live process holds it.
TEST(EndingSignalTest, TheNextRunRemovesATemporaryPdfThatAKilledRunLeft) {
  test_support::TempFolder printouts;
  const fs::path left = printouts.Path() / ".caller-17.pdf.Xy12Zw";
  {
    std::ofstream(left, std::ios::binary) << "%PDF-1.5\n%half written";
  }
  fs::permissions(left, fs::perms::owner_read | fs::perms::owner_write);
  ProgramOptions options;
  options.environment["NETMERIDIAN_PRINTER"] = (printouts.Path() / "caller-18.pdf").string();
  ProgramSession session(options);
  ASSERT_TRUE(session.PassStartScreen());
  EXPECT_EQ(FolderEntries(printouts.Path()), std::vector<std::string>{});
  session.Choose('7');
  EXPECT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
}
#endif

// A terminal that takes no output (nobody reads it, a stalled SSH channel):
// SIGTERM, a hang-up and the idle limit still end the program at once, with
// the terminal's settings put back.
TEST(StalledTerminalTest, SignalsAndTheIdleLimitEndTheProgramWhileTheOutputIsStopped) {
  const struct {
    int signalNumber;  // 0: none, the idle limit ends it
    ExitStatus expected;
  } cases[] = {{SIGTERM, ExitStatus::Exited(143)},
               {SIGHUP, ExitStatus::Exited(129)},
               {0, ExitStatus::Exited(0)}};
  for (const auto& test : cases) {
    SCOPED_TRACE(test.signalNumber != 0 ? ::strsignal(test.signalNumber) : "idle limit");
    ProgramOptions options;
    if (test.signalNumber == 0) options.environment["NETMERIDIAN_IDLE"] = "2";
    ProgramSession session(options);
    ASSERT_TRUE(session.PassStartScreen());
    session.StopOutput(true);
    // A choice typed: the program answers it with a new screen, which the
    // terminal does not take.
    session.Send("1\r");
    ASSERT_TRUE(Eventually([&] { return session.UnreadInput() == 0; }));
    // The choice read, the program waits to draw the screen.
    ASSERT_TRUE(Eventually([&] { return BlockedOnOutput(session.Pid(), session.Terminal()); }))
        << "the program never waited for the stopped terminal";
    if (test.signalNumber != 0) session.SendSignal(test.signalNumber);
    // The idle limit counts from the choice, two seconds.
    const std::optional<ExitStatus> status =
        session.WaitForExit(milliseconds(test.signalNumber != 0 ? 2000 : 5000));
    session.StopOutput(false);
    EXPECT_EQ(status, std::optional(test.expected));
    if (!status) continue;
    EXPECT_TRUE(SettingsRestored(session));
  }
}

}  // namespace
}  // namespace netmeridian::e2e
