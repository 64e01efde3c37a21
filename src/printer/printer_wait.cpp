#include "printer/printer_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "shell/file_descriptor.h"
#include "shell/program_exit.h"
#include "terminal/output_writer.h"

namespace netmeridian {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The poll timeout that is left of `timeout` since `start`; -1 for none.
int RemainingMilliseconds(Clock::time_point start, milliseconds timeout) {
  if (timeout.count() < 0) return -1;
  const auto left =
      std::chrono::duration_cast<milliseconds>(start + timeout - Clock::now()).count();
  // Rounded up by one so that a wake-up a little early does not spin.
  return left <= 0 ? 0 : static_cast<int>(left) + 1;
}

}  // namespace

void PrinterWait::EndOnPendingSignal() const {
  if (!sources_.pendingEndStatus) return;
  if (const int status = sources_.pendingEndStatus(); status != 0) {
    throw SignalEnd(status);
  }
}

bool PrinterWait::Poll(int descriptor, short events, milliseconds timeout, int endDescriptor) {
  const Clock::time_point start = Clock::now();
  for (;;) {
    EndOnPendingSignal();
    // A negative descriptor is left out by poll.
    pollfd watched[4] = {
        {descriptor, events, 0},
        {sources_.signalDescriptor, POLLIN, 0},
        {sources_.onKeyboardInput ? sources_.keyboardDescriptor : -1, POLLIN, 0},
        {endDescriptor, POLLIN, 0}};
    const int ready = ::poll(watched, 4, RemainingMilliseconds(start, timeout));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return true;  // the next write or wait reports what is wrong
    }
    if (ready == 0) return false;
    if (watched[2].revents != 0) sources_.onKeyboardInput();
    if (watched[1].revents != 0) {
      // Other signals (a resize) wait for the console; only the wake-up is
      // taken here, so the poll does not return at once again.
      if (sources_.drainSignalDescriptor) sources_.drainSignalDescriptor();
      EndOnPendingSignal();
    }
    if (watched[0].revents != 0) return true;
    if (watched[3].revents != 0) return false;
  }
}

void PrinterWait::AwaitReadable(int descriptor) { Poll(descriptor, POLLIN, milliseconds(-1)); }

int PrinterWait::Write(int descriptor, std::string_view bytes, int endDescriptor) {
  OutputWatch watch;
  watch.signalDescriptor = sources_.signalDescriptor;
  watch.drainSignals = sources_.drainSignalDescriptor;
  // An ending signal ends the program here, with what was sent still on the
  // printer.
  watch.endingSignal = [this] {
    EndOnPendingSignal();
    return false;
  };
  // The timeout counts from the last byte taken.
  const int limit = timeout_.count() > 0
                        ? static_cast<int>(std::min<long long>(timeout_.count(), INT_MAX))
                        : -1;
  watch.millisecondsLeft = [limit] { return limit; };
  watch.inputDescriptor = sources_.keyboardDescriptor;
  watch.onInput = sources_.onKeyboardInput;
  watch.endDescriptor = endDescriptor;
  const WriteResult result = WriteWatched(descriptor, bytes, watch);
  switch (result.outcome) {
    case WriteOutcome::kWritten:
      return 0;
    case WriteOutcome::kFailed:
      return result.error;
    case WriteOutcome::kDeadline:
      return ETIMEDOUT;
    case WriteOutcome::kReaderGone:
      return EPIPE;
    case WriteOutcome::kEndingSignal:
      break;  // not reached: the watch above ends the program instead
  }
  return EINTR;
}

int PrinterWait::AwaitLock(int descriptor) {
  for (;;) {
    if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return errno;
    // No descriptor to watch for the lock itself: the sources alone, for
    // one retry interval.
    Poll(-1, 0, kLockRetry);
  }
}

int PrinterWait::AwaitCommand(pid_t child, int endDescriptor, milliseconds limit) {
  if (!Poll(endDescriptor, POLLIN, limit)) {
    errno = ETIMEDOUT;
    return -1;
  }
  // It has ended: this returns at once.
  int waitStatus = 0;
  while (::waitpid(child, &waitStatus, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return waitStatus;
}

void PrinterWait::RemoveWhenKilled(std::string_view path) const {
  if (sources_.removeWhenKilled) sources_.removeWhenKilled(path);
}

void MakePrinterNonBlocking(int descriptor) {
  struct stat status {};
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) return;
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags >= 0) ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
}

}  // namespace netmeridian
