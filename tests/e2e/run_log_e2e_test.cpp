// The operator's log, read from a syslog socket of the test's own: what
// each way out of a run leaves there, and that nothing the applicant typed
// does.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness/dialogues.h"
#include "e2e/harness/keys.h"
#include "e2e/harness/private_syslog.h"
#include "e2e/harness/program_session.h"
#include "support/temp_folder.h"

namespace netmeridian::e2e {
namespace {

// Each test drives one program run to a known end, then checks the exit status and what that run
// left in a socket opened beforehand. The usual order is fixed: the PrivateSyslog first, the skip
// check, the ProgramSession, its awaited exit, and only then Take, because the summary line is
// about the finished run. An ordinary end leaves one info line; a fault leaves an error line and
// then the summary. Helpers at the top build the options, recover the message from the screen and
// search the log for the applicant's answers.
constexpr int kFacilityUser = 1;
// These are the bare syslog codes, as decoded from a message. LOG_USER in syslog.h is already
// shifted by three bits (1 << 3 = 8), so it cannot stand in for kFacilityUser.
constexpr int kSeverityError = 3;
constexpr int kSeverityInfo = 6;

// A macro, because GTEST_SKIP returns from the function it stands in: inside a helper it would
// leave only the helper and the test would carry on without a socket. In a loop it ends the whole
// test, not just the round.
#define SKIP_WITHOUT(syslog)                                                         \
  if (!(syslog).Unavailable().empty()) {                                             \
    GTEST_SKIP() << "no syslog socket of the test's own (" << (syslog).Unavailable() \
                 << "): the run log is not tested here";                             \
  }

// The defaults of ProgramSession, with the log left on.
ProgramOptions Logged(std::map<std::string, std::optional<std::string>> environment = {}) {
  ProgramOptions options;
  options.environment = std::move(environment);
  // emplace leaves a key that is already there alone, so a test can pass its own value:
  // Logged({{"NETMERIDIAN_LOG", "off"}}) keeps "off", while Logged() gets the nullopt entry.
  options.environment.emplace("NETMERIDIAN_LOG", std::nullopt);
  return options;
}

::testing::AssertionResult IsFromTheProgram(const SyslogMessage& message, pid_t pid, int severity) {
  // The pid ties the line to this very run, which matters where several runs share one socket.
  if (message.ident == "netmeridian" && message.pid == pid && message.facility == kFacilityUser &&
      message.severity == severity) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "expected netmeridian[" << pid << "], facility user, severity " << severity
         << "; got: " << message.raw;
}

// The summary ends with the TERM and the run's length in whole seconds.
const std::regex kSummaryTail(R"(; TERM=xterm-256color; length: \d+ s$)");

// The message that the program printed below its last screen, joined
// again where the terminal wrapped it.
std::string MessageOnScreen(const VtermScreen& screen) {
  constexpr std::string_view kPrefix = "netmeridian: ";
  std::string text;
  for (int row = 1; row <= screen.Rows(); ++row) {
    const std::string rowText = screen.RowText(row);
    // Rows above the prefix are skipped; once text holds something, each further row down to the
    // bottom is taken, so the message has to be the last thing on the screen.
    if (text.empty() && !rowText.starts_with(kPrefix)) continue;
    // No separator goes in between: a wrapped row is full to its last column, so plain joining
    // restores the sentence. Blank rows below add at most spaces, which are trimmed at the end.
    text += rowText;
  }
  // No row began with the prefix. The test without a logger relies on this empty result to show
  // that nothing was printed.
  if (text.empty()) return text;
  text.erase(0, kPrefix.size());
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// What CardApplicant types, as typed and as the forms print it.
std::vector<std::string> TypedValues() {
  const signup::Applicant applicant = CardApplicant();
  std::vector<std::string> values;
  // None of these may be empty: find with an empty string matches at position 0, and
  // QuotesNothingTyped would then fail for every message.
  for (const std::string& value :
       {applicant.name, applicant.streetAddress, applicant.cityStateZip, applicant.homePhone,
        applicant.workPhone, applicant.occupation, applicant.socialSecurityNumber,
        applicant.password, applicant.cardNumber, applicant.cardExpiry, applicant.cardholder,
        applicant.modemBrand}) {
    values.push_back(value);
  }
  // Unlike the values above, this one does not follow CardApplicant: it has to be changed by hand
  // along with the number there.
  values.push_back("123-45-6789");  // the social security number as printed
  return values;
}

std::string Upper(std::string text) {
  for (char& character : text) {
    // Plain ASCII arithmetic, independent of the locale: 'a' is 97 and 97 - 32 = 65 is 'A'. Other
    // bytes, UTF-8 sequences included, stay as they are.
    if (character >= 'a' && character <= 'z') character = static_cast<char>(character - 32);
  }
  return text;
}

::testing::AssertionResult QuotesNothingTyped(const std::vector<SyslogMessage>& messages) {
  // An empty list passes, so callers assert the number of messages first.
  for (const SyslogMessage& message : messages) {
    // Both sides are raised to capitals, so an answer is found whichever way it is written: the
    // printout, for one, has the name as ANN SMITH.
    const std::string text = Upper(message.text);
    for (const std::string& value : TypedValues()) {
      if (text.find(Upper(value)) != std::string::npos) {
        return ::testing::AssertionFailure() << "'" << value << "' is in: " << message.raw;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(OperatorLogTest, WholeSignupLogsItsEndAndPrintoutButNothingTheApplicantTyped) {
  PrivateSyslog syslog;
  SKIP_WITHOUT(syslog);
  ProgramSession session(Logged());
  ASSERT_TRUE(SignUpToReadyPrompt(session, signup::Account::kLeisureTime));
  session.Send("\r");
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
  // The answers were typed and printed: the log had them to hand.
  ASSERT_NE(session.PrinterOutput().find("ANN SMITH"), std::string::npos);
  ASSERT_NE(session.PrinterOutput().find("4111111111111111"), std::string::npos);

  const std::vector<SyslogMessage> messages = syslog.Take();
  // ASSERT rather than EXPECT, since the next line indexes the list and must not run on an empty
  // one.
  ASSERT_EQ(messages.size(), 1u);
  const SyslogMessage& summary = messages[0];
  EXPECT_TRUE(IsFromTheProgram(summary, session.Pid(), kSeverityInfo));
  EXPECT_TRUE(summary.text.starts_with("end: end of signup, exit status 0; printout: file " +
                                       session.PrinterPath().string() + "; TERM="))
      << summary.raw;
  // The prefix check stops at "TERM=" and this one covers the end of the line, so that the length
  // may differ from run to run.
  EXPECT_TRUE(std::regex_search(summary.text, kSummaryTail)) << summary.raw;
  EXPECT_TRUE(QuotesNothingTyped(messages));
}

TEST(OperatorLogTest, PrinterFaultGetsAnErrorLineWithTheMessageTheScreenShowed) {
  PrivateSyslog syslog;
  SKIP_WITHOUT(syslog);
  // /dev/full can be opened but refuses each write for lack of space, so the fault arises at the
  // printout, after the signup, and not at the start.
  ProgramSession session(Logged({{"NETMERIDIAN_PRINTER", "/dev/full"}}));
  ASSERT_TRUE(SignUpToReadyPrompt(session, signup::Account::kRegular));
  session.Send("x");
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(1)));
  const std::string shown = MessageOnScreen(session.Screen());
  // This also makes sure that shown is not empty before the log line is compared with it.
  ASSERT_TRUE(shown.starts_with("Out of paper")) << session.Screen().Dump();

  const std::vector<SyslogMessage> messages = syslog.Take();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_TRUE(IsFromTheProgram(messages[0], session.Pid(), kSeverityError));
  // The expected text is taken from the screen, so the two can only agree if the program gave both
  // the same message.
  EXPECT_EQ(messages[0].text, "printer fault: " + shown);
  EXPECT_TRUE(IsFromTheProgram(messages[1], session.Pid(), kSeverityInfo));
  EXPECT_TRUE(messages[1].text.starts_with(
      "end: printer fault, exit status 1; printout: incomplete, device /dev/full; "))
      << messages[1].raw;
  EXPECT_TRUE(QuotesNothingTyped(messages));
}

// The setting starts with a bar, so the rest runs as a command: grep copies the lines with SMITH
// to its standard error, and exit 3 makes the command fail. The 3 is the command's own; the
// program still ends with 1.
TEST(OperatorLogTest, APrintCommandThatQuotesTheApplicantIsLoggedWithTheAnswersWithheld) {
  PrivateSyslog syslog;
  SKIP_WITHOUT(syslog);
  // It fails after the printout, and its last words are a printed line
  // that names the applicant.
  ProgramSession session(Logged({{"NETMERIDIAN_PRINTER", "|grep SMITH >&2; exit 3"}}));
  ASSERT_TRUE(SignUpToReadyPrompt(session, signup::Account::kLeisureTime));
  session.Send("\r");
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(1)));
  const std::string shown = MessageOnScreen(session.Screen());
  // Nobody watching the screen reads the name either: the lines are
  // withheld there already.
  ASSERT_NE(shown.find("1 line of its complaint withheld, as it holds the applicant's answers"), std::string::npos)
      << session.Screen().Dump();
  EXPECT_EQ(shown.find("ANN SMITH"), std::string::npos) << session.Screen().Dump();

  const std::vector<SyslogMessage> messages = syslog.Take();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_TRUE(IsFromTheProgram(messages[0], session.Pid(), kSeverityError));
  // The log line equals the screen's message, so it carries the same note about the withheld line
  // in place of the line itself.
  EXPECT_EQ(messages[0].text, "printer fault: " + shown) << messages[0].raw;
  EXPECT_TRUE(messages[1].text.starts_with(
      "end: printer fault, exit status 1; printout: incomplete, command; TERM="))
      << messages[1].raw;
  EXPECT_TRUE(QuotesNothingTyped(messages));
}

using Leave = std::function<::testing::AssertionResult(ProgramSession&)>;

// The lambda holds its own copy of action, as it is called long after this function has returned.
// Its result tells only whether the menu was reached; whether the action worked shows in the exit
// status and the log.
Leave AtTheMenuThen(std::function<void(ProgramSession&)> action) {
  return [action](ProgramSession& session) {
    ::testing::AssertionResult menu = session.PassStartScreen();
    // Without the menu the action is not run, and the failure goes back to the caller's
    // ASSERT_TRUE.
    if (menu) action(session);
    return menu;
  };
}

// One row of the table in the next test: how to end a run, and what exit status and lines must
// follow.
struct LoggedEnd {
  const char* way;
  std::map<std::string, std::optional<std::string>> environment;
  Leave leave;  // empty: the program ends by itself
  // For ends by a signal or Break this is 128 plus the signal's number: SIGHUP 128 + 1 = 129,
  // SIGINT 128 + 2 = 130, SIGTERM 128 + 15 = 143.
  int status;
  std::string summary;  // how the summary begins
  // Compared in full, whereas summary is only a beginning.
  std::string error;    // the error line; empty: none
};

// The rows share one socket, and the counts below hold only because each round takes its own
// messages before the next run starts.
TEST(OperatorLogTest, EveryWayOutIsNamedInItsLine) {
  PrivateSyslog syslog;
  SKIP_WITHOUT(syslog);
  // The folder itself is missing, so opening fails with the same error even for root, whom a mere
  // lack of permission would not stop.
  const std::string unopenable = "/nonexistent-netmeridian-folder/printer.txt";
  const LoggedEnd ends[] = {
      {"choice 7",
       {},
       AtTheMenuThen([](ProgramSession& session) { session.Choose('7'); }),
       0,
       "end: choice 7, exit status 0; printout: none; ",
       ""},
      {"Terminating Program",
       {},
       LeaveToLookUpAnAccessNumber,
       0,
       "end: Terminating Program to look up an access number, exit status 0; printout: none; ",
       ""},
      {"N to proceed",
       {},
       DeclineToProceed,
       0,
       "end: N to proceed, exit status 0; printout: none; ",
       ""},
      {"Break",
       {},
       AtTheMenuThen([](ProgramSession& session) { session.Send(keys::kCtrlC); }),
       130,
       "end: Break, exit status 130; printout: none; ",
       ""},
      {"SIGTERM",
       {},
       AtTheMenuThen([](ProgramSession& session) { session.SendSignal(SIGTERM); }),
       143,
       "end: SIGTERM, exit status 143; printout: none; ",
       ""},
      {"SIGHUP",
       {},
       AtTheMenuThen([](ProgramSession& session) { session.SendSignal(SIGHUP); }),
       129,
       "end: hang-up, exit status 129; printout: none; ",
       ""},
      {"missing phone list",
       {},
       [](ProgramSession& session) {
         ::testing::AssertionResult asked = session.PassStartScreen();
         if (!asked) return asked;
         // Removed only once the start screen is passed, so the run gets to the menu with the list
         // in place and meets its absence at the lookup.
         std::filesystem::remove(session.Folder() / "fonelist.txt");
         session.Choose('5');
         asked = session.WaitUntil("the lookup prompt", ShowsLookupPrompt);
         // The digits are sent only when the prompt is up; if it never comes, the failed result
         // ends the test with that as the reason.
         if (asked) session.Send("214\r");
         return asked;
       },
       1,
       "end: phone list missing, exit status 1; printout: none; ",
       "phone list missing: File not found: fonelist.txt"},
      {"printer that cannot be opened",
       {{"NETMERIDIAN_PRINTER", unopenable}},
       {},
       1,
       "end: printer fault, exit status 1; printout: none; ",
       "printer fault: Device unavailable (printer " + unopenable + ": No such file or directory)"},
      {"unsuitable terminal",
       {{"TERM", "dumb"}},
       {},
       2,
       "end: unsuitable terminal, exit status 2; printout: none; TERM=dumb; length: ",
       "unsuitable terminal: a terminal of at least 80x24 is needed; TERM=dumb cannot position "
       "the cursor or show colours"},
      {"bad idle limit",
       {{"NETMERIDIAN_IDLE", "abc"}},
       {},
       2,
       "end: bad setting, exit status 2; printout: none; ",
       "bad setting: NETMERIDIAN_IDLE=abc: not a whole number of seconds from 0 (no limit) to "
       "86400"},
      {"bad printer timeout",
       {{"NETMERIDIAN_PRINTER_TIMEOUT", "x"}},
       {},
       2,
       "end: bad setting, exit status 2; printout: none; ",
       "bad setting: NETMERIDIAN_PRINTER_TIMEOUT=x: not a whole number of seconds from 0 (no "
       "limit) to 86400"},
      {"bad character set",
       {{"NETMERIDIAN_CHARSET", "NOPE"}},
       {},
       2,
       "end: bad setting, exit status 2; printout: none; ",
       "bad setting: NETMERIDIAN_CHARSET=NOPE is no character set that iconv can convert to"},
  };
  for (const LoggedEnd& end : ends) {
    // The assertions are the same lines for each row, so a failure would not tell which way out it
    // belongs to without this.
    SCOPED_TRACE(end.way);
    ProgramSession session(Logged(end.environment));
    // An empty std::function tests false: those rows have a setting that ends the program without
    // a key being pressed.
    if (end.leave) {
      ASSERT_TRUE(end.leave(session));
    }
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(end.status)));
    const std::vector<SyslogMessage> messages = syslog.Take();
    // front and back need at least one message, hence the ASSERT.
    ASSERT_EQ(messages.size(), end.error.empty() ? 1u : 2u);
    if (!end.error.empty()) {
      EXPECT_TRUE(IsFromTheProgram(messages.front(), session.Pid(), kSeverityError));
      EXPECT_EQ(messages.front().text, end.error);
    }
    // The error line comes first and the summary last; with a single message, back is that one.
    const SyslogMessage& summary = messages.back();
    EXPECT_TRUE(IsFromTheProgram(summary, session.Pid(), kSeverityInfo));
    EXPECT_TRUE(summary.text.starts_with(end.summary)) << summary.raw;
    // Looser than kSummaryTail, because the row with TERM=dumb ends in another TERM.
    EXPECT_TRUE(std::regex_search(summary.text, std::regex(R"(; length: \d+ s$)"))) << summary.raw;
  }
}

// A door that cannot start on its drop file says so, whether the caller's
// terminal reads only a plain line or the message itself.
TEST(OperatorLogTest, ADropFileThatCannotBeReadIsNamedAsSuch) {
  PrivateSyslog syslog;
  SKIP_WITHOUT(syslog);
  // Declared before the sessions and so destroyed after them: the folder outlasts each run that
  // reads from it.
  test_support::TempFolder bbs;
  // This path is only named, never created.
  const std::string missing = (bbs.Path() / "door32.sys").string();
  const std::string notOne = (bbs.Path() / "DOOR.SYS").string();
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // the program starts.
  std::ofstream(notOne, std::ios::binary) << "not a drop file\r\n";
  struct Case {
    std::string dropFile;
    std::string error;
  };
  const Case cases[] = {
      {missing, "bad drop file: cannot read the drop file " + missing + ": No such file or directory"},
      {notOne, "bad drop file: drop file " + notOne},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dropFile);
    ProgramOptions options = Logged({{"TERM", "ansi"}});
    options.arguments = {"--door", c.dropFile};
    ProgramSession session(options);
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(2)));
    const std::vector<SyslogMessage> messages = syslog.Take();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(IsFromTheProgram(messages.front(), session.Pid(), kSeverityError));
    // Only the beginning is compared: the second case names the file and leaves the reason after
    // it open.
    EXPECT_TRUE(messages.front().text.starts_with(c.error)) << messages.front().raw;
    EXPECT_TRUE(messages.back().text.starts_with("end: bad drop file, exit status 2; printout: none; "))
        << messages.back().raw;
  }
}

// A door's run names the caller's node and how the door ended it: here the
// idle limit, with the time left from the drop file still to go.
TEST(OperatorLogTest, ADoorsLineNamesItsNodeAndTheLimitThatEndedIt) {
  PrivateSyslog syslog;
  SKIP_WITHOUT(syslog);
  test_support::TempFolder bbs;
  const std::string dropFile = (bbs.Path() / "DOOR32.SYS").string();
  // Local connection, handle 0, 10 minutes left, ANSI, node 3.
  std::ofstream(dropFile, std::ios::binary)
      << "0\r\n0\r\n38400\r\nTest BBS\r\n1\r\nJane Caller\r\njane\r\n10\r\n10\r\n1\r\n3\r\n";
  // Nothing is typed in this run, so the limit of 1 second runs out long before the 10 minutes
  // (600 seconds) of the drop file.
  ProgramOptions options = Logged({{"NETMERIDIAN_IDLE", "1"}, {"NETMERIDIAN_CHARSET", "UTF-8"}});
  options.arguments = {"--door", dropFile};
  ProgramSession session(options);
  // The five seconds leave room for the idle second as well as starting and ending.
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0), std::chrono::seconds(5)));
  const std::vector<SyslogMessage> messages = syslog.Take();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(IsFromTheProgram(messages[0], session.Pid(), kSeverityInfo));
  EXPECT_TRUE(messages[0].text.starts_with("end: idle, exit status 0; printout: none; node: 3;"))
      << messages[0].raw;
  EXPECT_TRUE(std::regex_search(messages[0].text, kSummaryTail)) << messages[0].raw;
}

// A caller whose drop file says the terminal has no ANSI is told so, and the
// log says why the run ended at once.
TEST(OperatorLogTest, ADoorWithoutAnsiIsNamedAsSuch) {
  PrivateSyslog syslog;
  SKIP_WITHOUT(syslog);
  test_support::TempFolder bbs;
  const std::string dropFile = (bbs.Path() / "DOOR32.SYS").string();
  // As above, with emulation 0: ASCII.
  std::ofstream(dropFile, std::ios::binary)
      << "0\r\n0\r\n38400\r\nTest BBS\r\n1\r\nJane Caller\r\njane\r\n10\r\n10\r\n0\r\n3\r\n";
  ProgramOptions options = Logged();
  options.arguments = {"--door", dropFile};
  ProgramSession session(options);
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0), std::chrono::seconds(5)));
  const std::vector<SyslogMessage> messages = syslog.Take();
  // One message only: this end has exit status 0 and gets no error line.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].text.starts_with(
      "end: caller without ANSI, exit status 0; printout: none; node: 3;"))
      << messages[0].raw;
}

TEST(OperatorLogTest, OffSendsNothing) {
  PrivateSyslog syslog;
  SKIP_WITHOUT(syslog);
  // Both spellings must switch the log off.
  for (const char* off : {"off", "OFF"}) {
    SCOPED_TRACE(off);
    ProgramSession session(Logged({{"NETMERIDIAN_LOG", off}}));
    ASSERT_TRUE(session.PassStartScreen());
    session.Choose('7');
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
    // A socket that received nothing at all would pass this too, which is why the run after the
    // loop is needed.
    EXPECT_TRUE(syslog.Take().empty());
  }
  // The same run with the log on does reach the socket.
  ProgramSession session(Logged());
  ASSERT_TRUE(session.PassStartScreen());
  session.Choose('7');
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
  EXPECT_EQ(syslog.Take().size(), 1u);
}

// Four runs: each kind of absent logger with an ordinary end and with a printer fault.
TEST(OperatorLogTest, WithoutALoggerTheRunEndsAsBeforeAndSaysNothing) {
  for (const PrivateSyslog::Logger logger :
       {PrivateSyslog::Logger::kNone, PrivateSyslog::Logger::kGone}) {
    const bool none = logger == PrivateSyslog::Logger::kNone;
    SCOPED_TRACE(none ? "no /dev/log" : "a /dev/log nobody reads");
    PrivateSyslog syslog(logger);
    SKIP_WITHOUT(syslog);
    // Checks the setting itself: /dev/log must be absent for kNone and present for kGone, or the
    // two rounds would test the same thing.
    ASSERT_EQ(std::filesystem::exists("/dev/log"), !none);
    for (const bool printerFault : {false, true}) {
      ProgramSession session(
          printerFault ? Logged({{"NETMERIDIAN_PRINTER", "/nonexistent-netmeridian/p.txt"}})
                       : Logged());
      if (printerFault) {
        ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(1)));
        // The printer's message and nothing else.
        EXPECT_TRUE(MessageOnScreen(session.Screen()).starts_with("Device unavailable"));
        // This searches the whole output for the bare letters, so the printer's path, which the
        // message may quote, must not contain "log" either.
        EXPECT_EQ(session.Output().find("log"), std::string::npos) << session.Output();
      } else {
        ASSERT_TRUE(session.PassStartScreen());
        session.Choose('7');
        ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
        EXPECT_TRUE(AnyRowContains(session.Screen(), kThankYou));
        // Empty means that no row starts with the program's prefix, so no complaint about the log
        // was added below the thanks.
        EXPECT_EQ(MessageOnScreen(session.Screen()), "") << session.Screen().Dump();
      }
    }
  }
}

}  // namespace
}  // namespace netmeridian::e2e
