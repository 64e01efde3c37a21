#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string_view>

#include "shell/descriptor_wait.h"

namespace netmeridian {

// What a printer wait watches besides the printer. A printer that takes no
// more (a stuck device, a print command that stopped reading) must not keep
// the program from ending, so the wait also watches the keyboard (a Break)
// and the signal self-pipe (SIGINT, SIGTERM, SIGHUP).
struct PrinterWaitSources {
  int keyboardDescriptor = -1;
  // Runs when the keyboard has bytes: keeps the keys for later and ends the
  // program (ProgramExit) on a Break.
  std::function<void()> onKeyboardInput;
  // Readable whenever a signal has been noted.
  int signalDescriptor = -1;
  // Empties the signal descriptor; the noted signals stay for the console.
  std::function<void()> drainSignalDescriptor;
  // The exit status of an ending signal noted and not yet taken, or 0.
  std::function<int()> pendingEndStatus;
  // Names the file that an ending of the process by a signal must remove
  // (a half-written PDF), or none (empty), for the handlers of the signals
  // that the program does not survive.
  std::function<void(std::string_view path)> removeWhenKilled;
};

// The waits of the printer ports, and of the phone list (DescriptorWait).
// Until Watch is called (and in tests that need nothing else) it waits for
// the printer alone.
class PrinterWait : public DescriptorWait {
 public:
  // How long a printer may take no byte before it is given up on.
  static constexpr std::chrono::seconds kDefaultTimeout{60};
  // How often a lock that another run holds is tried again (see AwaitLock).
  static constexpr std::chrono::milliseconds kLockRetry{20};

  PrinterWait() = default;
  explicit PrinterWait(PrinterWaitSources sources) : sources_(std::move(sources)) {}

  // The printer is opened before the terminal is taken; the terminal's
  // sources join once they exist.
  void Watch(PrinterWaitSources sources) { sources_ = std::move(sources); }
  // 0: no limit.
  void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
  std::chrono::milliseconds Timeout() const { return timeout_; }

  // Writes all of `bytes` to a non-blocking printer descriptor, waiting
  // while it is full; an ending signal or a Break meanwhile ends the program
  // (ProgramExit with its status), with whatever was sent before still on
  // the printer. Returns 0 or the errno of a failed write:
  // ETIMEDOUT when the printer took no byte for the timeout, EPIPE when
  // `endDescriptor` (a print command's pidfd) became readable first.
  int Write(int descriptor, std::string_view bytes, int endDescriptor = -1);

  // Takes an exclusive lock (flock) on the printer, so that runs printing
  // to one file or device append whole printouts one after another. Returns
  // 0, or the errno of a lock the file cannot have (the caller goes on
  // without it).
  //
  // flock gives nothing to poll, and a blocking flock cannot be woken
  // without a race (a signal just before the call is missed, and SA_RESTART
  // restarts the call after one), so the lock is tried without blocking
  // every kLockRetry while the keyboard and the signals are watched: a run
  // waiting for another run's printout still ends at once on a Break,
  // SIGTERM or a hang-up. The waiting costs one wake-up per retry, and
  // only while another run prints.
  int AwaitLock(int descriptor);

  // Waits for the print command `child` to end and returns its wait status,
  // or -1 with errno set: ETIMEDOUT when it had not ended after `limit`
  // (negative: no limit). An ending signal meanwhile ends the program as
  // above; the command, in a process group of its own, finishes its job.
  // `endDescriptor`: readable once the child has ended (WatchChildEnd).
  int AwaitCommand(pid_t child, int endDescriptor, std::chrono::milliseconds limit);

  // DescriptorWait: the phone list.
  void AwaitReadable(int descriptor) override;

  // Tells the signal handlers which file to remove (see
  // PrinterWaitSources::removeWhenKilled); does nothing before Watch.
  void RemoveWhenKilled(std::string_view path) const;

 private:
  void EndOnPendingSignal() const;
  // Polls `descriptor` for `events` together with the sources. Returns true
  // once the descriptor is ready (or in error), false when `timeout` passed
  // first (negative: none) or `endDescriptor` became readable.
  bool Poll(int descriptor, short events, std::chrono::milliseconds timeout,
            int endDescriptor = -1);

  PrinterWaitSources sources_;
  std::chrono::milliseconds timeout_ = kDefaultTimeout;
};

// Makes the descriptor non-blocking when it is not a plain file, so that
// the waits above can watch for signals; a plain file never blocks.
void MakePrinterNonBlocking(int descriptor);

}  // namespace netmeridian
