#include "printer/device_printer_port.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "printer/printer_folder.h"
#include "printer/printer_messages.h"
#include "printer/printer_wait.h"
#include "shell/file_descriptor.h"
#include "shell/program_exit.h"

namespace netmeridian {


namespace {

// O_NOCTTY: a printer that happens to be a terminal device must not become
// our controlling terminal. O_NONBLOCK: a FIFO that no program reads fails
// with ENXIO instead of blocking the open; the descriptor stays non-blocking
// so that PrinterWait can watch a device that takes no more.
constexpr int kOpenFlags = O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;

}  // namespace

DevicePrinterPort::DevicePrinterPort(std::string destination, PrinterWait& wait)
    : destination_(std::move(destination)), wait_(wait) {
  // A link the operator set up leads where it leads now, once: what it
  // names is checked here and is the printer from now on.
  const std::string path = LinkTargetOf(destination_);
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 && errno == ENOENT) {
    // Created with the first byte; here only the folder is checked, and
    // held, so that the file is made in this very folder.
    if (const int error = CreatableError(path); error != 0) {
      throw ProgramExit{kExitFailure, PrinterOpenFailure(error, destination_),
                        ExitReason::kPrinterFault};
    }
    folder_.Reset(::open(FolderOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder_.IsOpen()) {
      throw ProgramExit{kExitFailure, PrinterOpenFailure(errno, destination_),
                        ExitReason::kPrinterFault};
    }
    name_ = LastNameOf(path);
    return;
  }
  Open();
}

DevicePrinterPort::~DevicePrinterPort() = default;

// In a folder others may write to, another user can put a link (to a file
// they can read) or a file of their own at the printout's name between the
// start and the first byte: the file is made new, never through a link, and
// one that is there already is taken only as another run of this user makes
// it, a private regular file. Anything else gets no byte.
void DevicePrinterPort::Create() {
  FileDescriptor descriptor(
      ::openat(folder_.Get(), name_.c_str(), kOpenFlags | O_NOFOLLOW | O_CREAT | O_EXCL, 0600));
  if (!descriptor.IsOpen() && errno == EEXIST) {
    descriptor.Reset(::openat(folder_.Get(), name_.c_str(), kOpenFlags | O_NOFOLLOW));
    struct stat status {};
    if (descriptor.IsOpen() &&
        (::fstat(descriptor.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
         status.st_uid != ::geteuid() || (status.st_mode & S_IRWXO) != 0)) {
      descriptor.Reset();
    }
    // Whatever it is (a link, a FIFO, a file that is not ours or not to be
    // opened), it was not there at start.
    if (!descriptor.IsOpen()) errno = EEXIST;
  }
  if (!descriptor.IsOpen()) {
    const int error = errno;
    if (error == EEXIST) {
      throw ProgramExit{kExitFailure, PrinterNameTakenMeanwhile(destination_),
                        ExitReason::kPrinterFault};
    }
    throw ProgramExit{kExitFailure, PrinterOpenFailure(error, destination_),
                      ExitReason::kPrinterFault};
  }
  descriptor_ = std::move(descriptor);
}

void DevicePrinterPort::Open() {
  FileDescriptor descriptor(::open(destination_.c_str(), kOpenFlags));
  if (!descriptor.IsOpen()) {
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
  if (::fstat(descriptor.Get(), &status) == 0 && S_ISREG(status.st_mode) &&
      (status.st_mode & (S_IROTH | S_IWOTH)) != 0) {
    throw ProgramExit{kExitFailure, PrinterFileNotPrivate(destination_),
                      ExitReason::kPrinterFault};
  }
  descriptor_ = std::move(descriptor);
}

void DevicePrinterPort::StartJob() {
  jobStarted_ = true;
  // A folder removed since the start gives ENOENT here: "Device unavailable".
  if (!descriptor_.IsOpen()) Create();
  // A file system without locks still gets the printout, unlocked.
  wait_.AwaitLock(descriptor_.Get());
}

void DevicePrinterPort::Send(std::string_view bytes) {
  if (closed_ || bytes.empty()) return;
  if (!jobStarted_) StartJob();
  if (const int error = wait_.Write(descriptor_.Get(), bytes); error != 0) {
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
  descriptor_.Reset();
  folder_.Reset();
}

}  // namespace netmeridian
