// The program as a BBS door: started with a drop file of each kind for a
// caller on node 3 with one minute left, on the pty a BBS makes, on pipes,
// and on a telnet connection it inherits as a socket.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/harness/caller_session.h"
#include "e2e/harness/dialogues.h"
#include "e2e/harness/guide_recipe.h"
#include "e2e/harness/keys.h"
#include "e2e/harness/private_syslog.h"
#include "e2e/harness/program_session.h"
#include "support/temp_folder.h"

namespace netmeridian::e2e {
namespace {

using namespace std::string_literals;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kAnsiNeeded = "This program needs an ANSI (colour) terminal.";
constexpr std::string_view kTimeUp = "Your time is up.";
constexpr std::string_view kDoorCannotStart =
    "Netmeridian cannot start just now; the sysop's system log tells why.";

enum class Kind { kDoor32Sys, kDoorSys, kDorinfoDef, kChainTxt };

std::string NameOf(Kind kind) {
  switch (kind) {
    case Kind::kDoor32Sys:
      return "DOOR32.SYS";
    case Kind::kDoorSys:
      return "DOOR.SYS";
    case Kind::kDorinfoDef:
      return "DORINFO3.DEF";
    case Kind::kChainTxt:
      return "CHAIN.TXT";
  }
  return {};
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The drop file a BBS writes for a caller on node 3 with one minute left.
std::string DropFileContent(Kind kind, bool ansi, int minutes = 1) {
  const std::string left = std::to_string(minutes);
  switch (kind) {
    case Kind::kDoor32Sys:
      return Lines({"0", "0", "38400", "Mystic BBS 1.12", "1", "Jane Caller", "jcaller", "20",
                    left, ansi ? "1" : "0", "3"});
    case Kind::kDoorSys: {
      std::vector<std::string> lines = {"COM0:", "38400", "8", "3", "38400", "Y", "Y", "Y", "Y",
                                        "Jane Caller", "Albuquerque, NM", "505 555-0101",
                                        "505 555-0102", "SECRET", "20", "15", "01/01/91",
                                        std::to_string(minutes * 60), left, ansi ? "GR" : "NG"};
      for (int more = 21; more <= 52; ++more) lines.push_back("0");
      return Lines(lines);
    }
    case Kind::kDorinfoDef:
      return Lines({"Lighthouse BBS", "SYSOP", "", "COM0", "38400 BAUD,N,8,1", "0", "JANE",
                    "CALLER", "Albuquerque, NM", ansi ? "1" : "0", "20", left, "-1"});
    case Kind::kChainTxt:
      // No node in it: the command line gives it (DoorArguments).
      return Lines({"14", "JCALLER", "Jane Caller", "", "33", "F", "      0.00", "01/01/91",
                    "80", "25", "20", "0", "0", ansi ? "1" : "0", "1",
                    "    " + std::to_string(minutes * 60) + ".00", "/bbs/gfiles/", "/bbs/data/",
                    "chain.log", "KB", "0", "Lighthouse BBS", "The Sysop", "0", "0", "0", "0",
                    "0", "0", "8N1", "38400", "4000", "N", "N", "N", "0", "0"});
  }
  return {};
}

// CHAIN.TXT counts the time left in seconds: a test of the limit can give it
// a few instead of a minute.
std::string ChainTxtWithSecondsLeft(int secondsLeft) {
  std::string chain = DropFileContent(Kind::kChainTxt, true);
  chain.replace(chain.find("60.00"), 5, std::to_string(secondsLeft) + ".00");
  return chain;
}

// The time left that the limit's test gives each kind: a minute, the least
// that the files counting in minutes can carry, and for CHAIN.TXT six
// seconds.
constexpr int kChainTxtSecondsLeft = 6;

seconds TimeLeftOf(Kind kind) {
  return kind == Kind::kChainTxt ? seconds(kChainTxtSecondsLeft) : seconds(60);
}

std::string DropFileWithTimeLeft(Kind kind) {
  return kind == Kind::kChainTxt ? ChainTxtWithSecondsLeft(kChainTxtSecondsLeft)
                                 : DropFileContent(kind, true);
}

// The command line of a door for node 3: CHAIN.TXT names no node, so the
// BBS gives it.
std::vector<std::string> DoorArguments(Kind kind, const std::string& dropFile) {
  std::vector<std::string> arguments = {"--door", dropFile};
  if (kind == Kind::kChainTxt) arguments.insert(arguments.end(), {"--node", "3"});
  return arguments;
}

// The BBS's folder for node 3, with the drop file in it.
struct NodeFolder {
  test_support::TempFolder folder;
  std::string dropFile;

  NodeFolder(const std::string& name, const std::string& content) {
    dropFile = (folder.Path() / name).string();
    std::ofstream(dropFile, std::ios::binary) << content;
  }
  std::string PrinterPattern() const { return (folder.Path() / "node%N.txt").string(); }
  std::filesystem::path NodePrintout() const { return folder.Path() / "node3.txt"; }
};

std::string FileContent(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

bool RowReads(const VtermScreen& screen, int row, std::string_view text) {
  std::string expected(text);
  expected.resize(static_cast<std::size_t>(screen.Columns()), ' ');
  return screen.RowText(row) == expected;
}

// The row that holds `text` and nothing else, or 0.
int RowOfItsOwn(const VtermScreen& screen, std::string_view text) {
  for (int row = 1; row <= screen.Rows(); ++row) {
    if (RowReads(screen, row, text)) return row;
  }
  return 0;
}

class DoorKindTest : public ::testing::TestWithParam<Kind> {};

std::string KindTestName(const ::testing::TestParamInfo<Kind>& info) {
  std::string name = NameOf(info.param);
  name.erase(name.find('.'), 1);
  return name;
}

// A whole signup inside the minute: the printout lands in the node's own
// file, through the %N of the printer setting.
TEST_P(DoorKindTest, SignupPrintsIntoTheNodesFile) {
  const NodeFolder node(NameOf(GetParam()), DropFileContent(GetParam(), true));
  ProgramOptions options;
  options.arguments = DoorArguments(GetParam(), node.dropFile);
  options.environment["NETMERIDIAN_PRINTER"] = node.PrinterPattern();
  // The signup's screens are read as UTF-8 here; code page 437 on the
  // wire is the time limit's test.
  options.environment["NETMERIDIAN_CHARSET"] = "UTF-8";
  ProgramSession session(options);
  ASSERT_TRUE(SignUpToReadyPrompt(session, signup::Account::kRegular));
  session.Send(keys::kEnter);
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
  const std::string printout = FileContent(node.NodePrintout());
  EXPECT_NE(printout.find("M E M B E R S H I P   A P P L I C A T I O N"), std::string::npos);
  EXPECT_NE(printout.find("K E E P   T H I S   F O R M"), std::string::npos);
  EXPECT_NE(printout.find("Password selected: SECRET7"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(node.folder.Path() / "node%N.txt"));
  EXPECT_EQ(session.PrinterOutput(), "") << "nothing went to the default printer";
  EXPECT_EQ(RowOfItsOwn(session.Screen(), kTimeUp), 0) << "the time was not up";
}

// Left alone at the start screen, the caller's time runs out (a minute, or
// CHAIN.TXT's few seconds): the program ends within a second of it, plus
// the two seconds the last line is held, with the line on a row of its own. The
// screen went out in code page 437 (the door's default) to a TERM that is
// not set, drawn with the ANSI profile.
TEST_P(DoorKindTest, TheCallersMinuteRunsOut) {
  const seconds timeLeft = TimeLeftOf(GetParam());
  const NodeFolder node(NameOf(GetParam()), DropFileWithTimeLeft(GetParam()));
  ProgramOptions options;
  options.arguments = DoorArguments(GetParam(), node.dropFile);
  options.environment["NETMERIDIAN_PRINTER"] = node.PrinterPattern();
  options.environment["TERM"] = std::nullopt;
  const Clock::time_point start = Clock::now();
  ProgramSession session(options);
  ASSERT_TRUE(session.WaitUntil("the start screen", ShowsBanner));
  // Still there until close to the end of the time ...
  ASSERT_TRUE(session.HoldsFor(
      "the start screen", ShowsBanner,
      std::chrono::duration_cast<milliseconds>(timeLeft - seconds(2) - (Clock::now() - start))));
  // ... and gone by itself once it has run out, not before (counted from
  // before the start, so the program's own start-up is inside the time).
  // The deadline only catches a program that never ends.
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0), timeLeft + seconds(30)));
  EXPECT_GE(Clock::now() - start, timeLeft + seconds(1));
  const int row = RowOfItsOwn(session.Screen(), kTimeUp);
  EXPECT_GT(row, 0) << session.Screen().Dump();
  EXPECT_TRUE(SettingsRestored(session));
  const std::string& wire = session.Output();
  // The banner's large letters: the full block as the byte 219, never UTF-8.
  EXPECT_NE(wire.find("\xdb\xdb"), std::string::npos);
  EXPECT_EQ(wire.find("\xe2\x96\x88"), std::string::npos);
  EXPECT_EQ(FileContent(node.NodePrintout()), "") << "nothing was printed";
}

// A caller without ANSI gets the one plain line and nothing else.
TEST_P(DoorKindTest, ACallerWithoutAnsiGetsOnePlainLine) {
  const NodeFolder node(NameOf(GetParam()), DropFileContent(GetParam(), false));
  ProgramOptions options;
  options.arguments = {"--door", node.dropFile};
  ProgramSession session(options);
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
  EXPECT_EQ(session.Output(), std::string(kAnsiNeeded) + "\r\n");
  EXPECT_EQ(session.Output().find('\x1b'), std::string::npos);
  EXPECT_TRUE(SettingsRestored(session));
}

INSTANTIATE_TEST_SUITE_P(EachDropFile, DoorKindTest,
                         ::testing::Values(Kind::kDoor32Sys, Kind::kDoorSys, Kind::kDorinfoDef,
                                           Kind::kChainTxt),
                         KindTestName);

// The drop file of `kind` with its time left (CHAIN.TXT's seconds, the
// others' minutes) reading `text`.
std::string WithTimeLeft(Kind kind, const std::string& text) {
  std::vector<std::string> lines;
  const std::string content = DropFileContent(kind, true);
  for (std::size_t start = 0; start < content.size();) {
    const std::size_t end = content.find("\r\n", start);
    lines.push_back(content.substr(start, end - start));
    start = end + 2;
  }
  const std::size_t line = kind == Kind::kDoor32Sys ? 9
                           : kind == Kind::kDoorSys  ? 19
                           : kind == Kind::kDorinfoDef ? 12
                                                       : 16;
  lines[line - 1] = text;
  return Lines(lines);
}

// The largest numbers BBSes write for a caller without a limit: the door
// runs as long as the caller likes, and ends on Ctrl+C as ever.
TEST(DoorTimeLimitTest, ATimeLeftTooLargeToCountIsNoLimit) {
  struct Case {
    Kind kind;
    std::string timeLeft;
  };
  const Case cases[] = {
      {Kind::kDoor32Sys, "200000000"},
      {Kind::kDoor32Sys, "2147483647"},
      {Kind::kChainTxt, "9223372036854775807"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NameOf(c.kind) + " " + c.timeLeft);
    const NodeFolder node(NameOf(c.kind), WithTimeLeft(c.kind, c.timeLeft));
    ProgramOptions options;
    options.arguments = DoorArguments(c.kind, node.dropFile);
    ProgramSession session(options);
    ASSERT_TRUE(session.WaitUntil("the start screen", ShowsBanner));
    EXPECT_TRUE(session.HoldsFor("the start screen", ShowsBanner, seconds(1)));
    session.Send(keys::kCtrlC);
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(130)));
    EXPECT_EQ(RowOfItsOwn(session.Screen(), kTimeUp), 0) << session.Screen().Dump();
  }
}

// The time runs out while the printer is stuck in the middle of the
// printout: the printout finishes first, and then the caller reads that
// the time is up. CHAIN.TXT counts in seconds, so ten of them do.
TEST(DoorTimeLimitTest, APrintoutInProgressFinishesBeforeTheTimeIsUp) {
  StuckPrinter printer;
  ASSERT_TRUE(printer.Ready());
  const NodeFolder node("CHAIN.TXT", ChainTxtWithSecondsLeft(10));
  ProgramOptions options;
  options.arguments = {"--door", node.dropFile};
  options.environment["NETMERIDIAN_PRINTER"] = printer.Path();
  options.environment["NETMERIDIAN_CHARSET"] = "UTF-8";
  const Clock::time_point start = Clock::now();
  ProgramSession session(options);
  ASSERT_TRUE(SignUpToReadyPrompt(session, signup::Account::kRegular));
  session.Send(keys::kEnter);
  // The printer takes no more while the ten seconds run out.
  ASSERT_TRUE(session.HoldsFor(
      "the program printing", [](const VtermScreen&) { return true; },
      std::chrono::duration_cast<milliseconds>(seconds(11) - (Clock::now() - start))));
  ASSERT_FALSE(session.WaitForExit(milliseconds(0)).has_value()) << "ended in the printout";
  std::string printed;
  const Clock::time_point giveUp = Clock::now() + seconds(5);
  while (!session.WaitForExit(milliseconds(20)) && Clock::now() < giveUp) {
    printed += printer.TakeAll();
  }
  printed += printer.TakeAll();
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
  EXPECT_NE(printed.find("Thank you for selecting Netmeridian!"), std::string::npos)
      << "the printout was cut short";
  // The closing banner as it stands, the farewell on the line under its
  // lowest row; the cursor waits at the start of the next line for whatever
  // the BBS sends next.
  const VtermScreen& screen = session.Screen();
  EXPECT_TRUE(screen.HasTextAt(14, 15, kCompanyName)) << screen.Dump();
  EXPECT_EQ(RowOfItsOwn(screen, kTimeUp), 17) << screen.Dump();
  EXPECT_EQ(screen.CursorRow(), 18);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST(DoorStartTest, ABadDropFileEndsWithStatus2BeforeAnythingIsSent) {
  struct Case {
    std::string name;
    std::string content;
    std::vector<std::string> messageParts;
  };
  std::string badMinutes = DropFileContent(Kind::kDoorSys, true);
  badMinutes.replace(badMinutes.find("\r\n1\r\nGR"), 9, "\r\nsoon\r\nGR");
  const std::vector<Case> cases = {
      {"DOOR.SYS", badMinutes, {"DOOR.SYS, line 19", "minutes left", "\"soon\""}},
      {"door32.sys", "2\r\nsocket\r\n38400\r\nX\r\n1\r\nJane\r\njane\r\n20\r\n1\r\n1\r\n3\r\n",
       {"door32.sys, line 2", "socket handle"}},
      {"DOOR32.SYS", "0\r\n0\r\n", {"DOOR32.SYS, line 6"}},
      {"EXITINFO.BBS", "", {"EXITINFO.BBS", "DOOR32.SYS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const NodeFolder node(c.name, c.content);
    ProgramOptions options;
    options.arguments = {"--door", node.dropFile};
    ProgramSession session(options);
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(2)));
    // With the log off, the message itself on standard error (the same pty
    // here), and not a single escape sequence.
    const std::string& output = session.Output();
    EXPECT_EQ(output.rfind("netmeridian: drop file ", 0), 0u) << output;
    for (const std::string& part : c.messageParts) {
      EXPECT_NE(output.find(part), std::string::npos) << output;
    }
    EXPECT_EQ(output.find('\x1b'), std::string::npos);
    EXPECT_TRUE(SettingsRestored(session));
  }
  ProgramOptions missing;
  missing.arguments = {"--door", "/nonexistent/DOOR.SYS"};
  ProgramSession session(missing);
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(2)));
  EXPECT_NE(session.Output().find("/nonexistent/DOOR.SYS"), std::string::npos);
}

// Under a host that runs its doors on a pty, standard error is the
// caller's screen: a door that cannot start shows the caller one plain
// line, held in view, and the operator's log has the message. Here the
// drop file's bare name, as a recipe with ENiGMA's {dropFile} gives it.
TEST(DoorStartTest, AStartErrorIsOnePlainLineForTheCallerAndTheMessageGoesToTheLog) {
  PrivateSyslog syslog;
  ProgramOptions options;
  options.arguments = {"--door", "door32.sys", "--node", "3"};
  options.environment["NETMERIDIAN_LOG"] = "on";
  ProgramSession session(options);
  ASSERT_TRUE(session.WaitUntil("the line", [](const VtermScreen& screen) {
    return AnyRowContains(screen, kDoorCannotStart);
  }));
  ASSERT_FALSE(session.WaitForExit(milliseconds(1000)).has_value()) << "no hold";
  session.Send(" ");
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(2), milliseconds(600)));
  EXPECT_EQ(session.Output(), std::string(kDoorCannotStart) + "\r\n");
  EXPECT_TRUE(SettingsRestored(session));
  if (!syslog.Unavailable().empty()) return;  // the log is not read here
  const std::vector<SyslogMessage> messages = MessagesOf(syslog.Take(), session.Pid());
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].text.find("cannot read the drop file door32.sys"), std::string::npos)
      << messages[0].raw;
  EXPECT_NE(messages[1].text.find("exit status 2"), std::string::npos) << messages[1].raw;
}

// The node from a DORINFO file's name past node 9, as hosts write them:
// DORINFO0.DEF for node 10, a letter in either case for nodes 11 to 36.
// The node reaches the operator's log.
TEST(DoorHostTest, DorinfoNamesPastNodeNine) {
  const std::pair<const char*, int> names[] = {
      {"DORINFO0.DEF", 10}, {"DORINFOa.DEF", 11}, {"dorinfob.def", 12}, {"DORINFOZ.DEF", 36}};
  for (const auto& [name, node] : names) {
    SCOPED_TRACE(name);
    PrivateSyslog syslog;
    const NodeFolder folder(name, DropFileContent(Kind::kDorinfoDef, true, 10));
    ProgramOptions options;
    options.arguments = {"--door", folder.dropFile};
    options.environment["NETMERIDIAN_CHARSET"] = "UTF-8";
    options.environment["NETMERIDIAN_LOG"] = "on";
    ProgramSession session(options);
    ASSERT_TRUE(session.PassStartScreen());
    session.Send(keys::kCtrlC);
    ASSERT_TRUE(session.WaitUntil("*Break*", [](const VtermScreen& screen) {
      return AnyRowContains(screen, "*Break*");
    }));
    session.Send(" ");  // ends the last line's hold
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(130)));
    if (!syslog.Unavailable().empty()) continue;  // the log is not read here
    const std::vector<SyslogMessage> messages = MessagesOf(syslog.Take(), session.Pid());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].text.find("; node: " + std::to_string(node) + ";"), std::string::npos)
        << messages[0].raw;
  }
}

// The wrapper of the sysops' guide, as written, started the way ENiGMA's
// abracadabra starts a door: in the wrapper's own folder, on a pty, with
// the drop file's full path ({dropFilePath}) and the node. Only the
// install's paths point at the build.
TEST(DoorHostTest, TheGuidesWrapperAsAHostRunsIt) {
  test_support::TempFolder installed;
  test_support::TempFolder spool;
  test_support::TempFolder bin;
  std::filesystem::copy_file(std::filesystem::path(NETMERIDIAN_SOURCE_DIR) / "fonelist.txt",
                             installed.Path() / "fonelist.txt");
  std::filesystem::create_symlink(NETMERIDIAN_BINARY, bin.Path() / "netmeridian");
  const std::string wrapper = (bin.Path() / "netmeridian-door").string();
  WriteExecutable(wrapper, WithPaths(GuideRecipe("sysops.md", "#!/bin/sh\n# The Netmeridian door"),
                                     {{"/usr/share/netmeridian", installed.Path().string()},
                                      {"/var/spool/netmeridian", spool.Path().string()},
                                      {"PATH=/usr/local/bin:", "PATH=" + bin.Path().string() + ":"}}));

  const NodeFolder node("DORINFO0.DEF", DropFileContent(Kind::kDorinfoDef, true, 10));
  PtyOptions options;
  options.arguments = {wrapper, node.dropFile, "10"};
  options.environment = {{"TERM", "xterm-256color"},
                         {"LC_ALL", "C.UTF-8"},
                         {"NETMERIDIAN_CHARSET", "UTF-8"},
                         {"NETMERIDIAN_LOG", "off"}};
  options.workingDirectory = bin.Path().string();
  PtySession session(options);
  // The phone list of the installed folder, which the wrapper went to.
  ASSERT_TRUE(LookUpAndLeave(session));
  session.Send(" ");
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
  EXPECT_TRUE(SettingsRestored(session));
  EXPECT_TRUE(std::filesystem::is_empty(spool.Path())) << "nothing was printed";
}

// A telnet DOOR32.SYS whose handle is no socket of the program (standard
// output, or a descriptor the BBS kept): the caller is on standard input
// and output, here the pty.
TEST(DoorStartTest, ATelnetHandleThatIsNoSocketMeansStandardInputAndOutput) {
  for (const char* handle : {"1", "999", "-1"}) {
    SCOPED_TRACE(handle);
    const NodeFolder node("DOOR32.SYS", Lines({"2", handle, "38400", "Mystic", "1", "Jane Caller",
                                               "jcaller", "20", "10", "1", "3"}));
    ProgramOptions options;
    options.arguments = {"--door", node.dropFile};
    options.environment["NETMERIDIAN_CHARSET"] = "UTF-8";
    ProgramSession session(options);
    ASSERT_TRUE(session.PassStartScreen());
    session.Send(keys::kCtrlC);
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(130)));
    EXPECT_TRUE(SettingsRestored(session));
  }
}

// No key for NETMERIDIAN_IDLE seconds: one beep, then the goodbye.
TEST(DoorIdleTest, ThreeSecondsWithoutAKeyEndTheDoor) {
  const NodeFolder node("DOOR32.SYS", DropFileContent(Kind::kDoor32Sys, true, 10));
  ProgramOptions options;
  options.arguments = {"--door", node.dropFile};
  options.environment["NETMERIDIAN_IDLE"] = "3";
  options.environment["NETMERIDIAN_CHARSET"] = "UTF-8";
  ProgramSession session(options);
  ASSERT_TRUE(session.PassStartScreen());  // a key: the three seconds start again
  ASSERT_TRUE(session.WaitUntil("the beep", [](const VtermScreen& screen) {
    return screen.Bells() == 1;
  }));
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0), seconds(7)));
  EXPECT_EQ(session.Screen().Bells(), 1);
  EXPECT_GT(RowOfItsOwn(session.Screen(), "No key for 3 seconds: goodbye."), 0)
      << session.Screen().Dump();
  EXPECT_TRUE(SettingsRestored(session));
}

// The host clears the caller's screen as soon as the door ends: the last
// line stays about two seconds first, and a key ends the wait at once.
// Each ending as a door meets it: the time is up (CHAIN.TXT's seconds), no
// key came, a Break, and the thank-you line of choice 7.
TEST(DoorLastLineTest, TheLastLineStaysUntilAKeyOrAboutTwoSeconds) {
  struct Case {
    const char* name;
    const char* idle;        // NETMERIDIAN_IDLE
    std::string_view keys;   // after the start screen; empty: none
    std::string_view line;   // on a row of its own, or on the screen at least
    int status;
  };
  const Case cases[] = {
      {"the time is up", "0", "", kTimeUp, 0},
      {"no key came", "1", "", "No key for 1 second: goodbye.", 0},
      {"a Break", "0", keys::kCtrlC, "*Break*", 130},
      {"choice 7", "0", "7\r", "Thank You For Investigating Netmeridian", 0},
  };
  for (const Case& test : cases) {
    for (const bool keyEndsIt : {false, true}) {
      SCOPED_TRACE(std::string(test.name) + (keyEndsIt ? ", then a key" : ", left alone"));
      std::string chain = DropFileContent(Kind::kChainTxt, true);
      // Three seconds for the time up; long enough for the others.
      chain.replace(chain.find("60.00"), 5, test.line == kTimeUp ? "3" : "600");
      const NodeFolder node("CHAIN.TXT", chain);
      ProgramOptions options;
      options.arguments = {"--door", node.dropFile};
      options.environment["NETMERIDIAN_IDLE"] = test.idle;
      options.environment["NETMERIDIAN_CHARSET"] = "UTF-8";
      ProgramSession session(options);
      if (!test.keys.empty()) {
        ASSERT_TRUE(session.PassStartScreen());
        ASSERT_TRUE(session.WaitUntil("the menu", ShowsMenuAwaitingChoice));
        session.Send(test.keys);
      }
      ASSERT_TRUE(session.WaitUntil("the last line", [&](const VtermScreen& screen) {
        return AnyRowContains(screen, test.line);
      }, seconds(10)));
      const Clock::time_point shown = Clock::now();
      // Still in view half a second later, the program not yet ended ...
      ASSERT_FALSE(session.WaitForExit(milliseconds(500)).has_value()) << "no hold";
      EXPECT_TRUE(AnyRowContains(session.Screen(), test.line)) << session.Screen().Dump();
      if (keyEndsIt) {
        // ... until a key ends the hold, before its two seconds would have.
        session.Send(" ");
        ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(test.status)));
        EXPECT_LT(Clock::now() - shown, milliseconds(2000)) << "the key did not end the hold";
      } else {
        // ... or the hold ends by itself about two seconds after the line.
        ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(test.status)));
        EXPECT_GE(Clock::now() - shown, milliseconds(1500));
      }
      EXPECT_TRUE(SettingsRestored(session));
    }
  }
}

// A caller without ANSI has the one line in view for as long.
TEST(DoorLastLineTest, TheLineForACallerWithoutAnsiStaysAsWell) {
  const NodeFolder node("DOOR32.SYS", DropFileContent(Kind::kDoor32Sys, false));
  ProgramOptions options;
  options.arguments = {"--door", node.dropFile};
  ProgramSession session(options);
  ASSERT_TRUE(session.WaitUntil("the line", [](const VtermScreen& screen) {
    return AnyRowContains(screen, kAnsiNeeded);
  }));
  ASSERT_FALSE(session.WaitForExit(milliseconds(1000)).has_value()) << "no hold";
  session.Send(" ");
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0), milliseconds(600)));
}

// Outside a door there is no idle limit unless one is set.
TEST(DoorIdleTest, AnIdleLimitSetForAnOrdinaryRun) {
  ProgramOptions options;
  options.environment["NETMERIDIAN_IDLE"] = "2";
  ProgramSession session(options);
  ASSERT_TRUE(session.PassStartScreen());
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0), seconds(4)));
  EXPECT_EQ(session.Screen().Bells(), 1);
  EXPECT_GT(RowOfItsOwn(session.Screen(), "No key for 2 seconds: goodbye."), 0)
      << session.Screen().Dump();
}

// Standard input and output are pipes: nothing to set on them, the keys
// arrive raw, and the end of the input is the caller hanging up.
TEST(DoorPipesTest, KeysOverAPipeAndItsEndIsAHangUp) {
  const NodeFolder node("DORINFO3.DEF", DropFileContent(Kind::kDorinfoDef, true, 10));
  CallerSession session(CallerSession::Link::kPipes);
  session.Start({.arguments = {"--door", node.dropFile},
                 .environment = {{"TERM", std::nullopt}, {"LC_ALL", "C.UTF-8"}},
                 .workingDirectory = node.folder.Path().string(),
                 .cp437 = true});
  ASSERT_TRUE(session.WaitUntil("the start screen", ShowsBanner));
  session.Send(" ");
  ASSERT_TRUE(session.WaitUntil("the menu", ShowsMenuAwaitingChoice));
  session.Send("4\r");
  ASSERT_TRUE(session.WaitUntil("the customer service screen", [](const VtermScreen& screen) {
    return AnyRowContains(screen, kPressAKey);
  }));
  session.HangUp();
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(129)));
  EXPECT_EQ(session.Errors(), "");
}

// The DOOR32.SYS telnet way: the program inherits the connection to the
// caller's terminal as a socket and speaks telnet on it.
TEST(DoorTelnetTest, TheCallerOnAnInheritedSocket) {
  CallerSession session(CallerSession::Link::kTelnetSocket);
  const NodeFolder node("DOOR32.SYS",
                        Lines({"2", std::to_string(session.SocketHandle()), "38400", "Mystic",
                               "1", "Jane Caller", "jcaller", "20", "10", "1", "3"}));
  // A listing line with the code page's byte 255 (a no-break space), which
  // the program must double on the wire.
  std::ofstream(node.folder.Path() / "fonelist.txt", std::ios::binary)
      << "505  Albuquerque\xff" "NM outdial\r\n";
  session.Start({.arguments = {"--door", node.dropFile},
                 .environment = {{"TERM", std::nullopt}, {"LC_ALL", "C.UTF-8"}},
                 .workingDirectory = node.folder.Path().string(),
                 .cp437 = true});

  // The client's window is 80x23 at first: NAWS makes the program show the
  // notice for that size; 80x25 brings the start screen.
  const std::string iac = "\xff";
  session.Send(iac + "\xfb\x1f" + iac + "\xfa\x1f\x00\x50\x00\x17"s + iac + "\xf0");
  ASSERT_TRUE(session.WaitUntil("the size notice", [](const VtermScreen& screen) {
    return AnyRowContains(screen, "80x23") && !ShowsBanner(screen);
  }));
  session.Send(iac + "\xfa\x1f\x00\x50\x00\x19"s + iac + "\xf0");
  ASSERT_TRUE(session.WaitUntil("the start screen", ShowsBanner));

  // Commands and negotiation from the client are not keys: the start screen
  // waits on.
  session.Send(iac + "\xf1" + iac + "\xf6" + iac + "\xfd\x01" + iac + "\xfc\x03" + iac +
               "\xfa\x18\x00" "ANSI" + iac + "\xf0");
  ASSERT_TRUE(session.HoldsFor("the start screen", ShowsBanner, std::chrono::milliseconds(700)));
  session.Send(" ");
  ASSERT_TRUE(session.WaitUntil("the menu", ShowsMenuAwaitingChoice));
  // A doubled IAC is the key 255, which the menu's digit field refuses.
  session.Send(iac + iac + "5\r");
  ASSERT_TRUE(session.WaitUntil("the lookup's prompt", ShowsLookupPrompt));
  session.Send("505\r");
  ASSERT_TRUE(session.WaitUntil("the listing", [](const VtermScreen& screen) {
    return screen.HasTextAt(1, 1, "Albuquerque\u00a0NM outdial");
  }));
  EXPECT_NE(session.Wire().find("Albuquerque\xff\xffNM outdial"), std::string::npos);
  EXPECT_NE(session.Data().find("Albuquerque\xffNM outdial"), std::string::npos);
  EXPECT_TRUE(session.Commands().empty()) << "the program negotiated";

  session.HangUp();
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(129)));
  EXPECT_EQ(session.Errors(), "");
  EXPECT_TRUE(session.Commands().empty());
}

// A caller who stops reading (a pipe nobody reads, a connection whose far
// end takes nothing more) cannot keep the door from ending: SIGTERM, a
// hang-up and the idle limit end it within three seconds of their time,
// while the program waits to send the rest of a screen.
TEST(DoorStalledCallerTest, SignalsAndTheIdleLimitEndADoorWhoseCallerStoppedReading) {
  using Link = CallerSession::Link;
  const struct {
    Link link;
    int signalNumber;  // 0: none, the idle limit ends it
    ExitStatus expected;
  } cases[] = {
      {Link::kPipes, SIGTERM, ExitStatus::Exited(143)},
      {Link::kPipes, SIGHUP, ExitStatus::Exited(129)},
      {Link::kPipes, 0, ExitStatus::Exited(0)},
      {Link::kTelnetSocket, SIGTERM, ExitStatus::Exited(143)},
      {Link::kTelnetSocket, SIGHUP, ExitStatus::Exited(129)},
      {Link::kTelnetSocket, 0, ExitStatus::Exited(0)},
  };
  for (const auto& test : cases) {
    const bool socket = test.link == Link::kTelnetSocket;
    SCOPED_TRACE(std::string(socket ? "socket, " : "pipes, ") +
                 (test.signalNumber != 0 ? ::strsignal(test.signalNumber) : "idle limit"));
    CallerSession session(test.link);
    const NodeFolder node(socket ? "DOOR32.SYS" : "DORINFO3.DEF",
                          socket ? Lines({"2", std::to_string(session.SocketHandle()), "38400",
                                          "Mystic", "1", "Jane Caller", "jcaller", "20", "10",
                                          "1", "3"})
                                 : DropFileContent(Kind::kDorinfoDef, true, 10));
    if (socket) {
      // A small send buffer on the program's side: once the caller's side is
      // full too, the program waits at once, however slow the build.
      const int bytes = 4096;
      ASSERT_EQ(::setsockopt(session.SocketHandle(), SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes),
                0);
    }
    std::map<std::string, std::optional<std::string>> environment = {{"TERM", std::nullopt},
                                                                      {"LC_ALL", "C.UTF-8"}};
    const int idleSeconds = 2;
    if (test.signalNumber == 0) environment["NETMERIDIAN_IDLE"] = std::to_string(idleSeconds);
    session.Start({.arguments = {"--door", node.dropFile},
                   .environment = environment,
                   .workingDirectory = node.folder.Path().string(),
                   .cp437 = true});
    ASSERT_TRUE(session.WaitUntil("the start screen", ShowsBanner));
    if (socket) {
      // Nor may the caller's side take megabytes of screens before it is
      // full.
      session.LendEnds([](int keys, int) {
        const int bytes = 131072;
        ::setsockopt(keys, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
        return std::string();
      });
    }
    session.StopReading(true);
    // Screen after screen (a choice, back to the menu), each sent once the
    // last had its time to be drawn (keys typed ahead would be worked
    // through with one frame for them all), until what the program sends
    // fills the pipe or the connection.
    session.Send(" ");
    int screen = 0;
    ASSERT_TRUE(Eventually([&] {
      if (BlockedOnOutput(session.Pid(), session.ProgramOutput())) return true;
      session.Send(++screen % 2 == 1 ? "1\r" : " ");
      return false;
    }, seconds(30))) << "the program never waited for the output to take more; unread "
        << session.UnreadOutput();
    const Clock::time_point stalled = Clock::now();
    if (test.signalNumber != 0) {
      session.SendSignal(test.signalNumber);
      EXPECT_TRUE(session.ExitsWith(test.expected, seconds(3)));
    } else {
      // The idle count starts with the last key read, before the program
      // stalled.
      const auto idleEnd = stalled + seconds(idleSeconds) + seconds(3);
      EXPECT_TRUE(session.ExitsWith(
          test.expected, std::chrono::duration_cast<milliseconds>(idleEnd - Clock::now())));
    }
  }
}

}  // namespace
}  // namespace netmeridian::e2e
