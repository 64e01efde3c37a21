// The program as a BBS host runs its doors: on a pty the host names after
// its own environment (TERM=xterm, or no TERM at all), for a caller whose
// drop file says ANSI.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "e2e/harness/dialogues.h"
#include "e2e/harness/keys.h"
#include "e2e/harness/private_syslog.h"
#include "e2e/harness/program_session.h"
#include "e2e/harness/signup_dialogue.h"
#include "support/temp_folder.h"

namespace netmeridian::e2e {
namespace {

std::size_t CountOf(const std::string& output, const std::regex& sequence) {
  return static_cast<std::size_t>(
      std::distance(std::sregex_iterator(output.begin(), output.end(), sequence),
                    std::sregex_iterator()));
}

// The caller's terminal printer, with TERM not set by the host: the
// printout follows the screen's profile, an ANSI terminal's ESC [ 5 i and
// ESC [ 4 i, and the screen is drawn without the repeat sequence that the
// "ansi" entry would have given it.
TEST(DoorHostTest, WithoutTermTheTerminalPrinterTakesTheAnsiControls) {
  test_support::TempFolder node;
  ProgramOptions options;
  options.arguments = {"--door", WriteAnsiDropFile(node)};
  options.environment["TERM"] = std::nullopt;
  options.environment["NETMERIDIAN_PRINTER"] = "terminal:";
  options.environment["NETMERIDIAN_CHARSET"] = "UTF-8";
  options.terminalPrinter = true;
  ProgramSession session(options);
  ASSERT_TRUE(signup::SignUp(session, CardApplicant(), signup::Account::kLeisureTime))
      << session.Screen().Dump();
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0))) << session.Screen().Dump();
  EXPECT_EQ(session.TerminalPrinter().Jobs(), 1);
  EXPECT_NE(session.TerminalPrinter().Printed().find("M E M B E R S H I P"), std::string::npos);
  EXPECT_NE(session.Output().find("\x1b[5i"), std::string::npos);
  EXPECT_NE(session.Output().find("\x1b[4i"), std::string::npos);
  EXPECT_EQ(CountOf(session.Output(), std::regex("\x1b\\[[0-9]*b")), 0u) << "no REP";
}

// The start screen, the menu, the lookup's field after "12", Home and the
// caller's Delete, the menu again after "999", and the thank-you screen:
// what the session showed at each.
::testing::AssertionResult WalkThroughTheMenu(ProgramSession& session, std::string_view deleteKey,
                                              std::vector<Seen>& seen) {
  if (auto banner = session.WaitUntil("the start screen", ShowsBanner); !banner) return banner;
  seen.push_back(SeenOn(session.Screen()));
  if (auto menu = session.PassStartScreen(); !menu) return menu;
  seen.push_back(SeenOn(session.Screen()));
  session.Choose('5');
  if (auto prompt = session.WaitForText(7, 1, kLookupPrompt); !prompt) return prompt;
  session.Send(std::string("12") + std::string(keys::kHome) + std::string(deleteKey));
  if (auto field = session.WaitForText(7, 45, "2  "); !field) return field;
  if (auto cursor = session.WaitUntil("the cursor at the field's start",
                                      [](const VtermScreen& screen) {
                                        return screen.CursorRow() == 7 &&
                                               screen.CursorColumn() == 45;
                                      });
      !cursor) {
    return cursor;
  }
  seen.push_back(SeenOn(session.Screen()));
  session.Send("\x05" "999\r");  // Ctrl+E blanks the field
  if (auto menu = session.WaitUntil("the menu again", ShowsMenuAwaitingChoice); !menu) return menu;
  seen.push_back(SeenOn(session.Screen()));
  session.Choose('7');
  if (auto end = session.ExitsWith(ExitStatus::Exited(0)); !end) return end;
  seen.push_back(SeenOn(session.Screen()));
  return ::testing::AssertionSuccess();
}

// The host starts the door on a pty named after its own TERM=xterm; the
// caller's terminal is the ANSI-BBS one the drop file speaks of. Nothing
// goes to it that such a terminal lacks (the repeat, the keypad and
// cursor-key modes, cursor shapes), DEL is its Delete key, and the screens
// are those of a local run on an xterm.
TEST(DoorHostTest, AnAnsiCallerUnderTheHostsXtermGetsTheAnsiBbsProfile) {
  ProgramOptions local;
  ProgramSession reference(local);
  std::vector<Seen> expected;
  ASSERT_TRUE(WalkThroughTheMenu(reference, keys::kDelete, expected));

  test_support::TempFolder node;
  ProgramOptions options;
  options.arguments = {"--door", WriteAnsiDropFile(node)};
  options.environment["TERM"] = "xterm";
  options.screenCharset = "CP437";
  ProgramSession session(options);
  std::vector<Seen> shown;
  ASSERT_TRUE(WalkThroughTheMenu(session, "\x7f", shown));
  ASSERT_EQ(shown.size(), expected.size());
  for (std::size_t step = 0; step < shown.size(); ++step) {
    EXPECT_EQ(shown[step], expected[step]) << "step " << step << "\n" << session.Screen().Dump();
  }

  const std::string& wire = session.Output();
  EXPECT_EQ(CountOf(wire, std::regex("\x1b\\[[0-9]*b")), 0u) << "no REP";
  EXPECT_EQ(wire.find("\x1b[6n"), std::string::npos) << "no question whether it repeats";
  EXPECT_EQ(wire.find("\x1b[?1h"), std::string::npos) << "no cursor-key mode";
  EXPECT_EQ(wire.find("\x1b="), std::string::npos) << "no keypad mode";
  EXPECT_EQ(CountOf(wire, std::regex("\x1b\\[[0-9]* q")), 0u) << "no DECSCUSR";
  EXPECT_EQ(CountOf(wire, std::regex("\x1b\\[\\?[0-9]+c")), 0u) << "no Linux cursor form";
  // The screen went out in code page 437: the banner's blocks as byte 219.
  EXPECT_NE(wire.find("\xdb\xdb"), std::string::npos);
  // The same walk on the host's xterm entry would have used all of them.
  EXPECT_NE(reference.Output().find("\x1b[?1h"), std::string::npos);
}

// A type the host names that terminfo does not know: the caller is drawn
// for as the ANSI terminal the drop file vouches for, and the operator
// reads why in the system log, never the caller on the screen.
TEST(DoorHostTest, AnUnknownCallerTypeIsToldToTheLogNotTheCaller) {
  PrivateSyslog syslog;
  if (!syslog.Unavailable().empty()) {
    GTEST_SKIP() << "no syslog socket of the test's own (" << syslog.Unavailable() << ")";
  }
  test_support::TempFolder node;
  ProgramOptions options;
  options.arguments = {"--door", WriteAnsiDropFile(node)};
  options.environment["NETMERIDIAN_TERM"] = "netmeridian-caller";
  options.environment["NETMERIDIAN_LOG"] = std::nullopt;
  options.screenCharset = "CP437";
  ProgramSession session(options);
  ASSERT_TRUE(session.PassStartScreen());
  session.Choose('7');
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
  EXPECT_EQ(session.Output().find("terminfo"), std::string::npos);
  EXPECT_FALSE(AnyRowContains(session.Screen(), "netmeridian-caller"));
  const std::vector<SyslogMessage> messages = MessagesOf(syslog.Take(), session.Pid());
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].severity, 4) << "LOG_WARNING";
  EXPECT_EQ(messages[0].text,
            "terminal: NETMERIDIAN_TERM=netmeridian-caller is not in the terminfo database; the "
            "caller's terminal was taken for an ANSI-BBS terminal");
  EXPECT_TRUE(messages[1].text.starts_with("end: choice 7, exit status 0;")) << messages[1].raw;
}

}  // namespace
}  // namespace netmeridian::e2e
