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
//
// Many terminals ignore the printer controls when they have no printer, and
// show the printout on the screen. So when the printer is first checked
// (Check, which the signup calls before its form; at the first byte at the
// latest) the terminal is asked for its printer's status: a printer that is
// ready is printed on; one that is not ready gets nothing ("Device
// unavailable", status 1). A terminal that says it has none or does not
// answer has the caller asked whether a printer is attached, since some
// that print say they have none (xterm with a printerCommand); no ends the
// program as above. After a printout the screen is drawn again in full, and
// after one the terminal did not confirm its screen and scrollback are
// cleared first.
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
  void Check() override;
  void Close() override;

 private:
  void SwitchOff();

  std::string destination_;
  PrinterTerminal& terminal_;
  TransparentPrintControls controls_;
  bool on_ = false;
  bool checked_ = false;
  // The terminal answered that its printer is ready.
  bool confirmed_ = false;
};

}  // namespace netmeridian
