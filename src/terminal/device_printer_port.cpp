/*
 * Opens the destination once, switches the descriptor to non-blocking and passes each piece of the
 * printout to WritePrinterBytes. A failed open or a nonzero result from a write becomes a
 * ProgramExit, whose text joins a line printer's wording with the system's own.
 */
#include "terminal/device_printer_port.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "shell/program_exit.h"
#include "terminal/printer_wait.h"

namespace netmeridian {

std::string_view PrinterErrorName(int error) {
  switch (error) {
    // A full disk, a used-up quota or a file at its size limit is how a destination that is a file
    // runs out of paper.
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
      return "Out of paper";
    case ETIMEDOUT:
    // On a non-blocking descriptor EAGAIN means that no more bytes were taken for now, so it
    // shares the timeout's name.
    case EAGAIN:
      return "Device timeout";
    case EIO:
      return "Device I/O error";
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTDIR:
    case EBUSY:
    case ENAMETOOLONG:
    case ELOOP:
      return "Device unavailable";
    default:
      return "Device fault";
  }
}

std::string PrinterErrorMessage(int error, std::string_view destination) {
  return std::string(PrinterErrorName(error)) + " (printer " + std::string(destination) + ": " +
         std::strerror(error) + ")";
}

DevicePrinterPort::DevicePrinterPort(std::string destination)
    : destination_(std::move(destination)) {
  // O_NOCTTY: a printer that happens to be a terminal device must not become
  // our controlling terminal.
  descriptor_ = ::open(destination_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_CLOEXEC,
                       0600);
  if (descriptor_ < 0) throw ProgramExit{kExitFailure, PrinterErrorMessage(errno, destination_)};
  // Set after the open: with O_NONBLOCK in the open itself, a FIFO that has no reader yet would
  // fail with ENXIO instead of waiting for one.
  MakePrinterNonBlocking(descriptor_);
}

DevicePrinterPort::~DevicePrinterPort() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

void DevicePrinterPort::Send(std::string_view bytes) {
  if (const int error = WritePrinterBytes(descriptor_, bytes); error != 0) {
    throw ProgramExit{kExitFailure, PrinterErrorMessage(error, destination_)};
  }
}

std::string PrinterDestinationFromEnvironment() {
  const char* value = std::getenv("NETMERIDIAN_PRINTER");
  if (value != nullptr && *value != '\0') return value;
  return "printer.txt";
}

}  // namespace netmeridian
