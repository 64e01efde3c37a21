#pragma once

#include <string>
#include <string_view>

#include "printer/printer_destination.h"
#include "printer/printer_terminal.h"

namespace netmeridian {

// The printout sent to the caller as a file ("zmodem:NAME"), the way
// bulletin board callers receive files: collected in memory, then sent at
// Close by the program's own ZMODEM sender (ZmodemSender) over the caller's
// terminal. No file holds it while it waits or goes. Only a printout that
// did not reach the caller is written to a file, readable and writable by
// its owner only, in a private folder under TMPDIR (or /tmp); where it is
// goes to the system log, never to the caller's screen. Such files are
// removed by a later run once a week old.
class ZmodemPrinterPort : public ClosablePrinterPort {
 public:
  // `destination` is the whole value, "zmodem:NAME". A NAME that is no
  // plain file name ends the program here ("Device unavailable", 1).
  // `terminal` must outlive the port.
  ZmodemPrinterPort(std::string destination, PrinterTerminal& terminal);

  void Send(std::string_view bytes) override;
  // Sends the file when something was printed, under a notice that names it
  // and the keys of the wait: until the caller's program answers, R offers
  // the file again and Ctrl+C calls the transfer off (the ZMODEM cancel
  // goes to the caller's program; status 130). The session's time and idle
  // limits rule the wait. Anything but the caller's program acknowledging
  // the whole file ends the program ("Device fault", status 1, or the
  // status of the signal or limit that ended it) with the printout kept.
  void Close() override;

 private:
  enum class Offer { kDone, kAgain, kCancelled };
  // One offer of the file, until it ends or the caller presses R.
  Offer OfferFile(const PrinterTerminal::Line& line);
  // Writes the printout to a private file; its path, or why it could not
  // be kept, for the system log.
  std::string KeepPrintout() const;
  [[noreturn]] void Fail(int status, std::string_view name, std::string detail) const;

  std::string destination_;
  std::string name_;
  PrinterTerminal& terminal_;
  std::string temporaryRoot_;
  std::string printout_;
  int outcome_ = 0;  // the sender's Outcome, once an offer has ended
  bool finished_ = false;
};

}  // namespace netmeridian
