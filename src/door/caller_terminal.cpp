#include "door/caller_terminal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "door/stream_terminal_device.h"
#include "terminal/last_line_hold.h"
#include "terminal/posix_terminal_device.h"

namespace netmeridian {

namespace {

bool IsSocket(int descriptor) {
  struct stat status {};
  return ::fstat(descriptor, &status) == 0 && S_ISSOCK(status.st_mode);
}

}  // namespace

CallerTerminal::CallerTerminal(const DoorSettings& settings) {
  if (settings.connection == DoorConnection::kTelnet && IsSocket(settings.socketHandle)) {
    const int socket = settings.socketHandle;
    // A print command started later must not hold the caller's connection
    // open after the door has ended.
    ::fcntl(socket, F_SETFD, ::fcntl(socket, F_GETFD) | FD_CLOEXEC);
    inner_ = std::make_unique<StreamTerminalDevice>(socket, socket,
                                                    StreamTerminalDevice::Protocol::kTelnet);
    input_ = socket;
    output_ = socket;
  } else if (::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1) {
    auto terminal = std::make_unique<PosixTerminalDevice>();
    input_ = terminal->InputDescriptor();
    output_ = terminal->OutputDescriptor();
    inner_ = std::move(terminal);
  } else {
    inner_ = std::make_unique<StreamTerminalDevice>(STDIN_FILENO, STDOUT_FILENO,
                                                    StreamTerminalDevice::Protocol::kRaw);
    input_ = STDIN_FILENO;
    output_ = STDOUT_FILENO;
  }
  door_ = std::make_unique<DoorTerminalDevice>(*inner_);
}

CallerTerminal::~CallerTerminal() = default;

void CallerTerminal::TellAnsiIsNeeded() {
  // Opened for the signal handling (a caller who has gone gives a write
  // error, not SIGPIPE) and, on a terminal, for raw output, so that the
  // line ends exactly as written.
  door_->Open("");
  if (door_->Write(std::string(kAnsiNeeded) + "\r\n")) HoldLastLine(*door_, kDoorLastLineHold);
  door_->Close();
}

}  // namespace netmeridian
