#pragma once

#include <string>
#include <string_view>

#include "shell/printer.h"

namespace netmeridian {

// The printer message that a user of a line printer would expect for a
// system error: "Device unavailable", "Device timeout", "Device fault",
// "Out of paper" or "Device I/O error".
std::string_view PrinterErrorName(int error);
// The whole message: the name, the destination and the system's own words.
std::string PrinterErrorMessage(int error, std::string_view destination);

// A printer reached as a character device or a file. A file is appended
// to, never truncated, and created readable and writable by its owner only,
// since a printout holds a social security number, a card number and a
// password. Every Send is written out at once, so whatever the program has
// sent is on the device when it ends, whichever way it ends.
class DevicePrinterPort : public PrinterPort {
 public:
  // Opens the destination; a failure ends the program (ProgramExit, 1).
  explicit DevicePrinterPort(std::string destination);
  ~DevicePrinterPort() override;
  DevicePrinterPort(const DevicePrinterPort&) = delete;
  DevicePrinterPort& operator=(const DevicePrinterPort&) = delete;

  void Send(std::string_view bytes) override;

  const std::string& Destination() const { return destination_; }

 private:
  std::string destination_;
  int descriptor_ = -1;
};

// NETMERIDIAN_PRINTER if set and not empty, otherwise "printer.txt".
std::string PrinterDestinationFromEnvironment();

}  // namespace netmeridian
