#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>

#include "printer/printer_wait.h"
#include "shell/file_descriptor.h"

namespace netmeridian {

// The one way the program runs another: a command given to /bin/sh -c, in
// a process group of its own (a hang-up of the terminal does not kill a
// print job half-way), with the ordinary signal dispositions and an empty
// signal mask whatever the program has, its standard input a pipe that
// Input() writes, its standard output /dev/null and the last
// kKeptErrorBytes of its standard error kept, however much it writes.
//
// Its end is watched by WatchChildEnd (a pidfd, or without pidfd_open a
// thread's pipe), so that a wait for it (PrinterWait::AwaitCommand) and a
// write to it watch the signal pipe, the keyboard and the deadline beside.
class ChildProcess {
 public:
  static constexpr std::size_t kKeptErrorBytes = 64 * 1024;

  ChildProcess();
  // Closes what is left open and stops keeping the standard error; never
  // waits for the command, which finishes its job on its own.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts `command`. Returns 0, or the errno of what failed (nothing runs
  // then, or it is killed again when its end cannot be watched).
  int Start(const std::string& command);
  bool Started() const { return pid_ >= 0; }

  // The writing end of the command's standard input, non-blocking; -1 once
  // closed.
  int Input() const { return input_.Get(); }
  void CloseInput();
  // Readable once the command has ended, for a write that must not wait on
  // a full pipe after the end.
  int EndDescriptor() const { return end_.Get(); }
  // The bytes of the standard input that the command left unread.
  int Unread() const;

  // Waits for the command to end, as PrinterWait::AwaitCommand: its wait
  // status, or -1 with errno (ETIMEDOUT after `limit`; negative: none). An
  // ending signal meanwhile ends the program (ProgramExit).
  int Wait(PrinterWait& wait, std::chrono::milliseconds limit);
  // Ends the command, given up on: SIGTERM to its process group, SIGKILL
  // after `timeToEnd`, and collects it.
  void End(PrinterWait& wait, std::chrono::milliseconds timeToEnd);

  // The kept end of the command's standard error, once it has ended: at
  // most kKeptErrorBytes (twice that while it runs).
  std::string ErrorTail();

 private:
  class ErrorKeeper;

  pid_t pid_ = -1;
  bool collected_ = false;
  FileDescriptor input_;
  FileDescriptor heldOutput_;  // the pipe's far end, to count what was left unread
  FileDescriptor end_;
  std::unique_ptr<ErrorKeeper> errors_;
};

}  // namespace netmeridian
