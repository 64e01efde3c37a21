#pragma once

#include <sys/types.h>

#include <functional>
#include <string_view>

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
};

// The waits of the printer ports. Until Watch is called (and in tests that
// need nothing else) it waits for the printer alone.
class PrinterWait {
 public:
  PrinterWait() = default;
  explicit PrinterWait(PrinterWaitSources sources) : sources_(std::move(sources)) {}

  // The printer is opened before the terminal is taken; the terminal's
  // sources join once they exist.
  void Watch(PrinterWaitSources sources) { sources_ = std::move(sources); }

  // Waits until the printer descriptor takes bytes again. An ending signal
  // or a Break meanwhile ends the program (ProgramExit with its status), with
  // whatever was sent before still on the printer.
  void AwaitWritable(int descriptor);

  // Writes all of `bytes` to a non-blocking printer descriptor, waiting as
  // above while it is full. Returns 0 or the errno of a failed write.
  int Write(int descriptor, std::string_view bytes);

  // Waits for the print command `child` to end and returns its wait status,
  // or -1 with errno set. An ending signal meanwhile ends the program as
  // above; the command, in a process group of its own, finishes its job.
  int AwaitCommand(pid_t child);

  // Waits for `child`, a program that has been given the terminal (a file
  // transfer), to end, and returns its wait status, or -1 with errno set.
  // The keyboard is its own meanwhile, so it is not watched; an ending
  // signal does not end the wait but is handed to `onEndingSignal` once,
  // with its exit status, to be passed on.
  int AwaitProgramOnTerminal(pid_t child, const std::function<void(int endStatus)>& onEndingSignal);

 private:
  void EndOnPendingSignal() const;
  // Polls `descriptor` for `events` together with the sources. Returns once
  // the descriptor is ready (or in error).
  void Poll(int descriptor, short events);

  PrinterWaitSources sources_;
};

// Makes the descriptor non-blocking when it is not a plain file, so that
// the waits above can watch for signals; a plain file never blocks.
void MakePrinterNonBlocking(int descriptor);

}  // namespace netmeridian
