#include "terminal/printer_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "shell/program_exit.h"
#include "terminal/signals.h"

namespace netmeridian {

namespace {

int keyboard = -1;
std::function<void()> keyboardInput;

// Ends the program when an ending signal has been noted.
void EndOnPendingSignal() {
  if (const int status = signals::PendingEndStatus(); status != 0) throw ProgramExit{status, {}};
}

// Polls `descriptor` for `events` together with the signal self-pipe.
// Returns once the descriptor is ready (or in error).
void PollWithSignals(int descriptor, short events) {
  for (;;) {
    EndOnPendingSignal();
    // A negative descriptor is left out by poll.
    pollfd watched[3] = {{descriptor, events, 0},
                         {signals::WakeDescriptor(), POLLIN, 0},
                         {keyboardInput ? keyboard : -1, POLLIN, 0}};
    const int ready = ::poll(watched, 3, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return;  // the next write or wait reports what is wrong
    }
    if (watched[2].revents != 0) keyboardInput();
    if (watched[1].revents != 0) {
      // Other signals (a resize) wait for the console; only the wake-up is
      // taken here, so the poll does not return at once again.
      signals::DrainWake();
      EndOnPendingSignal();
    }
    if (watched[0].revents != 0) return;
  }
}

}  // namespace

void WatchKeyboardWhilePrinting(int inputDescriptor, std::function<void()> onInput) {
  keyboard = inputDescriptor;
  keyboardInput = inputDescriptor >= 0 ? std::move(onInput) : nullptr;
}

void AwaitPrinterWritable(int descriptor) { PollWithSignals(descriptor, POLLOUT); }

int WritePrinterBytes(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        EndOnPendingSignal();
        continue;
      }
      if (errno == EAGAIN) {
        AwaitPrinterWritable(descriptor);
        continue;
      }
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

int AwaitPrintCommand(pid_t child) {
  const int pidDescriptor = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  if (pidDescriptor >= 0) {
    try {
      PollWithSignals(pidDescriptor, POLLIN);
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

void MakePrinterNonBlocking(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) return;
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags >= 0) ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
}

}  // namespace netmeridian
