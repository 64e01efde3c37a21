/*
 * Gives ready-made profiles, each starting from the struct's defaults, which describe an xterm,
 * and setting only what differs. A changed default therefore reaches every profile that does not
 * override it.
 */
#include "vt/terminal_capabilities.h"

namespace netmeridian {

TerminalCapabilities XtermCapabilities() { return TerminalCapabilities{}; }

TerminalCapabilities LinuxConsoleCapabilities() {
  TerminalCapabilities capabilities;
  capabilities.colours = ColourDepth::kEight;
  capabilities.cursorShapes = CursorShapeForm::kLinuxConsole;
  return capabilities;
}

TerminalCapabilities BuiltInAnsiCapabilities() {
  TerminalCapabilities capabilities;
  capabilities.known = false;
  capabilities.colours = ColourDepth::kEight;
  // On a colour terminal this makes the renderer write blanks as cells, even where an erase is
  // left true.
  capabilities.backgroundColourErase = false;
  capabilities.eraseCharacters = false;
  capabilities.columnAddress = false;
  capabilities.rowAddress = false;
  capabilities.cursorShapes = CursorShapeForm::kNone;
  return capabilities;
}

TerminalCapabilities AnsiBbsCapabilities() {
  TerminalCapabilities capabilities;
  capabilities.colours = ColourDepth::kEight;
  capabilities.columnAddress = false;
  capabilities.rowAddress = false;
  capabilities.repeatCharacter = false;
  capabilities.cursorShapes = CursorShapeForm::kNone;
  capabilities.printerOn = "\x1b[5i";
  capabilities.printerOff = "\x1b[4i";
  return capabilities;
}

TerminalCapabilities MonochromeCapabilities() {
  TerminalCapabilities capabilities;
  capabilities.colours = ColourDepth::kNone;
  // Here the renderer still erases, but only plain blanks: not bright, blinking or reversed.
  capabilities.backgroundColourErase = false;
  return capabilities;
}

}  // namespace netmeridian
