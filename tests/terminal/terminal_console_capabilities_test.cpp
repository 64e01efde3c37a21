// The console on terminals its device describes: the entry's strings at
// start, resume and end, its key strings, an unknown TERM, NO_COLOR and the
// character set.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "shell/program_exit.h"
#include "terminal/fake_terminal_device.h"
#include "terminal/terminal_console.h"

namespace netmeridian {
namespace {

using test_support::FakeTerminalDevice;

std::optional<ProgramExit> EndOf(const std::function<void()>& action) {
  try {
    action();
  } catch (ProgramExit& exit) {
    return exit;
  }
  return std::nullopt;
}

TerminalCapabilities KeypadEntry() {
  TerminalCapabilities capabilities = XtermCapabilities();
  capabilities.keypadTransmit = "<smkx>";
  capabilities.keypadLocal = "<rmkx>";
  capabilities.keys = {{"\x1b[G", keys::Extended(keys::kScanPageDown)}};
  return capabilities;
}

std::size_t Count(const std::string& text, std::string_view piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) {
    ++count;
  }
  return count;
}

TEST(TerminalConsoleCapabilitiesTest, KeypadTransmitAtStartAndResumeLocalAtEveryRestore) {
  FakeTerminalDevice device;
  device.capabilities = KeypadEntry();
  device.Type("\x1a").Type("\x1b[G");
  {
    TerminalConsole console(device);
    EXPECT_EQ(device.written.rfind("<smkx>", 0), 0u) << "the first bytes";
    EXPECT_NE(device.crashRestore.find("<rmkx>"), std::string::npos);
    // Suspended and resumed: given back, then taken again.
    EXPECT_EQ(console.NextKey(), keys::Extended(keys::kScanPageDown));
    const std::size_t local = device.written.find("<rmkx>");
    ASSERT_NE(local, std::string::npos);
    EXPECT_NE(device.written.find("<smkx>", local), std::string::npos);
  }
  EXPECT_EQ(Count(device.written, "<smkx>"), 2u);
  EXPECT_EQ(Count(device.written, "<rmkx>"), 2u);
  EXPECT_EQ(device.written.substr(device.written.size() - 6), "<rmkx>");
}

TEST(TerminalConsoleCapabilitiesTest, UnknownTermGetsTheAnsiProfileAndANotice) {
  FakeTerminalDevice device;
  device.term = "netmeridian-unknown";
  device.capabilities = std::nullopt;
  TerminalConsole console(device);
  console.SetColor(15, 1);
  console.ClearScreen();
  console.PrintText("x");
  console.Present();
  EXPECT_EQ(console.UnknownTerminalNotice(),
            "TERM=netmeridian-unknown is not in the terminfo database; it was taken for a plain "
            "ANSI terminal");
  // Bright as bold with 8 colours.
  EXPECT_NE(device.written.find("\x1b[0;1;37;44m"), std::string::npos);
  EXPECT_EQ(device.written.find("\x1b[97"), std::string::npos);

  FakeTerminalDevice known;
  TerminalConsole knownConsole(known);
  EXPECT_FALSE(knownConsole.UnknownTerminalNotice().has_value());
}

TEST(TerminalConsoleCapabilitiesTest, NoColorMeansMonochrome) {
  FakeTerminalDevice device;
  device.noColour = true;
  TerminalConsole console(device);
  console.SetColor(7, 1);
  console.ClearScreen();
  console.SetColor(1, 7);
  console.PrintText("field");
  console.Present();
  EXPECT_EQ(device.written.find("\x1b[0;37;44m"), std::string::npos);
  EXPECT_NE(device.written.find("\x1b[7mfield"), std::string::npos);
}

TEST(TerminalConsoleCapabilitiesTest, CharacterSetFromTheSettingOrTheLocale) {
  FakeTerminalDevice cp437;
  cp437.characterSet = "CP437";
  cp437.Type("\x82");
  TerminalConsole console(cp437);
  console.SetColor(7, 1);
  console.ClearScreen();
  console.PrintText("\xdb\xc9");
  console.Present();
  EXPECT_NE(cp437.written.find("\xdb\xc9"), std::string::npos);
  EXPECT_EQ(console.NextKey(), "\x82");

  FakeTerminalDevice unknown;
  unknown.characterSet = "NO-SUCH-SET";
  const std::optional<ProgramExit> refused =
      EndOf([&] { TerminalConsole refusedConsole(unknown); });
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, kExitUsage);
  EXPECT_NE(refused->message.find("NETMERIDIAN_CHARSET=NO-SUCH-SET"), std::string::npos);
  EXPECT_TRUE(unknown.calls.empty()) << "refused before the terminal was taken";
}

}  // namespace
}  // namespace netmeridian
