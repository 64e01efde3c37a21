#pragma once

#include <string>

#include "support/memory_console.h"
#include "vt/cp437.h"
#include "vt/terminal_renderer.h"
#include "vt/vt_screen.h"

// What the renderer tests check the emulated terminal against.
namespace netmeridian::test_support {

inline TerminalCapabilities WithoutBackgroundColourErase(TerminalCapabilities capabilities) {
  capabilities.backgroundColourErase = false;
  return capabilities;
}
// An ANSI terminal as the "ansi" entry has it: 8 colours, no background
// colour erase, the repeat sequence.
inline TerminalCapabilities AnsiEntryCapabilities() {
  TerminalCapabilities capabilities = BuiltInAnsiCapabilities();
  capabilities.known = true;
  capabilities.repeatCharacter = true;
  return capabilities;
}

inline const TerminalProfile kXtermUtf8{XtermCapabilities(), Utf8CharacterSet()};
inline const TerminalProfile kXtermAscii{XtermCapabilities(), AsciiCharacterSet()};
inline const TerminalProfile kLinuxUtf8{LinuxConsoleCapabilities(), Utf8CharacterSet()};
inline const TerminalProfile kLinuxAscii{LinuxConsoleCapabilities(), AsciiCharacterSet()};
// GNU screen: erased cells take its default colours.
inline const TerminalProfile kScreenUtf8{WithoutBackgroundColourErase(XtermCapabilities()),
                                         Utf8CharacterSet()};
inline const TerminalProfile kAnsiUtf8{AnsiEntryCapabilities(), Utf8CharacterSet()};
inline const TerminalProfile kMonochromeUtf8{MonochromeCapabilities(), Utf8CharacterSet()};
// A BBS caller's terminal: no repeat, no column or row position.
inline const TerminalProfile kAnsiBbsUtf8{AnsiBbsCapabilities(), Utf8CharacterSet()};
inline const TerminalProfile kAllProfiles[] = {kXtermUtf8,  kXtermAscii, kLinuxUtf8,
                                               kLinuxAscii, kScreenUtf8, kAnsiUtf8,
                                               kMonochromeUtf8, kAnsiBbsUtf8};

// The terminal colour (0-7 normal, 8-15 bright) that a DOS colour must show
// as: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown (the
// terminal's yellow), 7 light grey; 8-15 the bright ones.
inline int ExpectedTerminalColour(int dosColour) {
  static const int kTable[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kTable[dosColour & 7] + (dosColour & 8);
}

// The colour a VtScreen cell shows, with bold as brightness where the
// terminal has 8 colours.
inline int ShownForeground(const VtScreen::Cell& cell, const TerminalCapabilities& capabilities) {
  if (capabilities.colours == ColourDepth::kEight && cell.bold && cell.foreground < 8) {
    return cell.foreground + 8;
  }
  return cell.foreground;
}

inline std::string ExpectedGlyph(const TerminalProfile& profile, std::uint8_t code) {
  return profile.characters.input == CharacterSet::Input::kUtf8
             ? std::string(cp437::ToUtf8(code))
             : std::string(1, cp437::ToAscii(code));
}

// Compares every cell and the cursor of what the terminal shows with the
// model (with insert mode's marker where the terminal has no cursor
// shapes); returns the first difference.
std::string Difference(const VtScreen& terminal, const ScreenModel& model,
                       const TerminalProfile& profile);

// Cells outside the 80x25 area of a larger terminal must keep the
// terminal's own colours; returns the first that does not.
std::string OutsideDifference(const VtScreen& terminal, int rows, int columns);

// A blue screen as the program starts with, drawn once on a terminal.
struct DrawnScreen {
  explicit DrawnScreen(const TerminalProfile& profile = kXtermUtf8, int rows = 25,
                       int columns = 80)
      : renderer(profile), terminal(rows, columns, profile.capabilities.backgroundColourErase) {
    console.SetColor(kNormalColours);
    console.ClearScreen();
    terminal.Feed(renderer.StartSequence());
    Draw();
  }
  std::string Draw() {
    const std::string bytes = renderer.Frame(console.Screen());
    terminal.Feed(bytes);
    return bytes;
  }
  std::string Mismatch() const {
    return Difference(terminal, console.Screen(), renderer.Profile());
  }

  MemoryConsole console;
  TerminalRenderer renderer;
  VtScreen terminal;
};

}  // namespace netmeridian::test_support
