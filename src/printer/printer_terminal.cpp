/*
 * Finds the bytes that switch a terminal's printer on and off: one step copies what the profile
 * says, the next chooses the controls or none.
 */
#include "printer/printer_terminal.h"

namespace netmeridian {

TerminalPrinterEntry TerminalPrinterEntryOf(const TerminalProfile& profile) {
  TerminalPrinterEntry entry;
  entry.termName = profile.termName.value_or("");
  entry.found = profile.capabilities.known;
  entry.printerOn = profile.capabilities.printerOn;
  entry.printerOff = profile.capabilities.printerOff;
  entry.xtermLike = profile.capabilities.xtermLike;
  return entry;
}

std::optional<TransparentPrintControls> TransparentPrintControlsFor(
    const TerminalPrinterEntry& entry) {
  if (!entry.found) return std::nullopt;
  const bool hasPrinter = !entry.printerOn.empty() || !entry.printerOff.empty();
  if (!hasPrinter && !entry.xtermLike) return std::nullopt;
  // An entry with only printerOn keeps it and gets kAnsiPrinterOff, so the result has both
  // controls.
  return TransparentPrintControls{
      entry.printerOn.empty() ? std::string(kAnsiPrinterOn) : entry.printerOn,
      entry.printerOff.empty() ? std::string(kAnsiPrinterOff) : entry.printerOff};
}

}  // namespace netmeridian
