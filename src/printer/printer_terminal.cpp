#include "printer/printer_terminal.h"

namespace netmeridian {

std::optional<TransparentPrintControls> TransparentPrintControlsFor(
    const TerminalPrinterEntry& entry) {
  if (!entry.found) return std::nullopt;
  const bool hasPrinter = !entry.printerOn.empty() || !entry.printerOff.empty();
  if (!hasPrinter && !entry.xtermLike) return std::nullopt;
  return TransparentPrintControls{
      entry.printerOn.empty() ? std::string(kAnsiPrinterOn) : entry.printerOn,
      entry.printerOff.empty() ? std::string(kAnsiPrinterOff) : entry.printerOff};
}

}  // namespace netmeridian
