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

}

// A set iconv does not know, and sets that would turn the screen's ASCII
// into other bytes (EBCDIC), into several bytes each (the UTF-16 and
// UTF-32 families, UTF-7's ESC) or lack some of it (the German ISO 646,
// which has a section sign where ASCII has "@"): refused before the
// terminal is taken.
TEST(TerminalConsoleCapabilitiesTest, CharacterSetsThatIconvLacksOrThatChangeAsciiAreRefused) {
  struct RefusedSet {
    const char* name;
    const char* why;
  };
  const RefusedSet cases[] = {
      {"NO-SUCH-SET", "is no character set that iconv can convert to"},
      {"IBM037", "does not send ESC as its ASCII byte"},
      {"UTF-16", "does not send ESC as its ASCII byte"},
      {"UTF-16LE", "does not send ESC as its ASCII byte"},
      {"UTF-32", "does not send ESC as its ASCII byte"},
      {"UCS-2", "does not send ESC as its ASCII byte"},
      {"UTF-7", "does not send ESC as its ASCII byte"},
      {"ISO646-DE", "does not send \"@\" as its ASCII byte"},
  };
  for (const RefusedSet& set : cases) {
    SCOPED_TRACE(set.name);
    FakeTerminalDevice device;
    device.characterSet = set.name;
    const std::optional<ProgramExit> refused =
        EndOf([&] { TerminalConsole refusedConsole(device); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, kExitUsage);
    EXPECT_EQ(refused->message.find("NETMERIDIAN_CHARSET=" + std::string(set.name) + " " + set.why),
              0u)
        << refused->message;
    EXPECT_TRUE(device.calls.empty()) << "refused before the terminal was taken";
  }
  // Sets that keep ASCII as it is are taken, whatever they do above it.
  for (const char* name : {"ISO-8859-1", "KOI8-R", "CP437", "CP850", "EUC-JP", "SHIFT_JIS"}) {
    SCOPED_TRACE(name);
    FakeTerminalDevice device;
    device.characterSet = name;
    EXPECT_FALSE(EndOf([&] { TerminalConsole takenConsole(device); }));
  }
}

}  // namespace
}  // namespace netmeridian
