#include "printer/child_end.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

namespace netmeridian {

FileDescriptor WatchChildEnd(pid_t child) {
  FileDescriptor pidDescriptor(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)));
  if (pidDescriptor.IsOpen()) return pidDescriptor;

  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return FileDescriptor();
  FileDescriptor readEnd(ends[0]);
  FileDescriptor writeEnd(ends[1]);
  // The thread takes no signal: the program's handlers run on the main
  // thread, and a write to a pipe whose reader has gone meanwhile only fails.
  sigset_t all;
  sigfillset(&all);
  sigset_t before;
  pthread_sigmask(SIG_SETMASK, &all, &before);
  bool started = true;
  try {
    // It outlives a watch given up on (the command finishes its job on its
    // own), so it owns what it uses: detached, with its end of the pipe.
    std::thread([child, signalEnd = std::move(writeEnd)] {
      siginfo_t info{};
      // With SIGCHLD ignored the kernel collects the child itself, and
      // waitid says ECHILD once it has: an end all the same.
      while (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0 &&
             errno == EINTR) {
      }
      const char byte = 'e';
      [[maybe_unused]] const ssize_t written = ::write(signalEnd.Get(), &byte, 1);
    }).detach();
  } catch (const std::system_error&) {
    started = false;  // no thread to be had
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (!started) return FileDescriptor();
  return readEnd;
}

}  // namespace netmeridian
