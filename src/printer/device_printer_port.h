#pragma once

#include <string>
#include <string_view>

#include "printer/printer_wait.h"
#include "shell/printer.h"

namespace netmeridian {

// A printer reached as a character device or a file. A file is appended
// to, never truncated, and created readable and writable by its owner only,
// since a printout holds a social security number, a card number and a
// password. Every Send is written out at once, so whatever the program has
// sent is on the device when it ends, whichever way it ends.
class DevicePrinterPort : public PrinterPort {
 public:
  // Opens the destination; a failure ends the program (ProgramExit, 1).
  DevicePrinterPort(std::string destination, PrinterWait& wait);
  ~DevicePrinterPort() override;
  DevicePrinterPort(const DevicePrinterPort&) = delete;
  DevicePrinterPort& operator=(const DevicePrinterPort&) = delete;

  void Send(std::string_view bytes) override;

  const std::string& Destination() const { return destination_; }

 private:
  std::string destination_;
  PrinterWait& wait_;
  int descriptor_ = -1;
};

}  // namespace netmeridian
