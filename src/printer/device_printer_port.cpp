#include "printer/device_printer_port.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "printer/printer_folder.h"
#include "printer/printer_messages.h"
#include "printer/printer_wait.h"
#include "shell/program_exit.h"

namespace netmeridian {


DevicePrinterPort::DevicePrinterPort(std::string destination, PrinterWait& wait)
    : destination_(std::move(destination)), wait_(wait) {
  struct stat status {};
  if (::stat(destination_.c_str(), &status) != 0 && errno == ENOENT) {
    // Created with the first byte; here only the folder is checked.
    if (const int error = CreatableError(destination_); error != 0) {
      throw ProgramExit{kExitFailure, PrinterOpenFailure(error, destination_),
                      ExitReason::kPrinterFault};
    }
    return;
  }
  Open(false);
}

DevicePrinterPort::~DevicePrinterPort() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

void DevicePrinterPort::Open(bool create) {
  // O_NOCTTY: a printer that happens to be a terminal device must not become
  // our controlling terminal. O_NONBLOCK: a FIFO that no program reads fails
  // with ENXIO instead of blocking the open; the descriptor stays
  // non-blocking so that PrinterWait can watch a device that takes no more.
  const int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK | (create ? O_CREAT : 0);
  const int descriptor = ::open(destination_.c_str(), flags, 0600);
  if (descriptor < 0) {
    const int error = errno;
    struct stat status {};
    if (error == ENXIO && ::stat(destination_.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) {
      throw ProgramExit{kExitFailure, PrinterMessage("Device unavailable", destination_,
                                                     "no program reads from this FIFO"),
                      ExitReason::kPrinterFault};
    }
    throw ProgramExit{kExitFailure, PrinterOpenFailure(error, destination_),
                      ExitReason::kPrinterFault};
  }
  struct stat status {};
  // Group access is a choice the owner can make (a printing group);
  // access for everybody is not.
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
      (status.st_mode & (S_IROTH | S_IWOTH)) != 0) {
    ::close(descriptor);
    throw ProgramExit{kExitFailure, PrinterFileNotPrivate(destination_),
                      ExitReason::kPrinterFault};
  }
  descriptor_ = descriptor;
}

void DevicePrinterPort::StartJob() {
  jobStarted_ = true;
  // A folder removed since the start gives ENOENT here: "Device unavailable".
  if (descriptor_ < 0) Open(true);
  // A file system without locks still gets the printout, unlocked.
  wait_.AwaitLock(descriptor_);
}

void DevicePrinterPort::Send(std::string_view bytes) {
  if (closed_ || bytes.empty()) return;
  if (!jobStarted_) StartJob();
  if (const int error = wait_.Write(descriptor_, bytes); error != 0) {
    if (error == ETIMEDOUT) {
      throw ProgramExit{kExitFailure,
                        PrinterTimedOut(destination_,
                                        std::chrono::duration_cast<std::chrono::seconds>(
                                            wait_.Timeout())
                                            .count()),
                      ExitReason::kPrinterFault};
    }
    throw ProgramExit{kExitFailure, PrinterErrorMessage(error, destination_),
                      ExitReason::kPrinterFault};
  }
}

void DevicePrinterPort::Close() {
  closed_ = true;
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

}  // namespace netmeridian
