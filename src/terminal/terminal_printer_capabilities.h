#pragma once

#include <string>

namespace netmeridian {

// What a terminal's terminfo entry says about a printer attached to it.
struct TerminalPrinterCapabilities {
  bool entryFound = false;
  std::string printerOn;   // mc5 (prtr_on), padding removed; empty when absent
  std::string printerOff;  // mc4 (prtr_off)
  // xterm or a terminal that follows it: the entry has xterm's own
  // extensions, the XT flag (tmux's mark of an xterm-compatible terminal),
  // XM or SGR mouse reports (kmous "\E[<"). Such terminals take ESC [ 5 i
  // and ESC [ 4 i as xterm does.
  bool xtermLike = false;
};

// Looks `termName` up in the terminfo database (TERMINFO and TERMINFO_DIRS
// as the ncurses library reads them), through the same reader as the
// screen's capabilities. Touches no terminal.
TerminalPrinterCapabilities ReadTerminalPrinterCapabilities(const std::string& termName);

}  // namespace netmeridian
