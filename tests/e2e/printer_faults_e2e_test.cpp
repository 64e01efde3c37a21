// Printers that cannot be used or stop working, as an operator meets them:
// a printout another run is still printing, a printer that takes no more,
// a print command that reads nothing, destinations refused at start.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "e2e/harness/dialogues.h"
#include "e2e/harness/keys.h"
#include "e2e/harness/program_session.h"
#include "e2e/harness/signup_dialogue.h"
#include "support/temp_folder.h"

namespace netmeridian::e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kApplicationStart = "\x12  N E T M E R I D I A N";

// A whole Leisure Time signup and Enter at the ready prompt.
::testing::AssertionResult SignUpAndPrint(ProgramSession& session) {
  ::testing::AssertionResult ready = SignUpToReadyPrompt(session, signup::Account::kLeisureTime);
  if (ready) session.Send("\r");
  return ready;
}

struct GiveUpCase {
  const char* how;
  int signalNumber;  // 0: Ctrl+C typed
  ExitStatus expected;
};

// Another run is printing (here: the test holds the printer's lock): this
// run waits for its turn, and the wait still ends on Ctrl+C, SIGTERM and a
// hang-up, printing nothing.
TEST(PrinterLockTest, ARunWaitingForAnotherRunsPrintoutStillEndsOnBreakSigtermAndHangUp) {
  const GiveUpCase cases[] = {
      {"SIGTERM", SIGTERM, ExitStatus::Exited(143)},
      {"Ctrl+C", 0, ExitStatus::Exited(130)},
      {"SIGHUP", SIGHUP, ExitStatus::Exited(129)},
  };
  for (const GiveUpCase& giveUp : cases) {
    SCOPED_TRACE(giveUp.how);
    ProgramSession session;
    const int other = ::open(session.PrinterPath().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    ASSERT_TRUE(SignUpAndPrint(session));
    EXPECT_TRUE(session.HoldsFor(
        "waiting for its turn at the ready prompt",
        [](const VtermScreen& screen) { return screen.HasTextAt(1, 1, signup::kReadyPrompt); },
        milliseconds(300)));
    EXPECT_FALSE(session.WaitForExit(milliseconds(0))) << "the run did not wait for the lock";
    if (giveUp.signalNumber != 0) {
      session.SendSignal(giveUp.signalNumber);
    } else {
      session.Send(keys::kCtrlC);
    }
    EXPECT_TRUE(session.ExitsWith(giveUp.expected, milliseconds(2000)));
    EXPECT_EQ(session.PrinterOutput(), "");
    EXPECT_TRUE(TerminalGivenBack(session));
    ::close(other);
  }
}

// A printer that stops taking bytes: given up on after
// NETMERIDIAN_PRINTER_TIMEOUT seconds, with what it took kept.
TEST(PrinterTimeoutTest, APrinterThatTakesNoMoreEndsWithDeviceTimeout) {
  StuckPrinter printer;
  ASSERT_TRUE(printer.Ready());
  ProgramOptions options;
  options.environment["NETMERIDIAN_PRINTER"] = printer.Path();
  options.environment["NETMERIDIAN_PRINTER_TIMEOUT"] = "1";
  ProgramSession session(options);
  ASSERT_TRUE(SignUpAndPrint(session));
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(1), milliseconds(5000)));
  // Written below the screen, where the terminal wraps it.
  EXPECT_NE(session.Output().find("netmeridian: Device timeout (printer " + printer.Path() +
                                  ": no byte taken for 1 second (NETMERIDIAN_PRINTER_TIMEOUT))"),
            std::string::npos)
      << session.Screen().Dump();
  const std::string taken = printer.TakeAll();
  EXPECT_TRUE(taken.starts_with(kApplicationStart)) << taken.substr(0, 80);
  EXPECT_GT(taken.size(), std::size_t{StuckPrinter::kBuffer / 2});
  EXPECT_TRUE(TerminalGivenBack(session));
}

// A hang-up (a caller who leaves) while the printer makes the run wait
// ends the run there, with status 129. A device that takes no more keeps
// what it took; a print command, which has the whole printout in its pipe,
// is left to print it (the gate lets it read only after the run's end).
TEST(PrinterHangUpTest, AHangUpWhileThePrinterMakesTheRunWaitEndsIt) {
  ProgramSession reference;
  ASSERT_TRUE(SignUpAndPrint(reference));
  ASSERT_TRUE(reference.ExitsWith(ExitStatus::Exited(0)));
  {
    SCOPED_TRACE("a device that takes no more");
    StuckPrinter printer;
    ASSERT_TRUE(printer.Ready());
    ProgramOptions options;
    options.environment["NETMERIDIAN_PRINTER"] = printer.Path();
    ProgramSession session(options);
    ASSERT_TRUE(SignUpAndPrint(session));
    ASSERT_TRUE(Eventually([&] { return printer.Waiting() > 0; }));
    session.SendSignal(SIGHUP);
    EXPECT_TRUE(session.ExitsWith(ExitStatus::Exited(129), milliseconds(2000)));
    const std::string taken = printer.TakeAll();
    EXPECT_FALSE(taken.empty());
    EXPECT_LT(taken.size(), reference.PrinterOutput().size());
    EXPECT_TRUE(reference.PrinterOutput().starts_with(taken));
  }
  {
    SCOPED_TRACE("a print command that has not read yet");
    test_support::TempFolder folder;
    const fs::path started = folder.Path() / "started";
    const fs::path gate = folder.Path() / "gate";
    const fs::path out = folder.Path() / "out";
    ProgramOptions options;
    options.environment["NETMERIDIAN_PRINTER"] = "|: > '" + started.string() + "'; while [ ! -e '" +
                                                 gate.string() + "' ]; do sleep 0.05; done; cat > '" +
                                                 out.string() + ".part' && mv '" + out.string() +
                                                 ".part' '" + out.string() + "'";
    ProgramSession session(options);
    ASSERT_TRUE(SignUpAndPrint(session));
    ASSERT_TRUE(Eventually([&] { return fs::exists(started); }));
    session.SendSignal(SIGHUP);
    EXPECT_TRUE(session.ExitsWith(ExitStatus::Exited(129), milliseconds(3000)));
    folder.Write("gate", "");
    ASSERT_TRUE(Eventually([&] { return fs::exists(out); }));
    EXPECT_EQ(test_support::ReadFileBytes(out), reference.PrinterOutput());
  }
}

TEST(PrinterTimeoutTest, AValueThatIsNoNumberOfSecondsIsRefusedAtStart) {
  ProgramOptions options;
  options.environment["NETMERIDIAN_PRINTER_TIMEOUT"] = "a minute";
  ProgramSession session(options);
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(2)));
  EXPECT_TRUE(HasNoEscapeSequence(session.Output()));
  EXPECT_NE(session.Output().find("NETMERIDIAN_PRINTER_TIMEOUT=a minute: not a whole number of "
                                  "seconds"),
            std::string::npos)
      << session.Output();
}

// A host may start the program with SIGCHLD ignored, where the kernel would
// collect the print command itself, or with signals blocked: the program
// sets both right at its start, so the printout goes through the command and
// the run ends as ever, and SIGTERM still ends a run.
TEST(PrintCommandTest, SignalsAHostLeftIgnoredOrBlockedAreSetRight) {
  struct Case {
    const char* how;
    std::vector<std::string> launcher;
  };
  const Case cases[] = {
      {"SIGCHLD ignored", {"/usr/bin/env", "--ignore-signal=CHLD"}},
      {"SIGCHLD and SIGTERM blocked", {"/usr/bin/env", "--block-signal=CHLD", "--block-signal=TERM"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    test_support::TempFolder folder;
    const fs::path piped = folder.Path() / "piped.txt";
    ProgramOptions options;
    options.launcher = c.launcher;
    options.environment["NETMERIDIAN_PRINTER"] = "|cat > '" + piped.string() + "'";
    ProgramSession session(options);
    ASSERT_TRUE(SignUpAndPrint(session));
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
    EXPECT_NE(test_support::ReadFileBytes(piped).find(kApplicationStart), std::string::npos);

    ProgramSession ended(options);
    ASSERT_TRUE(ended.PassStartScreen());
    ended.SendSignal(SIGTERM);
    ASSERT_TRUE(ended.ExitsWith(ExitStatus::Exited(143)));
  }
}

// The printout fits into the pipe, so writing it never fails; the command
// ends without having read it.
TEST(PrintCommandTest, ACommandThatReadsNothingIsADeviceFault) {
  ProgramOptions options;
  options.environment["NETMERIDIAN_PRINTER"] = "|sleep 0.3";
  ProgramSession session(options);
  ASSERT_TRUE(SignUpAndPrint(session));
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(1), milliseconds(3000)));
  EXPECT_NE(session.Output().find("netmeridian: Device fault (printer |sleep 0.3: the command "
                                  "ended with exit status 0 and left"),
            std::string::npos)
      << session.Screen().Dump();
  EXPECT_TRUE(TerminalGivenBack(session));
}

// A command that never reads has the printer timeout to take the printout
// and end; then it is ended, and so is the run.
TEST(PrintCommandTest, ACommandThatNeverReadsIsTimedOut) {
  ProgramOptions options;
  options.environment["NETMERIDIAN_PRINTER"] = "|sleep 30";
  options.environment["NETMERIDIAN_PRINTER_TIMEOUT"] = "2";
  ProgramSession session(options);
  ASSERT_TRUE(SignUpAndPrint(session));
  // The timeout, a second for the command to end, and some slack.
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(1), milliseconds(5000)));
  EXPECT_NE(session.Output().find("netmeridian: Device timeout (printer |sleep 30: no byte taken "
                                  "for 2 seconds (NETMERIDIAN_PRINTER_TIMEOUT); the command was "
                                  "ended)"),
            std::string::npos)
      << session.Screen().Dump();
  EXPECT_TRUE(TerminalGivenBack(session));
}

// A print command that fails and echoes the printout: its lines with the
// applicant's answers are not shown to whoever watches the screen.
TEST(PrintCommandTest, AComplaintThatQuotesTheApplicantIsWithheld) {
  ProgramOptions options;
  options.environment["NETMERIDIAN_PRINTER"] =
      "|echo lp: queue stopped >&2; grep -a Security >&2; exit 3";
  ProgramSession session(options);
  ASSERT_TRUE(SignUpAndPrint(session));
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(1), milliseconds(3000)));
  // The message below the last screen, joined again where it wrapped.
  std::string output = session.Output();
  output.erase(0, output.rfind("netmeridian: "));
  std::erase(output, '\r');
  std::erase(output, '\n');
  EXPECT_TRUE(output.ends_with("the command failed with exit status 3: lp: queue stopped; 1 line "
                               "after this withheld, as it holds the applicant's answers)"))
      << output;
  // Nor the social security number, as the printout spells it.
  EXPECT_EQ(output.find("6789"), std::string::npos) << output;
  EXPECT_TRUE(TerminalGivenBack(session));
}

TEST(PrinterFileTest, ARunThatPrintsNothingLeavesNoPrinterFile) {
  {
    ProgramSession session;
    ASSERT_TRUE(session.PassStartScreen());
    session.Choose('7');
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
    EXPECT_FALSE(fs::exists(session.PrinterPath()));
  }
  {
    ProgramOptions options;
    options.environment["TERM"] = "dumb";
    ProgramSession session(options);
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(2)));
    EXPECT_FALSE(fs::exists(session.PrinterPath()));
  }
}

// Destinations that cannot be used are refused before any screen, the
// terminal untouched; none of them blocks the start.
TEST(PrinterFileTest, UnusableDestinationsAreRefusedAtStartWithTheirReason) {
  test_support::TempFolder folder;
  const fs::path fifo = folder.Path() / "printer-fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path shared = folder.Path() / "shared.txt";
  ASSERT_EQ(::close(::open(shared.c_str(), O_WRONLY | O_CREAT, 0644)), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 0644), 0);
  const struct {
    fs::path destination;
    std::string message;
  } cases[] = {
      {fifo, "Device unavailable (printer " + fifo.string() + ": no program reads from this FIFO)"},
      {shared, "Device unavailable (printer " + shared.string() +
                   ": other users may read or write this file, and a printout holds social "
                   "security and card numbers; make it private with chmod 600 " +
                   shared.string() + ", or set NETMERIDIAN_PRINTER to another file)"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.destination.string());
    ProgramOptions options;
    options.environment["NETMERIDIAN_PRINTER"] = test.destination.string();
    ProgramSession session(options);
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(1), milliseconds(2000)));
    EXPECT_TRUE(HasNoEscapeSequence(session.Output())) << session.Output();
    std::string output = session.Output();
    std::erase(output, '\r');
    std::erase(output, '\n');
    EXPECT_NE(output.find("netmeridian: " + test.message), std::string::npos) << output;
    EXPECT_TRUE(SettingsRestored(session));
  }
  EXPECT_EQ(fs::file_size(shared), 0u);
}

// A PDF whose name leaves no room for its temporary file could never be
// printed: refused before any screen, with status 2 and the setting named.
TEST(PrinterFileTest, APrinterNameTooLongForTheSystemIsRefusedAtStart) {
  test_support::TempFolder folder;
  const std::string pdf = (folder.Path() / (std::string(250, 'a') + ".pdf")).string();
  ProgramOptions options;
  options.environment["NETMERIDIAN_PRINTER"] = pdf;
  ProgramSession session(options);
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(2), milliseconds(2000)));
  EXPECT_TRUE(HasNoEscapeSequence(session.Output())) << session.Output();
  std::string output = session.Output();
  std::erase(output, '\r');
  std::erase(output, '\n');
  EXPECT_NE(output.find("netmeridian: NETMERIDIAN_PRINTER: the name \"aaaaaaaaaaaaaaaaaaaaaaaa...\" "
                        "(254 characters) and the 8 characters its temporary file adds are longer "
                        "than the 255 characters a name may have in " +
                        folder.Path().string()),
            std::string::npos)
      << output;
  EXPECT_TRUE(SettingsRestored(session));
}

}  // namespace
}  // namespace netmeridian::e2e
