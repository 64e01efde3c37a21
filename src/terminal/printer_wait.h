#pragma once

#include <sys/types.h>

#include <functional>
#include <string_view>

namespace netmeridian {

// While a printer wait blocks, `onInput` runs whenever `inputDescriptor`
// (the keyboard) has bytes, so that a Break still ends the program. -1
// stops watching.
void WatchKeyboardWhilePrinting(int inputDescriptor, std::function<void()> onInput);

// Waits until the printer descriptor takes bytes again. A printer that
// takes no more (a stuck device, a print command that stopped reading)
// must not keep the program from ending: SIGINT, SIGTERM or SIGHUP during
// the wait end the program (ProgramExit with that signal's status), with
// whatever was sent before still on the printer.
void AwaitPrinterWritable(int descriptor);

// Writes all of `bytes` to a non-blocking printer descriptor, waiting as
// above while it is full. Returns 0 or the errno of a failed write.
int WritePrinterBytes(int descriptor, std::string_view bytes);

// Waits for the print command `child` to end and returns its wait status,
// or -1 with errno set. An ending signal meanwhile ends the program as
// above; the command, in a process group of its own, finishes its job.
int AwaitPrintCommand(pid_t child);

// Makes the descriptor non-blocking when it is not a plain file, so that
// the waits above can watch for signals; a plain file never blocks.
void MakePrinterNonBlocking(int descriptor);

}  // namespace netmeridian
