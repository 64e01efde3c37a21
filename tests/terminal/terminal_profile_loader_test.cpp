// The terminal's profile as it is learnt at start, from the environment,
// the terminfo database and iconv, locally and in a door.
#include "terminal/terminal_profile_loader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace netmeridian {
namespace {

using DeleteByte = KeyDecoder::DeleteByte;

struct ProfileCase {
  const char* name;
  TerminalPlace place;
  std::optional<std::string> term;
  std::optional<std::string> noColour;
  std::optional<std::string> characterSet;  // NETMERIDIAN_CHARSET
  std::string localeCodeset;
  // What the profile must say.
  std::optional<std::string> termName;
  bool known;
  ColourDepth colours;
  bool repeat;
  std::string characters;
  DeleteByte deleteByte;
};

TEST(TerminalProfileLoaderTest, TheProfileOfEachTerminal) {
  constexpr auto kLocal = TerminalPlace::kLocal;
  constexpr auto kDoor = TerminalPlace::kDoor;
  constexpr auto kNone = ColourDepth::kNone;
  constexpr auto kEight = ColourDepth::kEight;
  constexpr auto kSixteen = ColourDepth::kSixteen;
  constexpr auto kBackspace = DeleteByte::kBackspace;
  constexpr auto kDelete = DeleteByte::kDelete;
  const std::optional<std::string> unset;
  const ProfileCase cases[] = {
      {"xterm-256color", kLocal, "xterm-256color", unset, unset, "UTF-8",
       "xterm-256color", true, kSixteen, true, "UTF-8", kBackspace},
      {"NO_COLOR", kLocal, "xterm-256color", "1", unset, "UTF-8",
       "xterm-256color", true, kNone, true, "UTF-8", kBackspace},
      {"an empty NO_COLOR is not set", kLocal, "xterm-256color", "", unset, "UTF-8",
       "xterm-256color", true, kSixteen, true, "UTF-8", kBackspace},
      {"ansi: 8 colours, DEL is Delete", kLocal, "ansi", unset, unset, "UTF-8",
       "ansi", true, kEight, true, "UTF-8", kDelete},
      {"a TERM terminfo lacks", kLocal, "netmeridian-unknown", unset, unset, "UTF-8",
       "netmeridian-unknown", false, kEight, false, "UTF-8", kBackspace},
      {"TERM unset", kLocal, unset, unset, unset, "UTF-8",
       unset, false, kEight, false, "UTF-8", kBackspace},
      {"the C locale", kLocal, "xterm-256color", unset, unset, "ANSI_X3.4-1968",
       "xterm-256color", true, kSixteen, true, "ANSI_X3.4-1968", kBackspace},
      {"NETMERIDIAN_CHARSET over the locale", kLocal, "xterm-256color", unset, "CP437", "UTF-8",
       "xterm-256color", true, kSixteen, true, "CP437", kBackspace},
      {"an empty NETMERIDIAN_CHARSET is not set", kLocal, "linux", unset, "", "UTF-8",
       "linux", true, kEight, false, "UTF-8", kBackspace},
      {"a door without TERM", kDoor, unset, unset, unset, "UTF-8",
       "ansi", true, kEight, true, "CP437", kDelete},
      {"a door with TERM=dumb", kDoor, "dumb", unset, "", "UTF-8",
       "ansi", true, kEight, true, "CP437", kDelete},
      {"a door with TERM", kDoor, "xterm-256color", unset, unset, "UTF-8",
       "xterm-256color", true, kSixteen, true, "CP437", kDelete},
      {"a door in UTF-8, without colour", kDoor, "xterm", "yes", "UTF-8", "ANSI_X3.4-1968",
       "xterm", true, kNone, true, "UTF-8", kDelete},
  };
  for (const ProfileCase& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalEnvironment environment;
    environment.term = c.term;
    environment.noColour = c.noColour;
    environment.characterSet = c.characterSet;
    environment.localeCodeset = c.localeCodeset;
    const TerminalProfile profile = LoadTerminalProfile(environment, c.place);
    EXPECT_EQ(profile.termName, c.termName);
    EXPECT_EQ(profile.termVariable, c.term);
    EXPECT_EQ(profile.capabilities.known, c.known);
    EXPECT_EQ(profile.capabilities.colours, c.colours);
    EXPECT_EQ(profile.capabilities.repeatCharacter, c.repeat);
    EXPECT_EQ(profile.characters.name, c.characters);
    EXPECT_EQ(profile.keyboard.deleteByte, c.deleteByte);
    EXPECT_FALSE(profile.unknownCharacterSet);
    EXPECT_EQ(UnknownTerminalNotice(profile).has_value(), !c.known && c.termName.has_value());
  }
}

TEST(TerminalProfileLoaderTest, AnUnknownTermIsNamedInTheNotice) {
  TerminalEnvironment environment;
  environment.term = "netmeridian-unknown";
  EXPECT_EQ(UnknownTerminalNotice(LoadTerminalProfile(environment, TerminalPlace::kLocal)),
            "TERM=netmeridian-unknown is not in the terminfo database; it was taken for a plain "
            "ANSI terminal");
  environment.term = "vt100";
  EXPECT_FALSE(UnknownTerminalNotice(LoadTerminalProfile(environment, TerminalPlace::kLocal)));
}

TEST(TerminalProfileLoaderTest, ACharacterSetIconvDoesNotKnowIsKeptForTheConsoleToRefuse) {
  for (const TerminalPlace place : {TerminalPlace::kLocal, TerminalPlace::kDoor}) {
    TerminalEnvironment environment;
    environment.term = "xterm-256color";
    environment.characterSet = "NO-SUCH-SET";
    const TerminalProfile profile = LoadTerminalProfile(environment, place);
    EXPECT_EQ(profile.unknownCharacterSet, "NO-SUCH-SET");
    EXPECT_EQ(profile.characters.name, AsciiCharacterSet().name);
  }
  // A locale whose codeset iconv cannot convert to is plain ASCII, no fault.
  TerminalEnvironment odd;
  odd.term = "xterm-256color";
  odd.localeCodeset = "NO-SUCH-CODESET";
  const TerminalProfile profile = LoadTerminalProfile(odd, TerminalPlace::kLocal);
  EXPECT_FALSE(profile.unknownCharacterSet);
  EXPECT_EQ(profile.characters.name, AsciiCharacterSet().name);
}

// The entries of Debian's ncurses-base, which every system has.
TEST(TerminalProfileLoaderTest, PrinterAndXtermLikenessComeFromTheEntry) {
  const struct {
    const char* term;
    bool found;
    const char* printerOn;
    const char* printerOff;
    bool xtermLike;
  } cases[] = {
      {"xterm-256color", true, "\x1b[5i", "\x1b[4i", true},
      {"vt100", true, "\x1b[5i", "\x1b[4i", false},
      // The Linux console has no printer; its kmous is the X10 mouse
      // report, which is not what makes a terminal xterm-like.
      {"linux", true, "", "", false},
      {"screen", true, "", "", false},
      {"no-such-terminal", false, "", "", false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.term);
    TerminalEnvironment environment;
    environment.term = test.term;
    const TerminalCapabilities capabilities =
        LoadTerminalProfile(environment, TerminalPlace::kLocal).capabilities;
    EXPECT_EQ(capabilities.known, test.found);
    EXPECT_EQ(capabilities.printerOn, test.printerOn);
    EXPECT_EQ(capabilities.printerOff, test.printerOff);
    EXPECT_EQ(capabilities.xtermLike, test.xtermLike);
  }
}

TEST(TerminalProfileLoaderTest, TheKeyboardOfTheSession) {
  TerminalEnvironment environment;
  environment.term = "xterm-256color";
  EXPECT_EQ(LoadTerminalProfile(environment, TerminalPlace::kLocal).keyboard.escapeTimeoutMilliseconds,
            kLocalEscapeTimeoutMilliseconds);
  EXPECT_EQ(LoadTerminalProfile(environment, TerminalPlace::kDoor).keyboard.escapeTimeoutMilliseconds,
            kRemoteEscapeTimeoutMilliseconds);
  environment.sshConnection = "10.0.0.2 50022 10.0.0.1 22";
  EXPECT_EQ(LoadTerminalProfile(environment, TerminalPlace::kLocal).keyboard.escapeTimeoutMilliseconds,
            kRemoteEscapeTimeoutMilliseconds);
  environment.escapeDelay = "40";
  EXPECT_EQ(LoadTerminalProfile(environment, TerminalPlace::kLocal).keyboard.escapeTimeoutMilliseconds,
            40);
  environment = TerminalEnvironment{};
  environment.remoteHost = "caller.example";
  environment.term = "vt100";
  EXPECT_EQ(LoadTerminalProfile(environment, TerminalPlace::kLocal).keyboard.escapeTimeoutMilliseconds,
            kRemoteEscapeTimeoutMilliseconds);
}

}  // namespace
}  // namespace netmeridian
