/*
 * Checks how the facts of a finished run become log text: ComposeRunLog turns a RunSummary into
 * one summary line and, for some ends, a separate error line. Each test of it starts from the same
 * baseline run, changes the fields it is about and compares the text, so a change of wording or
 * field order in the composer shows up here. The summary's fields run in a fixed order: end with
 * exit status, printout, node if there is one, TERM, length. Several tests go on changing one run
 * after a check, so their later steps rely on what the earlier ones left set.
 */
#include "log/run_summary.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace netmeridian {
namespace {

// The baseline sets no message, node or printout, which is why the summaries built from it read
// "printout: none" and end in "TERM=xterm-256color; length: 12 s". Changing the terminal or the
// seconds here changes the expected text of many cases.
RunSummary Summary(int status, ExitReason reason) {
  RunSummary run;
  run.status = status;
  run.reason = reason;
  run.term = "xterm-256color";
  run.seconds = 12;
  return run;
}

TEST(RunSummaryTest, EachEndIsNamedWithItsStatus) {
  struct Case {
    int status;
    ExitReason reason;
    const char* line;
  };
  // Status 0 stands beside many different reasons, so the name has to come from the reason. The
  // status chooses only in the kUnspecified rows: 130 gives "Break", 0 gives "normal end", and 77
  // gives just "end".
  const Case cases[] = {
      {0, ExitReason::kMenuChoice7,
       "end: choice 7, exit status 0; printout: none; TERM=xterm-256color; length: 12 s"},
      {0, ExitReason::kDeclinedToProceed,
       "end: N to proceed, exit status 0; printout: none; TERM=xterm-256color; length: 12 s"},
      {0, ExitReason::kLeftToLookUpNumber,
       "end: Terminating Program to look up an access number, exit status 0; printout: none; "
       "TERM=xterm-256color; length: 12 s"},
      {130, ExitReason::kBreak,
       "end: Break, exit status 130; printout: none; TERM=xterm-256color; length: 12 s"},
      {129, ExitReason::kHangUp,
       "end: hang-up, exit status 129; printout: none; TERM=xterm-256color; length: 12 s"},
      {143, ExitReason::kTerminated,
       "end: SIGTERM, exit status 143; printout: none; TERM=xterm-256color; length: 12 s"},
      {0, ExitReason::kTimeUp,
       "end: time up, exit status 0; printout: none; TERM=xterm-256color; length: 12 s"},
      {0, ExitReason::kIdle,
       "end: idle, exit status 0; printout: none; TERM=xterm-256color; length: 12 s"},
      {0, ExitReason::kCallerWithoutAnsi,
       "end: caller without ANSI, exit status 0; printout: none; TERM=xterm-256color; "
       "length: 12 s"},
      {2, ExitReason::kUnsuitableTerminal,
       "end: unsuitable terminal, exit status 2; printout: none; TERM=xterm-256color; "
       "length: 12 s"},
      // An end that gives no reason is named by its status.
      {130, ExitReason::kUnspecified,
       "end: Break, exit status 130; printout: none; TERM=xterm-256color; length: 12 s"},
      {0, ExitReason::kUnspecified,
       "end: normal end, exit status 0; printout: none; TERM=xterm-256color; length: 12 s"},
      {77, ExitReason::kUnspecified,
       "end: end, exit status 77; printout: none; TERM=xterm-256color; length: 12 s"},
  };
  for (const Case& c : cases) {
    const RunLogLines lines = ComposeRunLog(Summary(c.status, c.reason));
    EXPECT_EQ(lines.summary, c.line);
    // No message is set, so even kUnsuitableTerminal with status 2, which gets an error line once
    // it has a message, has none here.
    EXPECT_FALSE(lines.error.has_value()) << c.line;
  }
}

// A message the user's screen did not show (where a door's caller read one
// plain line) is kept in an error line whatever the end; otherwise only
// faults and start errors have one.
TEST(RunSummaryTest, AMessageKeptFromTheScreenGetsAnErrorLine) {
  RunSummary run = Summary(77, ExitReason::kUnspecified);
  run.message = "something the screen did not show";
  // Status 77 without a reason is neither a fault nor a start error, so a message alone is not
  // enough.
  EXPECT_FALSE(ComposeRunLog(run).error.has_value());
  run.messageOnlyHere = true;
  EXPECT_EQ(ComposeRunLog(run).error, "end: something the screen did not show");
  // messageOnlyHere is still true, so the empty message alone must suppress the line.
  run.message.clear();
  EXPECT_FALSE(ComposeRunLog(run).error.has_value()) << "no message, nothing to keep";
}

// Each error that keeps a run from starting is named for what it is, in the
// summary and in an error line with its message.
TEST(RunSummaryTest, EachStartErrorNamesItsReasonAndMessage) {
  struct Case {
    ExitReason reason;
    const char* message;
    const char* summary;
    const char* error;
  };
  const Case cases[] = {
      {ExitReason::kBadDropFile, "cannot read the drop file door32.sys: No such file or directory",
       "end: bad drop file, exit status 2; ",
       "bad drop file: cannot read the drop file door32.sys: No such file or directory"},
      {ExitReason::kBadSetting, "NETMERIDIAN_IDLE must be a whole number of seconds",
       "end: bad setting, exit status 2; ",
       "bad setting: NETMERIDIAN_IDLE must be a whole number of seconds"},
      {ExitReason::kUnsuitableTerminal, "TERM is not set", "end: unsuitable terminal, exit status 2; ",
       "unsuitable terminal: TERM is not set"},
      // A start error that says no more is not taken for a terminal's.
      {ExitReason::kUnspecified, "bad argument", "end: cannot start, exit status 2; ",
       "cannot start: bad argument"},
  };
  for (const Case& c : cases) {
    // The status matters for the row without a reason: kExitUsage, which is 2, turns kUnspecified
    // into "cannot start", while status 1 gives "error" and 77 gives "end".
    RunSummary run = Summary(kExitUsage, c.reason);
    run.message = c.message;
    const RunLogLines lines = ComposeRunLog(run);
    EXPECT_TRUE(lines.summary.starts_with(c.summary)) << lines.summary;
    // An absent error line compares unequal to the text, so this fails for a missing line as well
    // as for a wrong one.
    EXPECT_EQ(lines.error, c.error);
  }
}

TEST(RunSummaryTest, EveryReasonHasANameOfItsOwn) {
  std::set<std::string> names;
  // The loop ends at kSystemError, so it must stay the enumerator with the highest value for every
  // reason to be visited.
  const int last = static_cast<int>(ExitReason::kSystemError);
  for (int value = 1; value <= last; ++value) {
    const std::string name(ExitReasonName(static_cast<ExitReason>(value), 0));
    // With status 0, "normal end" is the name of an end without a reason; getting it here means
    // that the value has no name of its own.
    EXPECT_NE(name, "normal end") << value;
    EXPECT_TRUE(names.insert(name).second) << "named twice: " << name;
  }
}

TEST(RunSummaryTest, PrintoutNamesItsKindAndOnlyAFileDeviceOrPdfItsPath) {
  struct Case {
    PrintoutKind kind;
    const char* path;
    const char* printout;
  };
  const Case cases[] = {
      {PrintoutKind::kFile, "/srv/callers/printer.txt", "printout: file /srv/callers/printer.txt;"},
      {PrintoutKind::kDevice, "/dev/usb/lp0", "printout: device /dev/usb/lp0;"},
      {PrintoutKind::kPdf, "/srv/out/a.pdf", "printout: PDF /srv/out/a.pdf;"},
      {PrintoutKind::kCommand, "/should/not/show", "printout: command;"},
      {PrintoutKind::kTerminal, "", "printout: terminal;"},
      {PrintoutKind::kZmodem, "", "printout: zmodem;"},
  };
  for (const Case& c : cases) {
    // The reason has to be a completed signup: after a Break the kind would follow "incomplete, "
    // and the text searched for below would not be found.
    RunSummary run = Summary(0, ExitReason::kSignupComplete);
    run.printoutStarted = true;
    run.printoutKind = c.kind;
    run.printoutPath = c.path;
    const std::string summary = ComposeRunLog(run).summary;
    EXPECT_NE(summary.find(std::string("end: end of signup, exit status 0; ") + c.printout),
              std::string::npos)
        << summary;
    // The search above only shows that no path follows "command" directly; this one rules it out
    // anywhere in the line.
    if (c.kind == PrintoutKind::kCommand) {
      EXPECT_EQ(summary.find("/should"), std::string::npos);
    }
  }
}

TEST(RunSummaryTest, PrintingThatDidNotReachTheEndOfTheSignupIsIncomplete) {
  RunSummary run = Summary(130, ExitReason::kBreak);
  run.printoutStarted = true;
  run.printoutKind = PrintoutKind::kDevice;
  run.printoutPath = "/dev/lp0";
  EXPECT_EQ(ComposeRunLog(run).summary,
            "end: Break, exit status 130; printout: incomplete, device /dev/lp0; "
            "TERM=xterm-256color; length: 12 s");
  // A destination is named only once something went to it.
  run.printoutStarted = false;
  // The kind and path are still set, so printoutStarted alone decides between "none" and a
  // destination.
  EXPECT_NE(ComposeRunLog(run).summary.find("printout: none;"), std::string::npos);
}

TEST(RunSummaryTest, NodeInDoorModeAndTermAsTheCallerSetIt) {
  RunSummary run = Summary(0, ExitReason::kMenuChoice7);
  run.node = 3;
  EXPECT_EQ(ComposeRunLog(run).summary,
            "end: choice 7, exit status 0; printout: none; node: 3; TERM=xterm-256color; "
            "length: 12 s");
  run.node.reset();
  run.term.reset();
  EXPECT_NE(ComposeRunLog(run).summary.find("; TERM unset;"), std::string::npos);
  // An empty TERM is kept apart from an unset one: "TERM=" against "TERM unset".
  run.term = "";
  EXPECT_NE(ComposeRunLog(run).summary.find("; TERM=;"), std::string::npos);
  // TERM comes from the caller: nothing but a terminal name's characters,
  // so it cannot forge fields or lines of its own.
  run.term = "vt100; end: choice 7\n";
  // Each character that is not allowed becomes one question mark, so the length stays the same: ";
  // " and ": " give two each, the blank before 7 and the newline one each.
  EXPECT_NE(ComposeRunLog(run).summary.find("; TERM=vt100??end??choice?7?;"), std::string::npos);
  run.term = std::string(200, 'x');
  // Of the 200 characters the first 64 are kept, and the dots mark the cut.
  EXPECT_NE(ComposeRunLog(run).summary.find("; TERM=" + std::string(64, 'x') + "...;"),
            std::string::npos);
}

TEST(RunSummaryTest, FaultsGetALineOfTheirOwnWithTheScreensMessage) {
  struct Case {
    int status;
    ExitReason reason;
    const char* message;
    const char* error;
  };
  // The error line is the reason's name, a colon and the message. In the last row only the escape
  // byte is replaced; the "[2J" after it stays, as do blanks and colons, which TERM would lose.
  const Case cases[] = {
      {1, ExitReason::kPrinterFault, "Out of paper (printer /dev/full: No space left on device)",
       "printer fault: Out of paper (printer /dev/full: No space left on device)"},
      {1, ExitReason::kPhoneListMissing, "File not found: fonelist.txt",
       "phone list missing: File not found: fonelist.txt"},
      {1, ExitReason::kPhoneListUnreadable, "Cannot read fonelist.txt: Is a directory",
       "phone list unreadable: Cannot read fonelist.txt: Is a directory"},
      {1, ExitReason::kSystemError, "std::bad_alloc", "system error: std::bad_alloc"},
      {1, ExitReason::kUnspecified, "something", "error: something"},
      // Control characters of a path in the message do not reach the log.
      {1, ExitReason::kPrinterFault, "Device fault (printer /tmp/a\x1b[2Jb: x)",
       "printer fault: Device fault (printer /tmp/a?[2Jb: x)"},
  };
  for (const Case& c : cases) {
    RunSummary run = Summary(c.status, c.reason);
    run.message = c.message;
    const RunLogLines lines = ComposeRunLog(run);
    // This must be an ASSERT, as the next check dereferences the error line, which is undefined
    // when there is none.
    ASSERT_TRUE(lines.error.has_value()) << c.message;
    EXPECT_EQ(*lines.error, c.error);
  }
  // The user's own ends are no faults, whatever they showed.
  RunSummary broken = Summary(130, ExitReason::kBreak);
  broken.message = "*Break*";
  EXPECT_FALSE(ComposeRunLog(broken).error.has_value());
}

TEST(RunSummaryTest, TheApplicantsAnswersAreWithheldFromTheMessage) {
  const std::vector<std::string> answers = {"ANN SMITH", "123456789"};
  RunSummary run = Summary(1, ExitReason::kPrinterFault);
  run.message = "Device fault (printer |filter: ANN SMITH 123-45-6789)";
  run.withheld = answers;
  // The stored answer 123456789 also matches the spelling 123-45-6789, so hyphens do not hide it.
  // Each answer is replaced on its own, which leaves the blank between the two marks, and the
  // command's name stays readable.
  EXPECT_EQ(*ComposeRunLog(run).error,
            "printer fault: Device fault (printer |filter: [withheld] [withheld])");
}

}  // namespace
}  // namespace netmeridian
