// A printout for a caller on another machine: on the printer of the
// caller's terminal ("terminal:"), read through the harness's printer
// controller and through a real xterm; and as a file sent by ZMODEM
// ("zmodem:NAME"), received by lrzsz's rz on the caller's side of the pty.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/harness/private_syslog.h"
#include "e2e/harness/program_session.h"
#include "e2e/harness/remote_receivers.h"
#include "e2e/harness/signup_dialogue.h"
#include "support/crafted_terminfo.h"
#include "support/temp_folder.h"

namespace netmeridian::e2e::signup {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

Applicant CardApplicant() {
  Applicant applicant;
  applicant.name = "ada caller";
  applicant.streetAddress = "7 harbour rd";
  applicant.cityStateZip = "taos nm 87571";
  applicant.homePhone = "5055550100";
  applicant.workPhone = "5055550199";
  applicant.occupation = "sysop";
  applicant.socialSecurityNumber = "111223333";
  applicant.password = "bbs4ev";
  applicant.paymentMethod = "v";
  applicant.cardNumber = "4111000011112222";
  applicant.cardExpiry = "1230";
  applicant.cardholder = "ada caller";
  applicant.hours = "30";
  applicant.baudRate = "2400";
  applicant.modemBrand = "Hayes";
  return applicant;
}

std::string FileContent(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// The same signup printed to a file, as the other destinations must print
// it, and the screen it ends on.
struct FileRun {
  std::string printout;
  std::string lastScreen;
};

FileRun PrintToFile() {
  ProgramSession session;
  FileRun run;
  if (!SignUp(session, CardApplicant(), Account::kLeisureTime)) return run;
  if (!session.ExitsWith(ExitStatus::Exited(0))) return run;
  run.printout = session.PrinterOutput();
  run.lastScreen = session.Screen().Dump();
  return run;
}

// The folder holds nothing: no printer file was made beside the program.
std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

::testing::AssertionResult OwnerOnly(const fs::path& path) {
  std::error_code error;
  const fs::perms permissions = fs::status(path, error).permissions() & fs::perms::mask;
  if (error) return ::testing::AssertionFailure() << path << ": " << error.message();
  if (permissions == (fs::perms::owner_read | fs::perms::owner_write)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << path << " has mode 0" << std::oct << static_cast<unsigned>(permissions);
}

// terminal:

TEST(TerminalPrinterTest, PrintoutGoesToTheTerminalsPrinterAsOneJobAndTheScreenStaysTheSame) {
  const FileRun toFile = PrintToFile();
  ASSERT_FALSE(toFile.printout.empty());

  ProgramOptions options;
  options.environment["NETMERIDIAN_PRINTER"] = "terminal:";
  options.terminalPrinter = true;
  ProgramSession session(options);
  ASSERT_TRUE(SignUp(session, CardApplicant(), Account::kLeisureTime));
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));

  EXPECT_EQ(session.TerminalPrinter().Printed(), toFile.printout)
      << "the printer gets every byte unchanged: CR LF, form feeds, DC2";
  EXPECT_EQ(session.TerminalPrinter().Jobs(), 1) << "the printer is switched on once";
  // xterm-256color's own mc5 and mc4 are ESC [ 5 i and ESC [ 4 i.
  EXPECT_EQ(session.Output().find(toFile.printout), session.Output().find("\x1b[5i") + 4);
  // What the terminal shows is what a run printing to a file shows: the
  // printer's bytes never reached the screen.
  EXPECT_EQ(session.Screen().Dump(), toFile.lastScreen);
  EXPECT_TRUE(SettingsRestored(session));
  EXPECT_EQ(NamesIn(session.Folder()), std::vector<std::string>{"fonelist.txt"});
}

// When the printer warning has had its key, before the form, the terminal
// is asked for its printer's status (ESC [ ? 15 n). Ready: printed, no
// question. Not ready: nothing printed, status 1, before any answer is
// typed. No printer (xterm says so even where its printer command prints)
// and no answer: the caller is asked on row 25 under the warning; yes
// prints after the form (and the screen and scrollback are cleared and
// drawn again afterwards, so that a terminal that showed the printout is
// put right), no ends there with status 1. A terminal with no printer port
// at all, which shows whatever ESC [ 5 i would have printed, is the silent
// one whose caller says yes.
TEST(TerminalPrinterTest, PrinterStatusAnswerDecidesThePrintoutBeforeTheForm) {
  const FileRun toFile = PrintToFile();
  ASSERT_FALSE(toFile.printout.empty());
  constexpr std::string_view kQuestion = "Is a printer attached to your terminal? Y/N";
  struct Case {
    const char* name;
    bool printerPort;  // the harness's printer controller, which answers as told
    PrinterStatusAnswer answer;
    const char* callerSays;  // empty: not asked
    int status;
    bool printed;
    const char* message;
  };
  const Case cases[] = {
      {"ready", true, PrinterStatusAnswer::kReady, "", 0, true, ""},
      {"no printer, caller says yes", true, PrinterStatusAnswer::kNoPrinter, "Y", 0, true, ""},
      {"no printer, caller says no", true, PrinterStatusAnswer::kNoPrinter, "n", 1, false,
       "the terminal answers that it has no printer, and the caller says none is attached"},
      {"not ready", true, PrinterStatusAnswer::kNotReady, "", 1, false,
       "the terminal answers that its printer is not ready (code 11)"},
      {"no answer, caller says yes", true, PrinterStatusAnswer::kSilent, "Y", 0, true, ""},
      {"no answer, caller says no", true, PrinterStatusAnswer::kSilent, "n", 1, false,
       "no printer is attached to the caller's terminal"},
      {"no printer port, caller says yes", false, PrinterStatusAnswer::kSilent, "y", 0, false,
       ""},
      {"no printer port, caller says no", false, PrinterStatusAnswer::kSilent, "N", 1, false,
       "no printer is attached to the caller's terminal"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ProgramOptions options;
    options.environment["NETMERIDIAN_PRINTER"] = "terminal:";
    options.terminalPrinter = test.printerPort;
    options.printerStatus = test.answer;
    ProgramSession session(options);
    ASSERT_TRUE(ReachPrinterWarning(session, Account::kLeisureTime));
    ASSERT_EQ(session.Output().find("\x1b[?15n"), std::string::npos)
        << "the status is asked once the warning has had its key";
    session.Send("x");
    const std::string_view callerSays = test.callerSays;
    if (!callerSays.empty()) {
      ASSERT_TRUE(session.WaitForText(25, 2, kQuestion));
      // The warning stays above the question.
      EXPECT_TRUE(session.Screen().HasTextAt(2, 1, kPrinterWarning)) << session.Screen().Dump();
      // The field's one cell follows its "Y/N".
      ASSERT_TRUE(AnswerAt(session, 25, 2 + static_cast<int>(kQuestion.size()), callerSays));
    }
    const bool sent = test.status == 0;
    if (sent) {
      ASSERT_TRUE(session.WaitForText(2, 3, kFormTitle));
      ASSERT_TRUE(FillApplicantForm(session, CardApplicant(), Account::kLeisureTime));
      AnswerReadyPrompt(session, Account::kLeisureTime);
    }
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(test.status)));
    const std::string& output = session.Output();
    EXPECT_NE(output.find("\x1b[?15n"), std::string::npos) << "the status is asked";
    if (callerSays.empty()) {
      EXPECT_EQ(output.find("Is a printer attached"), std::string::npos);
    }
    if (test.printerPort) {
      EXPECT_EQ(session.TerminalPrinter().StatusQuestions(), 1);
      EXPECT_EQ(session.TerminalPrinter().Printed(), test.printed ? toFile.printout : "");
    }
    EXPECT_EQ(output.find("\x1b[5i") != std::string::npos, sent) << "the printer switched on";
    if (!sent) {
      EXPECT_EQ(output.find(std::string(kFormTitle)), std::string::npos) << "no form shown";
      EXPECT_NE(output.find("Device unavailable (printer terminal:: " + std::string(test.message) +
                            ")"),
                std::string::npos)
          << output.substr(output.size() - std::min<std::size_t>(output.size(), 300));
      continue;
    }
    // A printout the terminal did not confirm: the screen and scrollback
    // cleared after it; in every case the last screen is the file run's.
    const std::size_t printerOff = output.rfind("\x1b[4i");
    ASSERT_NE(printerOff, std::string::npos);
    const bool cleared = output.find("\x1b[3J", printerOff) != std::string::npos;
    EXPECT_EQ(cleared, !callerSays.empty());
    EXPECT_EQ(session.Screen().Dump(), toFile.lastScreen);
    EXPECT_TRUE(SettingsRestored(session));
  }
}

// The decision comes from the terminal's terminfo entry, not from its name:
// entries compiled here with names that say nothing.
TEST(TerminalPrinterTest, WhetherTheTerminalHasAPrinterIsAskedOfTerminfo) {
  test_support::TempFolder folder;
  const std::string database = test_support::CompileTerminfo(
      folder.Path(),
      // xterm's extensions without its printer: ESC [ 5 i stands in.
      "nmtest-extended|an xterm-like entry without mc5 and mc4,\n"
      "\tmc0@, mc4@, mc5@, use=xterm-256color,\n"
      // A VT100 without printer: nothing can reach a printer.
      "nmtest-plain|a vt100-like entry without mc5 and mc4,\n"
      "\tmc0@, mc4@, mc5@, use=vt100,\n"
      // Padding in the entry's own controls is not sent.
      "nmtest-own|own printer controls with padding,\n"
      "\tmc5=\\E[?5i$<2>, mc4=\\E[?4i, use=vt100,\n");
  ASSERT_FALSE(database.empty()) << "tic could not compile the test entries";

  struct Case {
    const char* term;
    bool printerFound;
    const char* printerOn;
    const char* printerOff;
  };
  const Case cases[] = {
      {"nmtest-extended", true, "\x1b[5i", "\x1b[4i"},
      {"nmtest-own", true, "\x1b[?5i", "\x1b[?4i"},
      {"nmtest-plain", false, "", ""},
      {"linux", false, "", ""},
  };
  const std::string sheetEnd = "Thank you for selecting Netmeridian!\r\n\f\r\n";
  for (const Case& test : cases) {
    SCOPED_TRACE(test.term);
    ProgramOptions options;
    options.environment["NETMERIDIAN_PRINTER"] = "terminal:";
    options.environment["TERMINFO"] = database;
    options.environment["TERM"] = test.term;
    // A terminal that answers that its printer is ready.
    options.terminalPrinter = test.printerFound;
    ProgramSession session(options);
    if (!test.printerFound) {
      ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(1)));
      EXPECT_NE(session.Output().find("Device unavailable (printer terminal: (TERM=" +
                                      std::string(test.term) + ")"),
                std::string::npos)
          << session.Output();
      EXPECT_EQ(session.Output().find('\x1b'), std::string::npos)
          << "refused before the terminal was touched";
      EXPECT_TRUE(SettingsRestored(session));
      continue;
    }
    ASSERT_TRUE(SignUp(session, CardApplicant(), Account::kLeisureTime));
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
    const std::string& output = session.Output();
    const std::size_t on = output.find(test.printerOn);
    ASSERT_NE(on, std::string::npos);
    const std::size_t end = output.find(sheetEnd, on);
    ASSERT_NE(end, std::string::npos);
    const std::string printerOff = test.printerOff;
    EXPECT_EQ(output.substr(end + sheetEnd.size(), printerOff.size()), printerOff);
    EXPECT_EQ(output.find("$<"), std::string::npos);
  }
}

// xterm's printerCommand: the terminal's printer as a real terminal has
// it. What the program wrote to its terminal in a run is played to xterm
// (on a raw tty, so that no byte is changed on the way), and the file
// that xterm's printer command writes is compared with the file printout.
TEST(TerminalPrinterTest, RealXtermPrintsTheSameBytesAsTheFileDestination) {
  if (!ProgramInPath("xterm") || !ProgramInPath("Xvfb")) {
    GTEST_SKIP() << "xterm or Xvfb is not installed (scripts/ensure_packages.sh installs "
                    "them): terminal: printing through a real xterm is not tested here";
  }
  const FileRun toFile = PrintToFile();
  ASSERT_FALSE(toFile.printout.empty());

  ProgramOptions options;
  options.environment["NETMERIDIAN_PRINTER"] = "terminal:";
  options.terminalPrinter = true;
  ProgramSession session(options);
  ASSERT_TRUE(SignUp(session, CardApplicant(), Account::kLeisureTime));
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));

  test_support::TempFolder folder;
  std::string skipReason;
  const std::optional<std::string> printed =
      PrintThroughXterm(folder.Path(), session.Output(), toFile.printout.size(), skipReason);
  if (!printed) GTEST_SKIP() << skipReason;
  EXPECT_EQ(*printed, toFile.printout);
}

// zmodem:NAME

// The program printing to the caller by ZMODEM as `name`, a printout it
// cannot deliver kept in `temporary`.
ProgramOptions ZmodemOptions(const fs::path& temporary, const std::string& name = "application.txt") {
  ProgramOptions options;
  options.environment["NETMERIDIAN_PRINTER"] = "zmodem:" + name;
  options.environment["TMPDIR"] = temporary.string();
  return options;
}

// The same as a door on node 3 (an ENiGMA DOOR32.SYS in `nodeFolder`, or
// another drop file), printing as application.txt.
ProgramOptions ZmodemDoor(const fs::path& nodeFolder, const fs::path& temporary,
                          const std::string& dropFile = "DOOR32.SYS",
                          const std::string& content =
                              "0\r\n0\r\n38400\r\nENiGMA 1/2\r\n1\r\nAda Caller\r\nada\r\n20\r\n30\r\n"
                              "1\r\n3\r\n") {
  const fs::path path = nodeFolder / dropFile;
  std::ofstream(path, std::ios::binary) << content;
  ProgramOptions options = ZmodemOptions(temporary);
  options.arguments = {"--door", path.string()};
  if (dropFile == "CHAIN.TXT") options.arguments.insert(options.arguments.end(), {"--node", "3"});
  options.environment["NETMERIDIAN_CHARSET"] = "UTF-8";
  return options;
}

// However the caller's rz is started (on the offer as an automatic download
// does, by hand before or after it), and whether a BBS host writes every
// LF of the door's output as CR LF on the way (as ENiGMA's does): the file
// arrives byte for byte, the program ends with 0, and nothing is left on
// this machine.
TEST(ZmodemPrinterTest, CallerReceivesThePrintoutHoweverRzIsStarted) {
  ASSERT_TRUE(ProgramInPath("rz")) << "lrzsz is installed by scripts/ensure_packages.sh";
  const FileRun toFile = PrintToFile();
  ASSERT_FALSE(toFile.printout.empty());
  using Start = RzLine::Start;
  struct Case {
    const char* name;
    Start start;
    bool door;  // under a host that adds CR before LF
  };
  const Case cases[] = {
      {"on the offer", Start::kOnTheOffer, false},
      {"before the offer", Start::kBeforeTheOffer, false},
      {"after the offer", Start::kAfterTheOffer, false},
      {"a door, on the offer", Start::kOnTheOffer, true},
      {"a door, before the offer", Start::kBeforeTheOffer, true},
      {"a door, after the offer", Start::kAfterTheOffer, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    test_support::TempFolder temporary;
    test_support::TempFolder downloads;
    test_support::TempFolder nodeFolder;
    const std::string name = test.door ? "application.txt" : "my application.txt";
    const ProgramOptions options = test.door ? ZmodemDoor(nodeFolder.Path(), temporary.Path())
                                             : ZmodemOptions(temporary.Path(), name);
    ProgramSession session(options);
    const RzLine line{.start = test.start, .hostAddsCrBeforeLf = test.door};
    if (test.start == Start::kBeforeTheOffer) {
      // rz started at the ready prompt: its first answer, typed into the
      // prompt, ends it with its CR, and the printout goes.
      ASSERT_TRUE(ReachApplicantForm(session, Account::kLeisureTime));
      ASSERT_TRUE(FillApplicantForm(session, CardApplicant(), Account::kLeisureTime));
      ASSERT_TRUE(ReceiveWithRz(session, downloads.Path(), line));
    } else {
      ASSERT_TRUE(SignUp(session, CardApplicant(), Account::kLeisureTime));
      ASSERT_TRUE(AwaitZmodemOffer(session));
      ASSERT_TRUE(ReceiveWithRz(session, downloads.Path(), line));
    }
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
    EXPECT_EQ(NamesIn(downloads.Path()), std::vector<std::string>{name});
    EXPECT_EQ(FileContent(downloads.Path() / name), toFile.printout);
    EXPECT_TRUE(OwnerOnly(downloads.Path() / name)) << "sent as its owner's alone";
    EXPECT_TRUE(NamesIn(temporary.Path()).empty()) << "nothing is left once the caller has it";
    // One offer: the answers of a receiver fed the offer (its start's and
    // the offer's) are not taken for two. (Before the offer, the offer
    // went to rz, not to the screen.)
    if (test.start != Start::kBeforeTheOffer) {
      EXPECT_EQ(ZmodemOffers(session), 1u);
    }
    if (!test.door) {
      EXPECT_EQ(NamesIn(session.Folder()), std::vector<std::string>{"fonelist.txt"});
      // The screen is drawn again after the transfer.
      EXPECT_EQ(session.Screen().Dump(), toFile.lastScreen);
    }
    EXPECT_TRUE(SettingsRestored(session));
  }
}

// A door on a telnet socket (DOOR32.SYS): the transfer passes the door's
// telnet coding, so every 0xFF of the stream arrives doubled and rz gets
// the file byte for byte. The occupation is chosen so that a CRC of the
// data holds a byte 255, which the socket must carry as IAC IAC.
TEST(ZmodemPrinterTest, ADoorsCallerOnATelnetSocketReceivesThePrintout) {
  ASSERT_TRUE(ProgramInPath("rz")) << "lrzsz is installed by scripts/ensure_packages.sh";
  Applicant applicant = CardApplicant();
  applicant.occupation = "porter";
  // The same answers printed to a file by the same door, then sent by
  // ZMODEM.
  std::string printed;
  for (const bool zmodem : {false, true}) {
    SCOPED_TRACE(zmodem ? "zmodem:" : "a printer file");
    CallerSession session(CallerSession::Link::kTelnetSocket);
    test_support::TempFolder node;
    test_support::TempFolder temporary;
    test_support::TempFolder downloads;
    const fs::path dropFile = node.Path() / "DOOR32.SYS";
    std::ofstream(dropFile, std::ios::binary)
        << "2\r\n" << session.SocketHandle()
        << "\r\n38400\r\nMystic\r\n1\r\nAda Caller\r\nada\r\n20\r\n30\r\n1\r\n3\r\n";
    const fs::path printerFile = node.Path() / "printer.txt";
    session.Start({.arguments = {"--door", dropFile.string()},
                   .environment = {{"TERM", std::nullopt},
                                   {"LC_ALL", "C.UTF-8"},
                                   {"TMPDIR", temporary.Path().string()},
                                   {"NETMERIDIAN_PRINTER",
                                    zmodem ? "zmodem:application.txt" : printerFile.string()}},
                   .workingDirectory = node.Path().string(),
                   .cp437 = true});
    ASSERT_TRUE(SignUp(DialogueOf(session), applicant, Account::kLeisureTime));
    if (!zmodem) {
      ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
      printed = FileContent(printerFile);
      continue;
    }
    ASSERT_TRUE(session.WaitUntil("a ZMODEM offer", [&](const VtermScreen&) {
      return ZmodemOffers(session) == 1;
    }));
    std::string wire;
    RzLine line;
    line.wire = &wire;
    ASSERT_TRUE(ReceiveWithRz(session, downloads.Path(), line));
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
    EXPECT_NE(wire.find("\xff\xff"), std::string::npos)
        << "no byte 255 in the stream: choose another occupation";
    EXPECT_EQ(FileContent(downloads.Path() / "application.txt"), printed);
    EXPECT_TRUE(NamesIn(temporary.Path()).empty());
  }
}

// The wait for the caller's program: the screen names the file as the
// caller gets it and says that Ctrl+C cancels, which it does: the ZMODEM
// cancel goes out, and the program ends as a Break does.
TEST(ZmodemPrinterTest, TheWaitNamesTheFileAndCtrlCCancelsIt) {
  const FileRun toFile = PrintToFile();
  ASSERT_FALSE(toFile.printout.empty());
  const std::string name = "application.txt";
  // The operator's log, where the path of the printout kept goes, is read
  // where the test may have a log of its own (as root).
  PrivateSyslog syslog;
  test_support::TempFolder temporary;
  ProgramOptions options = ZmodemOptions(temporary.Path(), name);
  options.environment["NETMERIDIAN_LOG"] = "on";
  ProgramSession session(options);
  ASSERT_TRUE(SignUp(session, CardApplicant(), Account::kLeisureTime));
  ASSERT_TRUE(AwaitZmodemOffer(session));
  ASSERT_TRUE(session.WaitUntil("the notice", [&](const VtermScreen& screen) {
    for (int row = 1; row <= screen.Rows(); ++row) {
      if (screen.RowText(row).find("R offers the file again.  Ctrl+C cancels.") == 0) return true;
    }
    return false;
  }));
  const std::string& output = session.Output();
  EXPECT_NE(output.find("Your printout comes to you as the file " + name + " by ZMODEM."),
            std::string::npos);
  EXPECT_TRUE(NamesIn(temporary.Path()).empty()) << "no file holds the printout while it waits";
  const std::size_t before = output.size();
  session.Send("\x03");
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(130)));
  EXPECT_NE(session.Output().find("\x18\x18\x18\x18\x18\x18\x18\x18\b\b\b\b\b\b\b\b", before),
            std::string::npos);
  EXPECT_NE(session.Output().find("the caller cancelled the transfer with Ctrl+C", before),
            std::string::npos);
  EXPECT_EQ(session.Output().find(temporary.Path().string()), std::string::npos);
  EXPECT_TRUE(SettingsRestored(session));
  const std::vector<fs::path> kept = test_support::FilesOfSubfolders(temporary.Path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(FileContent(kept[0]), toFile.printout);
  EXPECT_TRUE(OwnerOnly(kept[0]));
  if (syslog.Unavailable().empty()) {
    // The error line, then the summary with the status.
    const std::vector<SyslogMessage> messages = MessagesOf(syslog.Take(), session.Pid());
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[1].text.find("exit status 130"), std::string::npos) << messages[1].raw;
    EXPECT_NE(messages[0].text.find("cancelled the transfer with Ctrl+C); the printout is kept in " +
                                    kept[0].string()),
              std::string::npos)
        << messages[0].raw;
  }
}

// A crash or a kill at the wait leaves nothing of the printout on disk: it
// is in the program's memory only.
TEST(ZmodemPrinterTest, ACrashOrKillAtTheWaitLeavesNothingOnDisk) {
  for (const int signalNumber : {SIGSEGV, SIGKILL}) {
    SCOPED_TRACE(strsignal(signalNumber));
    test_support::TempFolder temporary;
    ProgramOptions options = ZmodemOptions(temporary.Path());
    ProgramSession session(options);
    ASSERT_TRUE(SignUp(session, CardApplicant(), Account::kLeisureTime));
    ASSERT_TRUE(AwaitZmodemOffer(session));
    session.SendSignal(signalNumber);
    // (Under the sanitizers a SIGSEGV ends the program by their handler's
    // exit status instead.)
    ASSERT_TRUE(session.WaitForExit().has_value());
    EXPECT_TRUE(NamesIn(temporary.Path()).empty());
    EXPECT_EQ(NamesIn(session.Folder()), std::vector<std::string>{"fonelist.txt"});
  }
}

// R offers the file again, as often as the caller likes: each time the
// notice and a new offer; a receiver started after the third gets it.
TEST(ZmodemPrinterTest, ROffersTheFileAgain) {
  const FileRun toFile = PrintToFile();
  ASSERT_FALSE(toFile.printout.empty());
  test_support::TempFolder temporary;
  test_support::TempFolder downloads;
  ProgramOptions options = ZmodemOptions(temporary.Path());
  ProgramSession session(options);
  ASSERT_TRUE(SignUp(session, CardApplicant(), Account::kLeisureTime));
  ASSERT_TRUE(AwaitZmodemOffer(session));
  for (std::size_t offers = 2; offers <= 4; ++offers) {
    session.Send(offers % 2 == 0 ? "R" : "r");
    ASSERT_TRUE(session.WaitUntil("offer " + std::to_string(offers), [&](const VtermScreen&) {
      return ZmodemOffers(session) == offers;
    }));
  }
  ASSERT_TRUE(ReceiveWithRz(session, downloads.Path(), {.start = RzLine::Start::kAfterTheOffer}));
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
  EXPECT_EQ(FileContent(downloads.Path() / "application.txt"), toFile.printout);
  EXPECT_TRUE(NamesIn(temporary.Path()).empty());
}

// In a door on the host's pty the message of the end is the caller's last
// line: it stays in view until a key, as the door's last screen would.
TEST(ZmodemPrinterTest, InADoorTheMessageOfTheEndIsHeldAsTheLastLine) {
  test_support::TempFolder temporary;
  test_support::TempFolder nodeFolder;
  ProgramSession session(ZmodemDoor(nodeFolder.Path(), temporary.Path()));
  ASSERT_TRUE(SignUp(session, CardApplicant(), Account::kLeisureTime));
  ASSERT_TRUE(AwaitZmodemOffer(session));
  session.Send("\x03");
  constexpr std::string_view kMessage = "the caller cancelled the transfer with Ctrl+C";
  ASSERT_TRUE(session.WaitUntil("the message", [&](const VtermScreen&) {
    return session.Output().find(kMessage) != std::string::npos;
  }));
  ASSERT_FALSE(session.WaitForExit(milliseconds(1000)).has_value()) << "no hold";
  session.Send(" ");
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(130), milliseconds(600)));
  EXPECT_TRUE(SettingsRestored(session));
}

// Every way a transfer ends without the caller having the file: the status
// and message documented, no path of this machine on the caller's screen,
// and the printout kept, whole, in a private file.
TEST(ZmodemPrinterTest, TransferThatFailsKeepsThePrintoutInAPrivateFile) {
  ASSERT_TRUE(ProgramInPath("rz")) << "lrzsz is installed by scripts/ensure_packages.sh";
  const FileRun toFile = PrintToFile();
  ASSERT_FALSE(toFile.printout.empty());
  const std::string name = "application.txt";

  enum class Caller { kCancels, kHasTheFile, kHangsUpMidway };
  struct Case {
    const char* name;
    Caller caller;
    ExitStatus status;
    const char* messagePart;
  };
  const Case cases[] = {
      {"the caller's program cancels", Caller::kCancels, ExitStatus::Exited(1),
       "the caller's program cancelled the transfer"},
      {"the caller has a file of that name (ZSKIP)", Caller::kHasTheFile, ExitStatus::Exited(1),
       "the caller's program refused the file"},
      {"the caller hangs up in the middle", Caller::kHangsUpMidway, ExitStatus::Exited(129),
       "the caller hung up during the transfer"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    test_support::TempFolder temporary;
    test_support::TempFolder downloads;
    ProgramOptions options = ZmodemOptions(temporary.Path(), name);
    ProgramSession session(options);
    ASSERT_TRUE(SignUp(session, CardApplicant(), Account::kLeisureTime));
    ASSERT_TRUE(AwaitZmodemOffer(session));
    switch (test.caller) {
      case Caller::kCancels:
        session.Send(kZmodemCancel);
        break;
      case Caller::kHasTheFile:
        std::ofstream(downloads.Path() / name) << "an older download\n";
        ASSERT_TRUE(ReceiveWithRz(session, downloads.Path()));
        EXPECT_EQ(FileContent(downloads.Path() / name), "an older download\n");
        break;
      case Caller::kHangsUpMidway:
        // The line goes dead with a part of the data through; the host
        // hangs up.
        ASSERT_TRUE(ReceiveWithRz(session, downloads.Path(), {.cutAfter = 2000}));
        session.SendSignal(SIGHUP);
        break;
    }
    ASSERT_TRUE(session.ExitsWith(test.status, milliseconds(20000)));

    // The message names no path of this machine: that is for the
    // operator's log.
    const std::string& output = session.Output();
    const std::size_t message = output.find("netmeridian: Device fault (printer zmodem:" + name + ": ");
    ASSERT_NE(message, std::string::npos) << output.substr(output.size() > 400 ? output.size() - 400 : 0);
    EXPECT_NE(output.find(test.messagePart, message), std::string::npos) << output.substr(message);
    EXPECT_EQ(output.find(temporary.Path().string()), std::string::npos);
    const std::vector<fs::path> kept = test_support::FilesOfSubfolders(temporary.Path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].filename(), name);
    EXPECT_EQ(FileContent(kept[0]), toFile.printout);
    EXPECT_TRUE(OwnerOnly(kept[0]));
  }
}

// A door caller's time runs out while the file waits: the program ends as
// it does at any wait when the time is up, with the printout kept. CHAIN.TXT
// counts the time left in seconds.
TEST(ZmodemPrinterTest, TheCallersMinuteRunsOutDuringTheWait) {
  test_support::TempFolder temporary;
  test_support::TempFolder nodeFolder;
  // Time for the signup, then for a few offers again.
  constexpr int kSecondsLeft = 20;
  std::string chain;
  for (const std::string& line : std::vector<std::string>{"14", "ADA", "Ada Caller", "", "33", "F", "      0.00", "01/01/91", "80", "25", "20", "0",
        "0", "1", "1", "    " + std::to_string(kSecondsLeft) + ".00", "/bbs/gfiles/",
        "/bbs/data/", "chain.log", "KB", "0", "Lighthouse BBS", "The Sysop", "0", "0", "0", "0",
        "0", "0", "8N1", "38400", "4000", "N", "N", "N", "0", "0"}) {
    chain += line + "\r\n";
  }
  ProgramSession session(ZmodemDoor(nodeFolder.Path(), temporary.Path(), "CHAIN.TXT", chain));
  ASSERT_TRUE(SignUp(session, CardApplicant(), Account::kLeisureTime));
  ASSERT_TRUE(AwaitZmodemOffer(session));
  // Offers again do not lengthen the wait.
  for (std::size_t offers = 2; offers <= 3; ++offers) {
    session.Send("R");
    ASSERT_TRUE(session.WaitUntil("offer " + std::to_string(offers), [&](const VtermScreen&) {
      return ZmodemOffers(session) == offers;
    }));
  }
  ASSERT_TRUE(session.WaitUntil(
      "the time up",
      [&](const VtermScreen&) {
        return session.Output().find("Your time is up.") != std::string::npos;
      },
      milliseconds(kSecondsLeft * 1000 + 10000)));
  session.Send(" ");
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0), milliseconds(20000)));
  EXPECT_EQ(test_support::FilesOfSubfolders(temporary.Path()).size(), 1u);
}

}  // namespace
}  // namespace netmeridian::e2e::signup
