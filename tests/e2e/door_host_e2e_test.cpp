// The program as a BBS host runs its doors: on a pty the host names after
// its own environment (TERM=xterm, or no TERM at all), for a caller whose
// drop file says ANSI.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "e2e/harness/dialogues.h"
#include "e2e/harness/program_session.h"
#include "e2e/harness/signup_dialogue.h"
#include "support/temp_folder.h"

namespace netmeridian::e2e {
namespace {

// A DOOR32.SYS for an ANSI caller on node 2 with an hour left, on the
// door's standard input and output.
std::string WriteAnsiDropFile(const test_support::TempFolder& folder) {
  const std::string path = (folder.Path() / "DOOR32.SYS").string();
  std::ofstream(path, std::ios::binary)
      << "0\r\n0\r\n38400\r\nHost BBS\r\n1\r\nAda Caller\r\nada\r\n20\r\n60\r\n1\r\n2\r\n";
  return path;
}

// The caller's terminal printer, with TERM not set by the host: the
// printout follows the screen's profile, an ANSI terminal's ESC [ 5 i and
// ESC [ 4 i.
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
}

}  // namespace
}  // namespace netmeridian::e2e
