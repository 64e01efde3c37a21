#include "printer/device_printer_port.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "printer/printer_messages.h"
#include "printer/printer_wait.h"
#include "shell/program_exit.h"

namespace netmeridian {

DevicePrinterPort::DevicePrinterPort(std::string destination, PrinterWait& wait)
    : destination_(std::move(destination)), wait_(wait) {
  // O_NOCTTY: a printer that happens to be a terminal device must not become
  // our controlling terminal.
  descriptor_ = ::open(destination_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC,
                       0600);
  if (descriptor_ < 0) {
    throw ProgramExit{kExitFailure, PrinterErrorMessage(errno, destination_),
                      ExitReason::kPrinterFault};
  }
  MakePrinterNonBlocking(descriptor_);
}

DevicePrinterPort::~DevicePrinterPort() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

void DevicePrinterPort::Send(std::string_view bytes) {
  if (const int error = wait_.Write(descriptor_, bytes); error != 0) {
    throw ProgramExit{kExitFailure, PrinterErrorMessage(error, destination_),
                      ExitReason::kPrinterFault};
  }
}

}  // namespace netmeridian
