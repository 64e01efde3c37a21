#include "terminal/terminfo_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "shell/console.h"
#include "support/crafted_terminfo.h"

namespace netmeridian {
namespace {

// The first match decides when two entries share the same bytes. The text for no match is longer
// than the one or two bytes of a key, so it cannot pass for one.
std::string KeyFor(const TerminalCapabilities& capabilities, std::string_view bytes) {
  for (const KeyString& key : capabilities.keys) {
    if (key.bytes == bytes) return key.key;
  }
  return "<none>";
}

// What the database's entries say, read through terminfo as the program
// reads them (the entries come with ncurses-base and ncurses-term).
struct EntryCase {
  const char* term;
  // The depth the program works with, not the entry's own count: xterm-256color is expected as
  // kSixteen.
  ColourDepth colours;
  bool backgroundColourErase;
  CursorShapeForm cursorShapes;
  const char* keypadTransmit;
  bool repeatCharacter;
  bool eraseCharacters;
  bool columnAddress;
  const char* autoWrapOff;
};

TEST(TerminfoReaderTest, EachEntryGivesWhatItOffers) {
  // Rows are filled by position, and three bools stand side by side, so reordering the fields of
  // EntryCase would still compile but change what the rows mean.
  const EntryCase cases[] = {
      {"xterm-256color", ColourDepth::kSixteen, true, CursorShapeForm::kEntry,
       "\x1b[?1h\x1b=", true, true, true, "\x1b[?7l"},
      {"st-256color", ColourDepth::kSixteen, true, CursorShapeForm::kEntry, "\x1b[?1h\x1b=", false,
       true, true, "\x1b[?7l"},
      {"rxvt-unicode-256color", ColourDepth::kSixteen, true, CursorShapeForm::kDecscusr,
       "\x1b=", false, true, true, "\x1b[?7l"},
      {"putty-256color", ColourDepth::kSixteen, true, CursorShapeForm::kDecscusr,
       "\x1b[?1h\x1b=", true, true, true, "\x1b[?7l"},
      {"linux", ColourDepth::kEight, true, CursorShapeForm::kLinuxConsole, "", false, true, true,
       "\x1b[?7l"},
      // 16 colours, but the bright ones as bold.
      {"linux-16color", ColourDepth::kEight, true, CursorShapeForm::kLinuxConsole, "", false, true,
       true, "\x1b[?7l"},
      {"ansi", ColourDepth::kEight, false, CursorShapeForm::kNone, "", true, true, true,
       "\x1b[?7l"},
      {"pc3", ColourDepth::kEight, false, CursorShapeForm::kNone, "", false, false, false,
       "\x1b[?7l"},
      // Its strings carry padding ("$<2>"), which is left out.
      {"vt100", ColourDepth::kNone, false, CursorShapeForm::kNone, "\x1b[?1h\x1b=", false, false,
       false, "\x1b[?7l"},
      {"xterm-mono", ColourDepth::kNone, false, CursorShapeForm::kDecscusr, "\x1b[?1h\x1b=", false,
       false, false, "\x1b[?7l"},
  };
  for (const EntryCase& entry : cases) {
    SCOPED_TRACE(entry.term);
    const std::optional<TerminalCapabilities> read = ReadTerminfo(entry.term);
    // A missing entry ends the whole test here, before the optional is dereferenced; the rows
    // after it are then not checked.
    ASSERT_TRUE(read.has_value());
    EXPECT_TRUE(read->known);
    EXPECT_TRUE(read->canAddressCursor);
    EXPECT_EQ(read->colours, entry.colours);
    EXPECT_EQ(read->backgroundColourErase, entry.backgroundColourErase);
    EXPECT_EQ(read->cursorShapes, entry.cursorShapes);
    EXPECT_EQ(read->keypadTransmit, entry.keypadTransmit);
    EXPECT_EQ(read->repeatCharacter, entry.repeatCharacter);
    EXPECT_EQ(read->eraseCharacters, entry.eraseCharacters);
    EXPECT_EQ(read->columnAddress, entry.columnAddress);
    EXPECT_EQ(read->autoWrapOff, entry.autoWrapOff);
    // The strings that enter and leave keypad mode must come as a pair: with only the first, the
    // terminal could not be put back.
    EXPECT_EQ(read->keypadLocal.empty(), read->keypadTransmit.empty());
    EXPECT_TRUE(read->bold && read->reverse);
    for (const KeyString& key : read->keys) {
      // Padding is a delay meant for output. A key never sends it, so a key string that still held
      // it would not match the typed bytes.
      EXPECT_EQ(key.bytes.find("$<"), std::string::npos) << "padding in a key string";
    }
  }
}

TEST(TerminfoReaderTest, CursorStringsOfTheEntries) {
  // xterm's Ss and Se: the blinking underline and block, its steady block
  // to end with.
  const std::optional<TerminalCapabilities> xterm = ReadTerminfo("xterm-256color");
  ASSERT_TRUE(xterm);
  EXPECT_EQ(xterm->lineCursor, "\x1b[3 q");
  EXPECT_EQ(xterm->blockCursor, "\x1b[1 q");
  EXPECT_EQ(xterm->defaultCursor, "\x1b[2 q");
  // Mode 12 off stops the blinking and mode 25 on shows the cursor.
  EXPECT_EQ(xterm->cursorVisible, "\x1b[?12l\x1b[?25h");
  // The Linux console's strings show and hide through its own cursor form.
  const std::optional<TerminalCapabilities> linuxConsole = ReadTerminfo("linux");
  ASSERT_TRUE(linuxConsole);
  EXPECT_EQ(linuxConsole->cursorInvisible, "\x1b[?25l\x1b[?1c");
  // vt100 cannot hide its cursor.
  const std::optional<TerminalCapabilities> vt100 = ReadTerminfo("vt100");
  ASSERT_TRUE(vt100);
  EXPECT_EQ(vt100->cursorInvisible, "");
  EXPECT_EQ(vt100->cursorVisible, "");
}

// Whether a glyph in the last column takes the cursor on to the next row
// with auto-wrap on (am), which lets the renderer run a row into the next.
TEST(TerminfoReaderTest, AutomaticMarginsAsTheEntrySays) {
  const std::pair<const char*, bool> cases[] = {
      {"xterm-256color", true}, {"ansi", true}, {"vt100", true}, {"linux", true}, {"vt52", false},
  };
  for (const auto& [term, margins] : cases) {
    SCOPED_TRACE(term);
    const std::optional<TerminalCapabilities> read = ReadTerminfo(term);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->autoMargins, margins);
  }
}

TEST(TerminfoReaderTest, KeyStringsOfTheEntries) {
  struct KeyCase {
    const char* term;
    const char* bytes;
    // A std::string, because an extended key starts with a NUL byte and would be cut to nothing as
    // a C string.
    std::string key;
  };
  // The same key has different bytes from one entry to the next: Home is ESC O H for xterm and ESC
  // [ 7 ~ for rxvt.
  const KeyCase cases[] = {
      {"xterm-256color", "\x1bOA", keys::Extended(keys::kScanUp)},
      {"xterm-256color", "\x1b[3~", keys::Extended(keys::kScanDelete)},
      {"xterm-256color", "\x1bOH", keys::Extended(keys::kScanHome)},
      {"xterm-256color", "\x7f", keys::Ordinary(keys::kBackspace)},
      {"xterm-256color", "\x1b[24~", keys::Extended(134)},  // F12
      // Keypad digits in transmit mode.
      {"xterm-256color", "\x1bOp", "0"},
      {"st-256color", "\x1b[4~", keys::Extended(keys::kScanEnd)},
      {"rxvt-unicode-256color", "\x1b[7~", keys::Extended(keys::kScanHome)},
      {"linux", "\x1b[[A", keys::Extended(keys::kScanF1)},
      {"ansi", "\x1b[L", keys::Extended(keys::kScanInsert)},
      {"ansi", "\x08", keys::Ordinary(keys::kBackspace)},
      {"pc3", "\x1b[G", keys::Extended(keys::kScanPageDown)},
      {"pc3", "\x1b[I", keys::Extended(keys::kScanPageUp)},
      {"vt100", "\x1bOP", keys::Extended(keys::kScanF1)},
  };
  for (const KeyCase& key : cases) {
    SCOPED_TRACE(std::string(key.term) + " " + ::testing::PrintToString(std::string(key.bytes)));
    const std::optional<TerminalCapabilities> read = ReadTerminfo(key.term);
    ASSERT_TRUE(read);
    EXPECT_EQ(KeyFor(*read, key.bytes), key.key);
  }
}

// Two outcomes are kept apart: a name without an entry gives no value at all, while dumb gives a
// value that says the cursor cannot be addressed.
TEST(TerminfoReaderTest, UnknownEntriesAndTerminalsWithoutCursorAddressing) {
  EXPECT_FALSE(ReadTerminfo("netmeridian-no-such-terminal").has_value());
  EXPECT_FALSE(ReadTerminfo("").has_value());
  const std::optional<TerminalCapabilities> dumb = ReadTerminfo("dumb");
  ASSERT_TRUE(dumb);
  EXPECT_FALSE(dumb->canAddressCursor);
  EXPECT_EQ(dumb->colours, ColourDepth::kNone);
}

TEST(TerminfoReaderTest, HardcopyTerminalsCannotAddressTheCursor) {
  // ncurses declines tty33 (hc) outright; it is a terminal the database
  // knows all the same, and one without a screen.
  for (const char* term : {"tty33", "glasstty"}) {
    SCOPED_TRACE(term);
    const std::optional<TerminalCapabilities> read = ReadTerminfo(term);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->known);
    EXPECT_FALSE(read->canAddressCursor);
  }
}

// An xterm entry in which one parameterised capability wants a string
// parameter: the capability counts as absent, the rest of the entry as
// xterm's, and nothing crashes.
struct CraftedCase {
  // Name and value are in terminfo source form; the doubled backslash in the rows leaves \E for
  // the escape character.
  const char* capability;
  const char* value;
};

TEST(TerminfoReaderTest, CapabilitiesWithStringParametersCountAsAbsent) {
  // One string operation is enough to refuse a capability, wherever it stands. The rep row uses
  // its second parameter as a number, but its first goes to %s; the hpa row adds 1 to a number and
  // then takes the sum as a string.
  const CraftedCase cases[] = {
      {"cup", "\\E[%p1%s;%p2%dH"},
      {"cup", "\\E[%p1%d;%p2%lH"},
      {"Ss", "\\E[%p1%s q"},
      {"rep", "%p1%s\\E[%p2%{1}%-%db"},
      {"setaf", "\\E[3%p1%:-3sm"},
      {"hpa", "\\E[%p1%{1}%+%sG"},
  };
  for (const CraftedCase& crafted : cases) {
    SCOPED_TRACE(std::string(crafted.capability) + "=" + crafted.value);
    const test_support::CraftedTerminfo entry("xterm-256color", "netmeridian-crafted",
                                              {{crafted.capability, crafted.value}});
    // Checked before TERMINFO is set, so that leaving the test here does not change the
    // environment for later reads.
    ASSERT_EQ(entry.Problem(), "");
    ::setenv("TERMINFO", entry.Folder().c_str(), 1);
    const std::optional<TerminalCapabilities> read = ReadTerminfo("netmeridian-crafted");
    ::unsetenv("TERMINFO");
    ASSERT_TRUE(read);
    const std::string capability = crafted.capability;
    // Each of these checks expects false only in the row that spoils its own capability. In the Ss
    // row the cursor shape form must differ from kEntry, while the other four still hold.
    EXPECT_EQ(read->canAddressCursor, capability != "cup");
    EXPECT_EQ(read->repeatCharacter, capability != "rep");
    EXPECT_EQ(read->cursorShapes == CursorShapeForm::kEntry, capability != "Ss");
    EXPECT_EQ(read->colours == ColourDepth::kSixteen, capability != "setaf");
    EXPECT_EQ(read->columnAddress, capability != "hpa");
    EXPECT_EQ(read->eraseCharacters, true) << "the rest of the entry is read as it is";
  }
}

TEST(TerminfoReaderTest, PaddingIsLeftOut) {
  EXPECT_EQ(WithoutPadding("\x1b[m\x0f$<2>"), "\x1b[m\x0f");
  // The flags after the number, * and /, belong to the padding and go with it.
  EXPECT_EQ(WithoutPadding("$<5*/>\x1b[H"), "\x1b[H");
  // Only a complete $<...> is removed; a lone dollar sign or an unclosed $< stays as text.
  EXPECT_EQ(WithoutPadding("a$b$<"), "a$b$<");
  // The printer controls as entries give them.
  EXPECT_EQ(WithoutPadding("\x1b[5i$<5>"), "\x1b[5i");
  EXPECT_EQ(WithoutPadding("\x1b[5i$<"), "\x1b[5i$<");
  EXPECT_EQ(WithoutPadding(""), "");
}

}  // namespace
}  // namespace netmeridian
