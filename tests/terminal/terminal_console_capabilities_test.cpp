// The console on terminals its profile describes: the entry's strings at
// start, resume and end, its key strings and the character set.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "shell/program_exit.h"
#include "terminal/character_set_loader.h"
#include "terminal/fake_terminal_device.h"
#include "terminal/terminal_console.h"

namespace netmeridian {
namespace {

using test_support::FakeTerminalDevice;
using test_support::XtermProfile;

// Gives back the ProgramExit the action threw, or nothing if it returned. Other exceptions pass
// through and fail the test.
std::optional<ProgramExit> EndOf(const std::function<void()>& action) {
  try {
    action();
  } catch (ProgramExit& exit) {
    return exit;
  }
  return std::nullopt;
}

// Readable markers stand in for the keypad strings, so they are easy to find in the output. The
// key list is replaced as a whole: its one entry makes ESC [ G Page Down.
TerminalCapabilities KeypadEntry() {
  TerminalCapabilities capabilities = XtermCapabilities();
  capabilities.keypadTransmit = "<smkx>";
  capabilities.keypadLocal = "<rmkx>";
  capabilities.keys = {{"\x1b[G", keys::Extended(keys::kScanPageDown)}};
  return capabilities;
}

// Moves on by one character after each match, so overlapping ones count too: "aa" is found twice
// in "aaa".
std::size_t Count(const std::string& text, std::string_view piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

TEST(TerminalConsoleCapabilitiesTest, KeypadTransmitAtStartAndResumeLocalAtEveryRestore) {
  FakeTerminalDevice device;
  TerminalProfile profile = XtermProfile();
  profile.capabilities = KeypadEntry();
  // Byte 0x1a is 26, the fake device's suspend character. The single NextKey below passes through
  // the suspension and returns the key typed after it.
  device.Type("\x1a").Type("\x1b[G");
  {
    TerminalConsole console(device, profile);
    // rfind from position 0 can match only at the very start.
    EXPECT_EQ(device.written.rfind("<smkx>", 0), 0u) << "the first bytes";
    EXPECT_NE(device.crashRestore.find("<rmkx>"), std::string::npos);
    // Suspended and resumed: given back, then taken again.
    EXPECT_EQ(console.NextKey(), keys::Extended(keys::kScanPageDown));
    const std::size_t local = device.written.find("<rmkx>");
    ASSERT_NE(local, std::string::npos);
    EXPECT_NE(device.written.find("<smkx>", local), std::string::npos);
  }
  // Twice each: taken at the start and on resuming, given back on suspending and when the console
  // goes out of scope.
  EXPECT_EQ(Count(device.written, "<smkx>"), 2u);
  EXPECT_EQ(Count(device.written, "<rmkx>"), 2u);
  EXPECT_EQ(device.written.substr(device.written.size() - 6), "<rmkx>");
}

TEST(TerminalConsoleCapabilitiesTest, TheProfilesCharacterSetForScreenAndKeys) {
  FakeTerminalDevice cp437;
  cp437.Type("\x82");
  TerminalProfile profile = XtermProfile();
  profile.characters = *LoadCharacterSet("CP437");
  TerminalConsole console(cp437, profile);
  console.SetColor(7, 1);
  console.ClearScreen();
  console.PrintText("\xdb\xc9");
  console.Present();
  // In UTF-8 the full block, 0xDB in CP437, would go out as E2 96 88, so the unchanged pair shows
  // the profile's set at work. The key 0x82 likewise is no complete UTF-8 character by itself.
  EXPECT_NE(cp437.written.find("\xdb\xc9"), std::string::npos);
  EXPECT_EQ(console.NextKey(), "\x82");
}

TEST(TerminalConsoleCapabilitiesTest, AnUnknownCharacterSetIsRefusedAfterTheTerminalsChecks) {
  FakeTerminalDevice unknown;
  TerminalProfile profile = XtermProfile();
  // Set by hand, so the test covers how the console reports a refusal, not how one is found.
  profile.characterSetRefusal =
      "NETMERIDIAN_CHARSET=NO-SUCH-SET is no character set that iconv can convert to";
  const std::optional<ProgramExit> refused =
      EndOf([&] { TerminalConsole refusedConsole(unknown, profile); });
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, kExitUsage);
  EXPECT_NE(refused->message.find("NETMERIDIAN_CHARSET=NO-SUCH-SET"), std::string::npos);
  EXPECT_TRUE(unknown.calls.empty()) << "refused before the terminal was taken";

  // A terminal that cannot be used at all is what the message names.
  FakeTerminalDevice notATerminal;
  // The profile still carries its refusal, so both reasons apply and the message shows which is
  // checked first.
  notATerminal.inputIsTerminal = false;
  const std::optional<ProgramExit> first =
      EndOf([&] { TerminalConsole refusedConsole(notATerminal, profile); });
  ASSERT_TRUE(first);
  EXPECT_NE(first->message.find("standard input is not a terminal"), std::string::npos);
}

}  // namespace
}  // namespace netmeridian
