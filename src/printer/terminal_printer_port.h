#pragma once

#include <string>
#include <string_view>

#include "printer/printer_destination.h"
#include "printer/printer_terminal.h"

namespace netmeridian {

// The printer attached to the caller's terminal ("terminal:"), reached by
// the terminal's transparent printing: between the printer's on and off
// controls the terminal passes every byte to its printer and shows none.
// The printer is switched on with the first byte and stays on while the
// printout goes on, so that the whole printout is one print job for the
// terminals that make a job of each on-off span (PuTTY); it is switched off
// before the console next draws and at Close.
class TerminalPrinterPort : public ClosablePrinterPort {
 public:
  // Reads the terminal's entry through `terminal`; a terminal without a
  // printer that can be reached, or a value with anything after
  // "terminal:", ends the program here ("Device unavailable", 1).
  // `terminal` must outlive the port.
  TerminalPrinterPort(std::string destination, PrinterTerminal& terminal);
  ~TerminalPrinterPort() override;
  TerminalPrinterPort(const TerminalPrinterPort&) = delete;
  TerminalPrinterPort& operator=(const TerminalPrinterPort&) = delete;

  void Send(std::string_view bytes) override;
  void Close() override;

  const TransparentPrintControls& Controls() const { return controls_; }

 private:
  void SwitchOff();

  std::string destination_;
  PrinterTerminal& terminal_;
  TransparentPrintControls controls_;
  bool on_ = false;
};

}  // namespace netmeridian
