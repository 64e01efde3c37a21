// A caller over telnet: Debian's telnetd on 127.0.0.1 runs the program as
// its login program, and Debian's telnet client, on a pty read through
// libvterm, is the caller's terminal. Return comes as CR LF or CR NUL and
// Backspace as ^H or DEL, as telnet clients send them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "e2e/harness/dialogues.h"
#include "e2e/harness/guide_recipe.h"
#include "e2e/harness/program_session.h"
#include "e2e/harness/inetd_service.h"
#include "support/temp_folder.h"

namespace netmeridian::e2e {
namespace {

std::string EntryText(const std::string& city, int number) {
  return city + " outdial line " + (number < 10 ? "0" : "") + std::to_string(number);
}

// 20 entries of code 214 (a page and two) and 19 of code 813.
std::string PhoneList() {
  std::string list;
  for (int number = 1; number <= 20; ++number) {
    list += "214  " + EntryText("Dallas TX", number) + "\r\n";
  }
  for (int number = 1; number <= 19; ++number) {
    list += "813  " + EntryText("Tampa FL", number) + "\r\n";
  }
  return list;
}

// The telnet login of doc/remote-callers.md as written: its login program
// for telnetd, with this run's folder for the callers' home and this
// build's program first in its PATH, and its inetd.conf line, with that
// login program's path, which the harness serves as inetd would.
std::vector<std::string> TelnetServiceOfTheGuide(const std::filesystem::path& folder) {
  const std::filesystem::path bin = folder / "bin";
  std::filesystem::create_directories(bin);
  std::filesystem::create_directories(folder / "printouts");
  std::filesystem::create_symlink(NETMERIDIAN_BINARY, bin / "netmeridian");
  const std::filesystem::path login = bin / "netmeridian-telnet";
  WriteExecutable(login, WithPaths(GuideRecipe("remote-callers.md", "#!/bin/sh\n# The login program of the callers' telnet service"),
                                   {{"/home/callers", folder.string()},
                                    {"PATH=/usr/local/bin:", "PATH=" + bin.string() + ":"}}));
  const std::vector<std::string> fields = InetdFields(
      WithPaths(GuideRecipe("remote-callers.md", "telnet stream tcp nowait callers "),
                {{"/usr/local/bin/netmeridian-telnet", login.string()}}));
  if (fields.size() < 7) {
    ADD_FAILURE() << "the guide's inetd line has " << fields.size() << " fields";
    return {};
  }
  return {fields.begin() + 5, fields.end()};
}

PtyOptions Caller(int port, bool ptyWithoutSize) {
  PtyOptions options;
  // -E: no escape character, so that no byte typed reaches telnet itself.
  options.arguments = {kTelnetClient, "-E", "127.0.0.1", std::to_string(port)};
  options.environment["TERM"] = "xterm-256color";  // sent to telnetd as the terminal type
  options.ptyWithoutSize = ptyWithoutSize;
  return options;
}

// The first page of a listing: 18 entries from row 1, an empty row and the
// pause's prompt on row 20 with the cursor after it.
bool ShowsFirstPage(const VtermScreen& screen, const std::string& city) {
  for (int row = 1; row <= 18; ++row) {
    if (!screen.HasTextAt(row, 1, EntryText(city, row))) return false;
  }
  return screen.RowIsBlank(19) && screen.HasTextAt(20, 18, kPressAKey) &&
         screen.CursorRow() == 20 && screen.CursorColumn() == 45 && screen.RowIsBlank(21);
}

bool ShowsLastPause(const VtermScreen& screen, const std::string& lastEntry) {
  return AnyRowContains(screen, lastEntry) && screen.CursorColumn() == 45 &&
         screen.HasTextAt(screen.CursorRow(), 18, kPressAKey) &&
         screen.HasTextAt(screen.CursorRow() - 2, 1, lastEntry);
}

bool ShowsAreaCodeField(const VtermScreen& screen, std::string_view field, int cursorColumn) {
  return screen.HasTextAt(7, 1, kLookupPrompt) && screen.HasTextAt(7, 45, field) &&
         screen.CursorRow() == 7 && screen.CursorColumn() == cursorColumn;
}

// A telnet login in a scratch folder with the phone list; skipped, with a
// line that says why, where telnet cannot be tried.
class TelnetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = TelnetWhyNotAvailable(); !missing.empty()) {
      GTEST_SKIP() << "telnet not tried: " << missing;
    }
    std::ofstream(folder_.Path() / "fonelist.txt", std::ios::binary) << PhoneList();
    login_ = std::make_unique<InetdService>(folder_.Path(), TelnetServiceOfTheGuide(folder_.Path()));
    if (!login_->Problem().empty()) GTEST_SKIP() << "telnet not tried: " << login_->Problem();
  }

  int Port() const { return login_->Port(); }

 private:
  test_support::TempFolder folder_;
  std::unique_ptr<InetdService> login_;
};

TEST_F(TelnetTest, ACallerLooksUpNumbersAndLeaves) {
  PtySession caller(Caller(Port(), false));

  ASSERT_TRUE(caller.WaitUntil("the start screen", ShowsBanner));
  // The client told its window size: nothing to ask.
  EXPECT_EQ(caller.Output().find("\x1b[999;999H\x1b[6n"), std::string::npos);
  caller.Send(" ");
  ASSERT_TRUE(caller.WaitUntil("the menu waiting for a choice", ShowsMenuAwaitingChoice));

  // Return as CR LF: one Enter, the LF is no key of the next field.
  caller.Send("5\r\n");
  ASSERT_TRUE(caller.WaitUntil("the empty area-code field", [](const VtermScreen& screen) {
    return ShowsAreaCodeField(screen, "   ", 45);
  }));
  // Backspace as ^H and as DEL: both erase in the digit field. The first
  // moves off the blank after "21", the second blanks the 1.
  caller.Send("21");
  ASSERT_TRUE(caller.WaitUntil("21 typed", [](const VtermScreen& screen) {
    return ShowsAreaCodeField(screen, "21 ", 47);
  }));
  caller.Send("\x08");
  ASSERT_TRUE(caller.WaitUntil("^H: the cursor on the 1", [](const VtermScreen& screen) {
    return ShowsAreaCodeField(screen, "21 ", 46);
  }));
  caller.Send("\x7f");
  ASSERT_TRUE(caller.WaitUntil("DEL: the 1 blanked", [](const VtermScreen& screen) {
    return ShowsAreaCodeField(screen, "2  ", 45);
  }));
  caller.Send("214");
  ASSERT_TRUE(caller.WaitUntil("214 typed", [](const VtermScreen& screen) {
    return ShowsAreaCodeField(screen, "214", 47);
  }));

  // A whole page and its pause, which the LF of CR LF must not answer.
  caller.Send("\r\n");
  ASSERT_TRUE(caller.WaitUntil("the first page of 214", [](const VtermScreen& screen) {
    return ShowsFirstPage(screen, "Dallas TX");
  }));
  EXPECT_TRUE(caller.HoldsFor(
      "the pause waiting for a key",
      [](const VtermScreen& screen) { return ShowsFirstPage(screen, "Dallas TX"); },
      milliseconds(300)));
  caller.Send(" ");
  ASSERT_TRUE(caller.WaitUntil("the end of the 214 listing", [](const VtermScreen& screen) {
    return ShowsLastPause(screen, EntryText("Dallas TX", 20));
  }));
  caller.Send(" ");
  ASSERT_TRUE(caller.WaitUntil("the prompt again", [](const VtermScreen& screen) {
    return ShowsAreaCodeField(screen, "   ", 45) && screen.RowIsBlank(20);
  }));

  // Return as CR NUL: the same.
  caller.Send(std::string("813\r\0", 5));
  ASSERT_TRUE(caller.WaitUntil("the first page of 813", [](const VtermScreen& screen) {
    return ShowsFirstPage(screen, "Tampa FL");
  }));
  EXPECT_TRUE(caller.HoldsFor(
      "the pause waiting for a key",
      [](const VtermScreen& screen) { return ShowsFirstPage(screen, "Tampa FL"); },
      milliseconds(300)));
  caller.Send(" ");
  ASSERT_TRUE(caller.WaitUntil("the end of the 813 listing", [](const VtermScreen& screen) {
    return ShowsLastPause(screen, EntryText("Tampa FL", 19));
  }));
  caller.Send(" ");
  ASSERT_TRUE(caller.WaitUntil("the prompt again", [](const VtermScreen& screen) {
    return ShowsAreaCodeField(screen, "   ", 45);
  }));
  caller.Send(std::string("999\r\0", 5));
  ASSERT_TRUE(caller.WaitUntil("the menu again", ShowsMenuAwaitingChoice));

  // The exit: the thank-you screen, then telnetd closes the connection.
  caller.Send("7\r\n");
  ASSERT_TRUE(caller.WaitUntil("the thank-you screen", [](const VtermScreen& screen) {
    return AnyRowContains(screen, kThankYou);
  }));
  EXPECT_TRUE(caller.WaitForExit().has_value()) << caller.Screen().Dump();
  EXPECT_TRUE(AnyRowContains(caller.Screen(), "Connection closed by foreign host"))
      << caller.Screen().Dump();
}

// telnet from a terminal whose size the client cannot tell: the pty telnetd
// makes has no size, and the program asks the caller's terminal instead.
TEST_F(TelnetTest, ACallerWithoutWindowSizeIsAskedForIt) {
  PtySession caller(Caller(Port(), true));
  ASSERT_TRUE(caller.WaitUntil("the start screen", ShowsBanner));
  // The question reached the caller's terminal, and its answer came back.
  EXPECT_NE(caller.Output().find("\x1b[999;999H\x1b[6n"), std::string::npos);
  caller.Send(" ");
  ASSERT_TRUE(caller.WaitUntil("the menu waiting for a choice", ShowsMenuAwaitingChoice));
  caller.Send("7\r\n");
  ASSERT_TRUE(caller.WaitUntil("the thank-you screen", [](const VtermScreen& screen) {
    return AnyRowContains(screen, kThankYou);
  }));
}

}  // namespace
}  // namespace netmeridian::e2e
