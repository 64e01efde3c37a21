/*
 * Reduces a terminal's terminfo entry to the fields printing needs; without an entry the defaults
 * stand.
 */
#include "terminal/terminal_printer_capabilities.h"

#include "terminal/terminfo_reader.h"

namespace netmeridian {

TerminalPrinterCapabilities ReadTerminalPrinterCapabilities(const std::string& termName) {
  TerminalPrinterCapabilities printer;
  if (termName.empty()) return printer;
  const std::optional<TerminalCapabilities> entry = ReadTerminfo(termName);
  if (!entry) return printer;
  // Tells an entry that lacks printer strings from no entry at all, since both leave printerOn
  // empty.
  printer.entryFound = true;
  printer.printerOn = entry->printerOn;
  printer.printerOff = entry->printerOff;
  printer.xtermLike = entry->xtermLike;
  return printer;
}

}  // namespace netmeridian
