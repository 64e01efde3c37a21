#pragma once

#include <string>
#include <vector>

namespace netmeridian {

// How many colours the terminal shows, as far as the screen needs them.
enum class ColourDepth {
  kNone,     // monochrome: bold, blink and reverse video only
  kEight,    // SGR 30-37 and 40-47; a bright foreground is bold
  kSixteen,  // SGR 90-97 as well (16 colours or more)
};

// How the cursor's shape is set.
enum class CursorShapeForm {
  kNone,          // not at all
  kDecscusr,      // ESC [ n SP q, as xterm and its kin take it
  kLinuxConsole,  // ESC [ ? n c
  kEntry,         // the terminal's own strings (`lineCursor`, `blockCursor`, `defaultCursor`)
};

// A byte string a key of the terminal sends and the key text it stands for.
struct KeyString {
  std::string bytes;
  std::string key;
};

// What a terminal can do, as plain data: the POSIX side fills it from the
// terminfo database; the renderer and the key decoder take it as it is.
// Every string is complete and ready to send.
struct TerminalCapabilities {
  // False for a terminal the database does not know, which is given the
  // built-in ANSI profile.
  bool known = true;
  bool canAddressCursor = true;
  ColourDepth colours = ColourDepth::kSixteen;
  // Erased cells take the background colour in force.
  bool backgroundColourErase = true;
  // The attributes the terminal shows: SGR 1, 5 and 7.
  bool bold = true;
  bool blink = true;
  bool reverse = true;

  // The erases and moves of ECMA-48 that the terminal takes.
  bool eraseCharacters = true;   // ESC [ n X
  bool eraseToLineEnd = true;    // ESC [ K
  bool eraseToScreenEnd = true;  // ESC [ J and ESC [ 2 J
  bool columnAddress = true;     // ESC [ n G
  bool rowAddress = true;        // ESC [ n d
  // ESC [ n b repeats the character before it n more times.
  bool repeatCharacter = false;
  // With auto-wrap on, a glyph written in the last column takes the cursor
  // on to the next row (terminfo's am): at once, or as xterm does, when the
  // next glyph comes.
  bool autoMargins = true;

  // Sent when the program takes the terminal and when it gives it back.
  std::string keypadTransmit;  // keys send what the key strings below say
  std::string keypadLocal;
  std::string autoWrapOff = "\x1b[?7l";
  std::string autoWrapOn = "\x1b[?7h";
  std::string cursorInvisible = "\x1b[?25l";
  std::string cursorVisible = "\x1b[?25h";

  CursorShapeForm cursorShapes = CursorShapeForm::kDecscusr;
  // With kEntry: the thin line, the full block and the terminal's default.
  std::string lineCursor;
  std::string blockCursor;
  std::string defaultCursor;

  // Keys the terminal's entry names, beside the built-in sequences.
  std::vector<KeyString> keys;

  // A printer on the terminal: its transparent-printing controls mc5 and
  // mc4 (empty when absent), and whether the terminal follows xterm (the XT
  // flag, XM or SGR mouse reports), which takes ESC [ 5 i and ESC [ 4 i.
  std::string printerOn;
  std::string printerOff;
  bool xtermLike = false;
};

// An xterm as the program has always assumed: 16 colours, every erase and
// move, DECSCUSR for the cursor's shape.
TerminalCapabilities XtermCapabilities();
// The Linux console: 8 colours, its own cursor form.
TerminalCapabilities LinuxConsoleCapabilities();
// For a terminal the database does not know: a plain ANSI terminal as the
// PC's ANSI driver was one: 8 colours, bright as bold, the CSI moves, the
// erases to the line's and screen's end, no background colour erase.
TerminalCapabilities BuiltInAnsiCapabilities();
// The terminal of a BBS caller, as the ANSI-BBS clients (SyncTERM and its
// kin, the PC's ANSI driver before them) are: the CSI cursor position, SGR
// colours (8, bright as bold) with blink, the erases to the line's and the
// screen's end and of n characters, each in the colours in force; code
// page 437 glyphs. Nothing beyond: no repeat (ESC [ n b), no column or row
// position, no keypad or cursor-key modes (ESC [ ? 1 h, ESC =), no cursor
// shapes. Its printer takes ESC [ 5 i and ESC [ 4 i.
TerminalCapabilities AnsiBbsCapabilities();
// A monochrome terminal with bold, blink and reverse video.
TerminalCapabilities MonochromeCapabilities();

}  // namespace netmeridian
