#include "printer/printer_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "shell/program_exit.h"

namespace netmeridian {

void PrinterWait::EndOnPendingSignal() const {
  if (!sources_.pendingEndStatus) return;
  if (const int status = sources_.pendingEndStatus(); status != 0) {
    throw ProgramExit{status, {}, SignalExitReason(status)};
  }
}

void PrinterWait::Poll(int descriptor, short events) {
  for (;;) {
    EndOnPendingSignal();
    // A negative descriptor is left out by poll.
    pollfd watched[3] = {
        {descriptor, events, 0},
        {sources_.signalDescriptor, POLLIN, 0},
        {sources_.onKeyboardInput ? sources_.keyboardDescriptor : -1, POLLIN, 0}};
    const int ready = ::poll(watched, 3, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return;  // the next write or wait reports what is wrong
    }
    if (watched[2].revents != 0) sources_.onKeyboardInput();
    if (watched[1].revents != 0) {
      // Other signals (a resize) wait for the console; only the wake-up is
      // taken here, so the poll does not return at once again.
      if (sources_.drainSignalDescriptor) sources_.drainSignalDescriptor();
      EndOnPendingSignal();
    }
    if (watched[0].revents != 0) return;
  }
}

void PrinterWait::AwaitWritable(int descriptor) { Poll(descriptor, POLLOUT); }

int PrinterWait::Write(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        EndOnPendingSignal();
        continue;
      }
      if (errno == EAGAIN) {
        AwaitWritable(descriptor);
        continue;
      }
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

int PrinterWait::AwaitCommand(pid_t child) {
  const int pidDescriptor = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  if (pidDescriptor >= 0) {
    try {
      Poll(pidDescriptor, POLLIN);
    } catch (...) {
      ::close(pidDescriptor);
      throw;
    }
    ::close(pidDescriptor);
  }
  int waitStatus = 0;
  while (::waitpid(child, &waitStatus, 0) < 0) {
    if (errno != EINTR) return -1;
    EndOnPendingSignal();
  }
  return waitStatus;
}

int PrinterWait::AwaitProgramOnTerminal(pid_t child,
                                        const std::function<void(int endStatus)>& onEndingSignal) {
  bool passedOn = false;
  const auto passOnEndingSignal = [&] {
    if (passedOn || !sources_.pendingEndStatus) return;
    if (const int status = sources_.pendingEndStatus(); status != 0) {
      passedOn = true;
      onEndingSignal(status);
    }
  };
  const int pidDescriptor = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  while (pidDescriptor >= 0) {
    passOnEndingSignal();
    pollfd watched[2] = {{pidDescriptor, POLLIN, 0}, {sources_.signalDescriptor, POLLIN, 0}};
    if (::poll(watched, 2, -1) < 0 && errno != EINTR) break;
    if (watched[1].revents != 0 && sources_.drainSignalDescriptor) {
      sources_.drainSignalDescriptor();
    }
    if (watched[0].revents != 0) break;
  }
  if (pidDescriptor >= 0) ::close(pidDescriptor);
  int waitStatus = 0;
  while (::waitpid(child, &waitStatus, 0) < 0) {
    if (errno != EINTR) return -1;
    passOnEndingSignal();
  }
  return waitStatus;
}

void MakePrinterNonBlocking(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) return;
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags >= 0) ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
}

}  // namespace netmeridian
