#include "printer/pipe_printer_port.h"
#include "printer/printer_messages.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <thread>

#include "shell/program_exit.h"
#include "support/program_end.h"
#include "support/temp_folder.h"
#include "support/without_pidfd.h"
#include "terminal/signals.h"

namespace netmeridian {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;


// A printout larger than any pipe buffer, so the command must read as it
// goes.
std::string LargePrintout() {
  std::string printout;
  for (int line = 0; printout.size() < 1024 * 1024; ++line) {
    printout += "\x12line " + std::to_string(line) + " of a long printout\r\n";
    if (line % 60 == 59) printout += "\f\r\n";
  }
  return printout;
}

// Sends the printout and closes the port; the failure message reported by
// either, or empty when both went through.
std::string PrintThrough(const std::string& command, const std::string& printout,
                         std::chrono::milliseconds timeout = PrinterWait::kDefaultTimeout,
                         std::vector<std::string> privateAnswers = {}) {
  PrinterWait printerWait;  // the printer alone: no keys, no signals
  printerWait.SetTimeout(timeout);
  try {
    PipePrinterPort port(command, printerWait);
    port.KeepPrivate(std::move(privateAnswers));
    port.Send(printout);
    port.Close();
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, kExitFailure);
    EXPECT_EQ(exit.reason, ExitReason::kPrinterFault);
    return exit.message;
  }
  return "";
}

TEST(PipePrinterPortTest, TheWholePrintoutReachesTheCommandUnchanged) {
  TempFolder folder;
  const fs::path out = folder.Path() / "received.txt";
  const std::string printout = LargePrintout();
  EXPECT_EQ(PrintThrough("cat > '" + out.string() + "'", printout), "");
  EXPECT_EQ(test_support::ReadFileBytes(out), printout);
}

TEST(PipePrinterPortTest, ItemsSentOneByOneArriveInOrder) {
  PrinterWait printerWait;  // the printer alone: no keys, no signals
  TempFolder folder;
  const fs::path out = folder.Path() / "items.txt";
  {
    PipePrinterPort port("cat > '" + out.string() + "'", printerWait);
    port.Send("first ");
    port.Send("second\r\n");
    port.Send("\f\r\n");
    port.Close();
  }
  EXPECT_EQ(test_support::ReadFileBytes(out), "first second\r\n\f\r\n");
}

struct FailureCase {
  const char* command;
  bool largePrintout;
  const char* expected;  // the whole message after "(printer |command: "
};

TEST(PipePrinterPortTest, HowTheCommandFailedIsReportedWithPrinterMessages) {
  const FailureCase cases[] = {
      {"false", false, "Device fault (printer |false: the command failed with exit status 1)"},
      {"echo 'lp: no such queue' >&2; exit 3", false,
       "Device fault (printer |echo 'lp: no such queue' >&2; exit 3: the command failed with exit "
       "status 3: lp: no such queue)"},
      {"/nonexistent/cmd", false,
       "Device unavailable (printer |/nonexistent/cmd: the command could not be started, exit "
       "status 127: sh: 1: /nonexistent/cmd: not found)"},
      // The shell ends at once; the writes meet a closed pipe on the way.
      {"/nonexistent/cmd", true,
       "Device unavailable (printer |/nonexistent/cmd: the command could not be started, exit "
       "status 127: sh: 1: /nonexistent/cmd: not found)"},
      {"true", true,
       "Device fault (printer |true: Broken pipe, the command ended with exit status 0 before it "
       "had read the whole printout)"},
      {"kill -9 $$", false,
       "Device fault (printer |kill -9 $$: the command was ended by signal 9 (Killed))"},
      // The printout fits into the pipe, so no write fails: what the
      // command left unread when it ended is counted instead.
      {"sleep 0.2", false,
       "Device fault (printer |sleep 0.2: the command ended with exit status 0 and left 18 bytes "
       "of the printout unread)"},
      {"sleep 0.2; head -c 5 >/dev/null", false,
       "Device fault (printer |sleep 0.2; head -c 5 >/dev/null: the command ended with exit "
       "status 0 and left 13 bytes of the printout unread)"},
      // A failure's own status comes first.
      {"exit 4", false, "Device fault (printer |exit 4: the command failed with exit status 4)"},
  };
  for (const FailureCase& test : cases) {
    SCOPED_TRACE(std::string(test.command) + (test.largePrintout ? ", large printout" : ""));
    const std::string printout = test.largePrintout ? LargePrintout() : "A short printout\r\n";
    EXPECT_EQ(PrintThrough(test.command, printout), test.expected);
  }
}

TEST(PipePrinterPortTest, ABrokenPipeNeitherKillsNorLeavesASignalPending) {
  // The test process keeps SIGPIPE's default action: a signal that got
  // through would end it here.
  ASSERT_EQ(::signal(SIGPIPE, SIG_DFL), SIG_DFL);
  EXPECT_NE(PrintThrough("true", LargePrintout()), "");
  sigset_t pending;
  sigpending(&pending);
  EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
  sigset_t mask;
  pthread_sigmask(SIG_SETMASK, nullptr, &mask);
  EXPECT_EQ(sigismember(&mask, SIGPIPE), 0);
}

TEST(PipePrinterPortTest, TheCommandGetsThePipeAndOrdinarySignalsButNotTheTerminal) {
  TempFolder folder;
  const fs::path out = folder.Path() / "facts.txt";
  // The program itself ignores SIGPIPE; the command must not inherit that.
  const auto previous = ::signal(SIGPIPE, SIG_IGN);
  // $$ is the shell that runs the command; the substitutions look at it
  // before any redirection of its own.
  const std::string command =
      "in=$(readlink /proc/$$/fd/0 | cut -d: -f1); out=$(readlink /proc/$$/fd/1); "
      "ignored=$(grep SigIgn /proc/$$/status); "
      "printf '%s\\n' \"$in\" \"$out\" \"$ignored\" > '" +
      out.string() + "'; cat >/dev/null";
  EXPECT_EQ(PrintThrough(command, "x"), "");
  ::signal(SIGPIPE, previous);

  std::istringstream facts(test_support::ReadFileBytes(out));
  std::string input, output, ignoredLine;
  std::getline(facts, input);
  std::getline(facts, output);
  std::getline(facts, ignoredLine);
  EXPECT_EQ(input, "pipe");
  EXPECT_EQ(output, "/dev/null");
  ASSERT_EQ(ignoredLine.rfind("SigIgn:", 0), 0u) << ignoredLine;
  const unsigned long long ignored = std::stoull(ignoredLine.substr(7), nullptr, 16);
  EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << ignoredLine;
}

TEST(PipePrinterPortTest, ARunThatPrintsNothingNeverStartsTheCommand) {
  PrinterWait printerWait;  // the printer alone: no keys, no signals
  TempFolder folder;
  const fs::path marker = folder.Path() / "started";
  {
    PipePrinterPort port("touch '" + marker.string() + "'", printerWait);
    port.Send("");
    port.Close();
  }
  { PipePrinterPort unused("touch '" + marker.string() + "'", printerWait); }
  EXPECT_FALSE(fs::exists(marker));
}

TEST(PipePrinterPortTest, ADestroyedPortStillLetsTheCommandFinish) {
  PrinterWait printerWait;  // the printer alone: no keys, no signals
  TempFolder folder;
  const fs::path out = folder.Path() / "unwound.txt";
  try {
    PipePrinterPort port("cat > '" + out.string() + "'", printerWait);
    port.Send("Printed before Break\r\n");
    throw ProgramExit{kExitBreak, ""};
  } catch (const ProgramExit&) {
  }
  // The destructor waited for cat, so its output is complete now.
  EXPECT_EQ(test_support::ReadFileBytes(out), "Printed before Break\r\n");
}

TEST(PipePrinterPortTest, AnEmptyCommandIsRefusedAtOnce) {
  PrinterWait printerWait;  // the printer alone: no keys, no signals
  for (const char* command : {"", "   "}) {
    try {
      PipePrinterPort port(command, printerWait);
      ADD_FAILURE() << "'" << command << "' was accepted";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.status, kExitFailure);
      EXPECT_EQ(exit.message,
                "Device unavailable (printer |" + std::string(command) + ": no command is given)");
    }
  }
}

// A command that echoes the printout in its complaint must not show the
// applicant's answers to whoever reads the message: the lines that hold
// one are withheld and counted; the last line without one is quoted.
TEST(PipePrinterPortTest, ComplaintLinesThatHoldAnAnswerAreWithheld) {
  const std::vector<std::string> answers = {"ANN SMITH", "123456789", "SECRET7"};
  const struct {
    const char* said;  // the command's standard error, as printf's format
    const char* quoted;
  } cases[] = {
      {"lp: no such queue\\n", "lp: no such queue"},
      {"lp: no such queue\\nbad line: Name: ann smith\\n\\n",
       "lp: no such queue; 1 line after this withheld, as it holds the applicant's answers"},
      // As the printout spells a social security number.
      {"lp: bad input\\nSS# 123-45-6789\\nPassword: SECRET7\\n",
       "lp: bad input; 2 lines after this withheld, as they hold the applicant's answers"},
      {"Name: ANN SMITH\\n", "1 line of its complaint withheld, as it holds the applicant's answers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    const std::string command = "printf '" + std::string(c.said) + "' >&2; exit 3";
    EXPECT_EQ(PrintThrough(command, "Name: ANN SMITH\r\n", PrinterWait::kDefaultTimeout, answers),
              "Device fault (printer |" + command + ": the command failed with exit status 3: " +
                  c.quoted + ")");
  }
  // A password of two characters is no less private.
  const std::string command = "echo 'Password selected: Q7' >&2; exit 1";
  EXPECT_EQ(PrintThrough(command, "x", PrinterWait::kDefaultTimeout, {"Q7"}),
            "Device fault (printer |" + command + ": the command failed with exit status 1: 1 line "
            "of its complaint withheld, as it holds the applicant's answers)");
}

// A command that does not take the printout, or does not end, is given up
// on after the timeout and ended, not waited for: with a printout larger
// than the pipe the write times out, with a small one the wait for the end.
// A command that ignores SIGTERM is killed a second later.
void ExpectTimedOutCommandsEnded() {
  struct Case {
    const char* name;
    std::string command;  // its shell writes its process id first
    std::string printout;
    const char* message;
  };
  const std::string noByte =
      "no byte taken for 1 second (NETMERIDIAN_PRINTER_TIMEOUT); the command was ended";
  const std::string notEnded =
      "the command had not ended 1 second after the printout's end "
      "(NETMERIDIAN_PRINTER_TIMEOUT); the command was ended";
  const Case cases[] = {
      {"a large printout", "sleep 30", LargePrintout(), noByte.c_str()},
      {"a printout that fits the pipe", "sleep 30", "a short printout\r\n", noByte.c_str()},
      {"read, but no end", "cat >/dev/null; sleep 30", "a short printout\r\n",
       notEnded.c_str()},
      {"SIGTERM ignored", "trap '' TERM; cat >/dev/null; sleep 30", "a short printout\r\n",
       notEnded.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const fs::path pidFile = folder.Path() / "pid";
    const auto start = std::chrono::steady_clock::now();
    const std::string message = PrintThrough("echo $$ > '" + pidFile.string() + "'; " + c.command,
                                             c.printout, std::chrono::seconds(1));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(message, "Device timeout (printer |echo $$ > '" + pidFile.string() + "'; " +
                           c.command + ": " + c.message + ")");
    // Ended after the timeout (and a second for SIGTERM), not waited for:
    // well before the command's 30 s.
    EXPECT_GE(elapsed, std::chrono::seconds(1));
    EXPECT_LT(elapsed, std::chrono::seconds(20));
    // Ended and collected: its process id is free.
    const pid_t shell = std::stoi(test_support::ReadFileBytes(pidFile));
    EXPECT_EQ(::kill(shell, 0), -1);
    EXPECT_EQ(errno, ESRCH);
  }
}

TEST(PipePrinterPortTest, ACommandThatTakesNoByteOrDoesNotEndIsEndedAfterTheTimeout) {
  ExpectTimedOutCommandsEnded();
}

// Without pidfd_open (a kernel before 5.3, a seccomp policy) the promises
// hold all the same: the timeout, and an ending signal that ends the wait
// for a command at once while the command, in a group of its own, finishes.
TEST(PipePrinterPortTest, WithoutAPidfdTheTimeoutAndTheSignalsStillEndTheWait) {
  const std::string skipped = test_support::RunWithoutPidfd([] {
    ExpectTimedOutCommandsEnded();
    EXPECT_EQ(PrintThrough("cat > /dev/null", LargePrintout()), "");
    EXPECT_EQ(PrintThrough("exit 4", "a short printout\r\n"),
              "Device fault (printer |exit 4: the command failed with exit status 4)");

    ASSERT_GE(signals::Install(), 0);
    PrinterWaitSources sources;
    sources.signalDescriptor = signals::WakeDescriptor();
    sources.drainSignalDescriptor = signals::DrainWake;
    sources.pendingEndStatus = signals::PendingEndStatus;
    PrinterWait printerWait;
    printerWait.Watch(std::move(sources));
    TempFolder folder;
    const fs::path pidFile = folder.Path() / "pid";
    // SIGTERM once the command runs, while the program waits for its end.
    std::thread host([&] {
      while (!fs::exists(pidFile) || fs::file_size(pidFile) == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      ::kill(::getpid(), SIGTERM);
    });
    std::optional<ProgramExit> end;
    {
      PipePrinterPort port("echo $$ > '" + pidFile.string() + "'; sleep 30", printerWait);
      end = test_support::EndOf([&] {
        port.Send("a short printout\r\n");
        port.Close();
      });
    }
    host.join();
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, kExitTerminated);
    const pid_t shell = std::stoi(test_support::ReadFileBytes(pidFile));
    EXPECT_EQ(::kill(shell, 0), 0) << "the command was not left to finish";
    ::kill(-shell, SIGKILL);
    signals::Uninstall();
  });
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

// Whatever a command writes to its standard error, the program holds no more
// than its end, and quotes its last line.
TEST(PipePrinterPortTest, OnlyTheEndOfAFloodOfComplaintsIsKept) {
  PrinterWait printerWait;  // the printer alone: no keys, no signals
  const std::string command =
      "head -c 20000000 /dev/zero | tr '\\0' x >&2; echo >&2; echo 'lp: the last word' >&2; "
      "exit 3";
  PipePrinterPort port(command, printerWait);
  const std::optional<ProgramExit> end = test_support::EndOf([&] {
    port.Send("a short printout\r\n");
    port.Close();
  });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->message, "Device fault (printer |" + command +
                              ": the command failed with exit status 3: lp: the last word)");
  // What the process holds in files (a memfd counts as one) while the port
  // still lives.
  std::uintmax_t held = 0;
  for (const fs::directory_entry& link : fs::directory_iterator("/proc/self/fd")) {
    struct stat status {};
    if (::stat(link.path().c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      held += static_cast<std::uintmax_t>(status.st_blocks) * 512;
    }
  }
  EXPECT_LT(held, 1024u * 1024u);
}

TEST(PrintCommandFailureTest, AWriteErrorOtherThanABrokenPipeKeepsItsOwnName) {
  EXPECT_EQ(PrintCommandFailure("|lp", W_EXITCODE(0, 0), EIO, ""),
            "Device I/O error (printer |lp: Input/output error)");
  EXPECT_EQ(PrintCommandFailure("|lp", W_EXITCODE(0, 0), 0, "ignored when all went well"), "");
  EXPECT_EQ(PrintCommandFailure("|lp", W_EXITCODE(126, 0), 0, "sh: 1: ./lp: Permission denied"),
            "Device unavailable (printer |lp: the command could not be started, exit status "
            "126: sh: 1: ./lp: Permission denied)");
}

}  // namespace
}  // namespace netmeridian
