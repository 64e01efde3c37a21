// The terminal's profile as it is learnt at start, from the environment,
// the terminfo database and iconv, locally and in a door.
#include "terminal/terminal_profile_loader.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace netmeridian {
namespace {

using DeleteByte = KeyDecoder::DeleteByte;

// One row of the table: first what the program finds at start, then what the profile must say. The
// rows fill it by position, so a field added or moved here has to be added or moved in the rows as
// well.
struct ProfileCase {
  const char* name;
  TerminalPlace place;  // kDoor: the drop file says ANSI
  std::optional<std::string> term;
  // For this variable and the next two, unset and set to an empty text are different values, so
  // that the table can show that both are treated alike.
  std::optional<std::string> callerTerm;  // NETMERIDIAN_TERM
  std::optional<std::string> noColour;
  std::optional<std::string> characterSet;  // NETMERIDIAN_CHARSET
  std::string localeCodeset;
  // What the profile must say.
  std::optional<std::string> termName;
  // This does not depend on a terminfo entry alone: it is also true for syncterm and ansi-bbs, and
  // for a door that falls back to ansi-bbs.
  bool known;
  ColourDepth colours;
  // Whether the terminal takes REP, the sequence that repeats the last character.
  bool repeat;
  bool keypadMode;    // the entry switches the keypad (smkx)
  bool cursorShapes;  // the cursor's shape is set
  std::string characters;
  DeleteByte deleteByte;
  // This does not follow from known. Without TERM the type is unknown, yet there is no notice. A
  // door whose NETMERIDIAN_TERM is not in terminfo ends up with the known type ansi-bbs, yet there
  // is a notice.
  bool notice;
};

// The rows show which setting wins. A NETMERIDIAN_TERM that is not empty goes before TERM in both
// places. Without it a local terminal goes by TERM, but a door takes ansi-bbs whatever TERM says.
// A type that terminfo lacks keeps its name locally, while a door replaces it with ansi-bbs.
TEST(TerminalProfileLoaderTest, TheProfileOfEachTerminal) {
  constexpr auto kLocal = TerminalPlace::kLocal;
  constexpr auto kDoor = TerminalPlace::kDoor;
  constexpr auto kNone = ColourDepth::kNone;
  constexpr auto kEight = ColourDepth::kEight;
  constexpr auto kSixteen = ColourDepth::kSixteen;
  constexpr auto kBackspace = DeleteByte::kBackspace;
  constexpr auto kDelete = DeleteByte::kDelete;
  const std::optional<std::string> unset;
  // clang-format off
  const ProfileCase cases[] = {
      // name                                 place  TERM  NETMERIDIAN_TERM  NO_COLOR  CHARSET  locale
      //   termName  known  colours  REP  keypad  shapes  characters  DEL  notice
      {"xterm-256color", kLocal, "xterm-256color", unset, unset, unset, "UTF-8",
       "xterm-256color", true, kSixteen, true, true, true, "UTF-8", kBackspace, false},
      {"NO_COLOR", kLocal, "xterm-256color", unset, "1", unset, "UTF-8",
       "xterm-256color", true, kNone, true, true, true, "UTF-8", kBackspace, false},
      {"an empty NO_COLOR is not set", kLocal, "xterm-256color", unset, "", unset, "UTF-8",
       "xterm-256color", true, kSixteen, true, true, true, "UTF-8", kBackspace, false},
      {"ansi: its entry has REP; DEL is Delete", kLocal, "ansi", unset, unset, unset, "UTF-8",
       "ansi", true, kEight, true, false, false, "UTF-8", kDelete, false},
      {"a TERM terminfo lacks", kLocal, "netmeridian-unknown", unset, unset, unset, "UTF-8",
       "netmeridian-unknown", false, kEight, false, false, false, "UTF-8", kBackspace, true},
      {"TERM unset", kLocal, unset, unset, unset, unset, "UTF-8",
       unset, false, kEight, false, false, false, "UTF-8", kBackspace, false},
      {"the C locale", kLocal, "xterm-256color", unset, unset, unset, "ANSI_X3.4-1968",
       "xterm-256color", true, kSixteen, true, true, true, "ANSI_X3.4-1968", kBackspace, false},
      {"NETMERIDIAN_CHARSET over the locale", kLocal, "xterm-256color", unset, unset, "CP437",
       "UTF-8", "xterm-256color", true, kSixteen, true, true, true, "CP437", kBackspace, false},
      {"an empty NETMERIDIAN_CHARSET is not set", kLocal, "linux", unset, unset, "", "UTF-8",
       "linux", true, kEight, false, false, true, "UTF-8", kBackspace, false},
      // The BBS clients' types, known without terminfo.
      {"TERM=syncterm", kLocal, "syncterm", unset, unset, unset, "UTF-8",
       "syncterm", true, kEight, false, false, false, "UTF-8", kDelete, false},
      {"TERM=ansi-bbs", kLocal, "ansi-bbs", unset, unset, "CP437", "UTF-8",
       "ansi-bbs", true, kEight, false, false, false, "CP437", kDelete, false},
      // pc3 has an entry in ncurses-term, which is used where it is there.
      {"TERM=pc3, from its entry", kLocal, "pc3", unset, unset, unset, "UTF-8",
       "pc3", true, kEight, false, false, false, "UTF-8", kDelete, false},
      // NETMERIDIAN_TERM names the type over TERM, here too.
      {"NETMERIDIAN_TERM locally", kLocal, "xterm-256color", "syncterm", unset, unset, "UTF-8",
       "syncterm", true, kEight, false, false, false, "UTF-8", kDelete, false},
      {"an empty NETMERIDIAN_TERM is not set", kLocal, "vt100", "", unset, unset, "UTF-8",
       "vt100", true, kNone, false, true, false, "UTF-8", kBackspace, false},
      {"a NETMERIDIAN_TERM terminfo lacks", kLocal, "xterm", "netmeridian-unknown", unset, unset,
       "UTF-8", "netmeridian-unknown", false, kEight, false, false, false, "UTF-8", kBackspace,
       true},
      // A door: the host's TERM is not the caller's.
      {"a door under the host's TERM=xterm", kDoor, "xterm", unset, unset, unset, "UTF-8",
       "ansi-bbs", true, kEight, false, false, false, "CP437", kDelete, false},
      {"a door without TERM", kDoor, unset, unset, unset, unset, "UTF-8",
       "ansi-bbs", true, kEight, false, false, false, "CP437", kDelete, false},
      {"a door with TERM=dumb", kDoor, "dumb", unset, unset, "", "UTF-8",
       "ansi-bbs", true, kEight, false, false, false, "CP437", kDelete, false},
      {"a door in UTF-8, without colour", kDoor, "xterm", unset, "yes", "UTF-8",
       "ANSI_X3.4-1968", "ansi-bbs", true, kNone, false, false, false, "UTF-8", kDelete, false},
      {"a door whose host hands on the caller's type", kDoor, "xterm", "xterm-256color", unset,
       unset, "UTF-8", "xterm-256color", true, kSixteen, true, true, true, "CP437", kDelete,
       false},
      {"a door whose host names syncterm", kDoor, "xterm", "syncterm", unset, unset, "UTF-8",
       "syncterm", true, kEight, false, false, false, "CP437", kDelete, false},
      {"a door whose host names ansi: REP where the type has it", kDoor, unset, "ansi", unset,
       unset, "UTF-8", "ansi", true, kEight, true, false, false, "CP437", kDelete, false},
      {"a door with a NETMERIDIAN_TERM terminfo lacks", kDoor, "xterm", "netmeridian-unknown",
       unset, unset, "UTF-8", "ansi-bbs", true, kEight, false, false, false, "CP437", kDelete,
       true},
  };
  // clang-format on
  for (const ProfileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TerminalEnvironment environment{.term = c.term,
                                          .callerTerm = c.callerTerm,
                                          .noColour = c.noColour,
                                          .characterSet = c.characterSet,
                                          .localeCodeset = c.localeCodeset};
    const TerminalProfile profile = LoadTerminalProfile(environment, c.place);
    EXPECT_EQ(profile.termName, c.termName);
    // TERM is kept as it was found, even where it was passed over: the door under TERM=xterm has
    // the termName ansi-bbs and still says xterm here.
    EXPECT_EQ(profile.termVariable, c.term);
    EXPECT_EQ(profile.capabilities.known, c.known);
    // NO_COLOR takes the colours away from a local terminal and from a door alike, with "1" as
    // with "yes". Otherwise the type decides, and xterm-256color counts as sixteen colours, not
    // 256.
    EXPECT_EQ(profile.capabilities.colours, c.colours);
    EXPECT_EQ(profile.capabilities.repeatCharacter, c.repeat);
    // There is no flag for the keypad mode; an empty keypadTransmit means that the terminal has
    // nothing to switch.
    EXPECT_EQ(!profile.capabilities.keypadTransmit.empty(), c.keypadMode);
    EXPECT_EQ(profile.capabilities.cursorShapes != CursorShapeForm::kNone, c.cursorShapes);
    // NETMERIDIAN_CHARSET comes first in both places. Without it a local terminal takes the
    // locale's codeset, but a door takes CP437 even under a UTF-8 locale, because the locale
    // belongs to the host and not to the caller.
    EXPECT_EQ(profile.characters.name, c.characters);
    // In the door rows DEL is Delete for each type, even for xterm-256color, where it is Backspace
    // locally. Locally the type decides: Delete for ansi, syncterm, ansi-bbs and pc3, Backspace
    // for the others in the table.
    EXPECT_EQ(profile.keyboard.deleteByte, c.deleteByte);
    EXPECT_FALSE(profile.characterSetRefusal);
    // Only the presence of a notice is checked here; its wording has a test of its own.
    EXPECT_EQ(profile.unknownTerminalNotice.has_value(), c.notice);
  }
}

TEST(TerminalProfileLoaderTest, TheNoticeNamesTheSettingAndWhatWasDrawnFor) {
  const TerminalEnvironment local{.term = "netmeridian-unknown"};
  // An empty optional is unequal to any text, so a missing notice fails the comparison without
  // being dereferenced.
  EXPECT_EQ(LoadTerminalProfile(local, TerminalPlace::kLocal).unknownTerminalNotice,
            "TERM=netmeridian-unknown is not in the terminfo database; it was taken for a plain "
            "ANSI terminal");
  // In a door the type came from NETMERIDIAN_TERM, so the notice has to name that variable and not
  // TERM, which holds a type that terminfo has. The fallback it reports differs as well: ANSI-BBS
  // here, plain ANSI locally.
  const TerminalEnvironment door{.term = "xterm", .callerTerm = "netmeridian-caller"};
  EXPECT_EQ(LoadTerminalProfile(door, TerminalPlace::kDoor).unknownTerminalNotice,
            "NETMERIDIAN_TERM=netmeridian-caller is not in the terminfo database; the caller's "
            "terminal was taken for an ANSI-BBS terminal");
}

// What an ANSI-BBS caller's terminal gets: the moves, colours and erases,
// nothing an ANSI-BBS client does not take.
TEST(TerminalProfileLoaderTest, TheAnsiBbsProfile) {
  // Taken straight from the function, without an environment or a terminfo lookup, so the result
  // does not depend on the entries installed.
  const TerminalCapabilities bbs = AnsiBbsCapabilities();
  EXPECT_TRUE(bbs.canAddressCursor);
  // An erase fills with the current background colour, so a coloured area can be cleared without
  // writing blanks over it.
  EXPECT_TRUE(bbs.backgroundColourErase);
  EXPECT_TRUE(bbs.eraseCharacters && bbs.eraseToLineEnd && bbs.eraseToScreenEnd);
  EXPECT_TRUE(bbs.bold && bbs.blink);
  EXPECT_FALSE(bbs.repeatCharacter);
  // There is no move to a column or a row alone, so an absolute move has to give both, by the
  // cursor addressing checked above.
  EXPECT_FALSE(bbs.columnAddress || bbs.rowAddress);
  EXPECT_EQ(bbs.keypadTransmit, "");
  EXPECT_EQ(bbs.keypadLocal, "");
  EXPECT_EQ(bbs.cursorShapes, CursorShapeForm::kNone);
  EXPECT_TRUE(bbs.keys.empty());
  // This pair starts and stops passing the output on to a printer at the terminal. It is the same
  // pair that xterm-256color has in its entry.
  EXPECT_EQ(bbs.printerOn, "\x1b[5i");
  EXPECT_EQ(bbs.printerOff, "\x1b[4i");
}

TEST(TerminalProfileLoaderTest, ACharacterSetIconvDoesNotKnowIsKeptForTheConsoleToRefuse) {
  // A set named by NETMERIDIAN_CHARSET is checked in the same way in both places, and a door does
  // not quietly go back to CP437.
  for (const TerminalPlace place : {TerminalPlace::kLocal, TerminalPlace::kDoor}) {
    const TerminalEnvironment environment{.term = "xterm-256color",
                                          .characterSet = "NO-SUCH-SET"};
    const TerminalProfile profile = LoadTerminalProfile(environment, place);
    EXPECT_EQ(profile.characterSetRefusal,
              "NETMERIDIAN_CHARSET=NO-SUCH-SET is no character set that iconv can convert to");
    // ASCII takes the place of the refused set, so the profile is still complete. The name alone
    // does not show that anything is wrong; callers have to look at characterSetRefusal.
    EXPECT_EQ(profile.characters.name, AsciiCharacterSet().name);
  }
  // A locale whose codeset iconv cannot convert to is plain ASCII, no fault.
  const TerminalEnvironment odd{.term = "xterm-256color", .localeCodeset = "NO-SUCH-CODESET"};
  const TerminalProfile profile = LoadTerminalProfile(odd, TerminalPlace::kLocal);
  EXPECT_FALSE(profile.characterSetRefusal);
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
    // Only TERM is set and the place is local, so nothing goes before the entry that TERM names.
    const TerminalEnvironment environment{.term = test.term};
    const TerminalCapabilities capabilities =
        LoadTerminalProfile(environment, TerminalPlace::kLocal).capabilities;
    // A type that is not found still gets capabilities, those of a plain ANSI terminal, but they
    // name no printer and are not xterm-like.
    EXPECT_EQ(capabilities.known, test.found);
    EXPECT_EQ(capabilities.printerOn, test.printerOn);
    EXPECT_EQ(capabilities.printerOff, test.printerOff);
    // This is independent of the printer: vt100 has one and is not xterm-like.
    EXPECT_EQ(capabilities.xtermLike, test.xtermLike);
  }
}

// ESC is a key of its own and also the first byte of other keys' sequences, so the time waited
// after it decides which of them was meant. A delay set explicitly comes first, then any sign of a
// remote session, then the local value.
TEST(TerminalProfileLoaderTest, TheKeyboardOfTheSession) {
  const auto timeout = [](const TerminalEnvironment& environment, TerminalPlace place) {
    return LoadTerminalProfile(environment, place).keyboard.escapeTimeoutMilliseconds;
  };
  const TerminalEnvironment local{.term = "xterm-256color"};
  EXPECT_EQ(timeout(local, TerminalPlace::kLocal), kLocalEscapeTimeoutMilliseconds);
  // The environment is the one of the check before, so the door alone makes the session remote.
  EXPECT_EQ(timeout(local, TerminalPlace::kDoor), kRemoteEscapeTimeoutMilliseconds);
  const TerminalEnvironment ssh{.term = "xterm-256color",
                                .sshConnection = "10.0.0.2 50022 10.0.0.1 22"};
  // The place is still local; the SSH connection is enough to get the remote timeout.
  EXPECT_EQ(timeout(ssh, TerminalPlace::kLocal), kRemoteEscapeTimeoutMilliseconds);
  const TerminalEnvironment delayed{.term = "xterm-256color",
                                    .escapeDelay = "40",
                                    .sshConnection = "10.0.0.2 50022 10.0.0.1 22"};
  // The text "40" is read as the number 40 and goes before the remote timeout, which the same SSH
  // connection gave without it.
  EXPECT_EQ(timeout(delayed, TerminalPlace::kLocal), 40);
  const TerminalEnvironment telnet{.term = "vt100", .remoteHost = "caller.example"};
  // A remote host name, as a telnet login has it, counts like an SSH connection.
  EXPECT_EQ(timeout(telnet, TerminalPlace::kLocal), kRemoteEscapeTimeoutMilliseconds);
}

// A set iconv does not know, and sets that would turn the screen's ASCII
// into other bytes (EBCDIC), into several bytes each (the UTF-16 and
// UTF-32 families, UTF-7's ESC) or lack some of it (the German ISO 646,
// which has a section sign where ASCII has "@"): kept for the console to
// refuse, naming the setting.
TEST(TerminalProfileLoaderTest, CharacterSetsThatIconvLacksOrThatChangeAsciiAreRefused) {
  struct RefusedSet {
    const char* name;
    const char* why;
  };
  // ESC is tried before "@", because each cursor and colour sequence starts with it. UTF-16LE
  // turns the byte 1B into 1B 00, and IBM037 turns it into 27. ISO646-DE keeps ESC and fails only
  // at "@".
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
    const TerminalEnvironment environment{.term = "xterm-256color", .characterSet = set.name};
    const TerminalProfile profile = LoadTerminalProfile(environment, TerminalPlace::kLocal);
    // Stops the test if there is no refusal, since the next check dereferences it.
    ASSERT_TRUE(profile.characterSetRefusal);
    // Position 0 means that the refusal begins with this text. More may follow the reason.
    EXPECT_EQ(profile.characterSetRefusal->find("NETMERIDIAN_CHARSET=" + std::string(set.name) +
                                                " " + set.why),
              0u)
        << *profile.characterSetRefusal;
  }
  // Sets that keep ASCII as it is are taken, whatever they do above it.
  for (const char* name : {"ISO-8859-1", "KOI8-R", "CP437", "CP850", "EUC-JP", "SHIFT_JIS"}) {
    SCOPED_TRACE(name);
    const TerminalEnvironment environment{.term = "xterm-256color", .characterSet = name};
    // EUC-JP and SHIFT_JIS use two bytes for a kanji and are taken all the same, so a set is not
    // refused merely for having characters of several bytes.
    EXPECT_FALSE(LoadTerminalProfile(environment, TerminalPlace::kLocal).characterSetRefusal);
  }
}

}  // namespace
}  // namespace netmeridian
