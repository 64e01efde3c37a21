#include "printer/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

#include "printer/child_end.h"

extern char** environ;

namespace netmeridian {

// Reads the command's standard error as it comes, on a thread of its own so
// that a command that writes much of it never blocks on a full pipe (and
// stops reading its printout), and keeps its last kKeptErrorBytes.
class ChildProcess::ErrorKeeper {
 public:
  // `errors`: the pipe's reading end, non-blocking.
  ErrorKeeper(FileDescriptor errors, FileDescriptor stopRead, FileDescriptor stopWrite)
      : errors_(std::move(errors)), stopRead_(std::move(stopRead)), stopWrite_(std::move(stopWrite)) {
    // No signal for this thread: the program's handlers run on the main one.
    sigset_t all;
    sigfillset(&all);
    sigset_t before;
    pthread_sigmask(SIG_SETMASK, &all, &before);
    thread_ = std::thread([this] { Keep(); });
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  ~ErrorKeeper() { Stop(); }
  ErrorKeeper(const ErrorKeeper&) = delete;
  ErrorKeeper& operator=(const ErrorKeeper&) = delete;

  // Takes what the pipe still holds, ends the thread and returns the tail.
  std::string Stop() {
    if (thread_.joinable()) {
      const char byte = 's';
      while (::write(stopWrite_.Get(), &byte, 1) < 0 && errno == EINTR) {
      }
      thread_.join();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (kept_.size() > kKeptErrorBytes) kept_.erase(0, kept_.size() - kKeptErrorBytes);
    return kept_;
  }

 private:
  void Keep() {
    pollfd watched[2] = {{errors_.Get(), POLLIN, 0}, {stopRead_.Get(), POLLIN, 0}};
    for (;;) {
      if (::poll(watched, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      // Asked to stop: what the command wrote before it ended is in the pipe.
      const bool stopping = watched[1].revents != 0;
      if (!ReadAvailable() || stopping) return;
    }
  }

  // Reads until the pipe is empty; false at its end or on an error.
  bool ReadAvailable() {
    char buffer[16 * 1024];
    for (;;) {
      const ssize_t count = ::read(errors_.Get(), buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) return errno == EAGAIN;
      if (count == 0) return false;
      std::lock_guard<std::mutex> lock(mutex_);
      kept_.append(buffer, static_cast<std::size_t>(count));
      // Cut back now and then rather than at every read: at most twice the
      // tail is held meanwhile.
      if (kept_.size() > 2 * kKeptErrorBytes) kept_.erase(0, kept_.size() - kKeptErrorBytes);
    }
  }

  FileDescriptor errors_;
  FileDescriptor stopRead_;
  FileDescriptor stopWrite_;
  std::mutex mutex_;
  std::string kept_;
  std::thread thread_;
};

ChildProcess::ChildProcess() = default;

ChildProcess::~ChildProcess() = default;

int ChildProcess::Start(const std::string& command) {
  int inputEnds[2];
  if (::pipe2(inputEnds, O_CLOEXEC) != 0) return errno;
  FileDescriptor inputRead(inputEnds[0]);
  FileDescriptor inputWrite(inputEnds[1]);
  int errorEnds[2];
  if (::pipe2(errorEnds, O_CLOEXEC) != 0) return errno;
  FileDescriptor errorRead(errorEnds[0]);
  FileDescriptor errorWrite(errorEnds[1]);
  int stopEnds[2];
  if (::pipe2(stopEnds, O_CLOEXEC | O_NONBLOCK) != 0) return errno;
  FileDescriptor stopRead(stopEnds[0]);
  FileDescriptor stopWrite(stopEnds[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inputRead.Get(), STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errorWrite.Get(), STDERR_FILENO);

  // The program ignores SIGPIPE and catches the ending signals for itself;
  // the command gets the usual dispositions and an empty signal mask.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signalNumber : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCHLD}) {
    sigaddset(&defaults, signalNumber);
  }
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  char shellName[] = "sh";
  char option[] = "-c";
  std::string words = command;
  char* arguments[] = {shellName, option, words.data(), nullptr};
  pid_t child = -1;
  const int error = posix_spawn(&child, "/bin/sh", &actions, &attributes, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return error;

  pid_ = child;
  collected_ = false;
  input_ = std::move(inputWrite);
  MakePrinterNonBlocking(input_.Get());
  errorWrite.Reset();
  ::fcntl(errorRead.Get(), F_SETFL, ::fcntl(errorRead.Get(), F_GETFL) | O_NONBLOCK);
  errors_ = std::make_unique<ErrorKeeper>(std::move(errorRead), std::move(stopRead),
                                          std::move(stopWrite));
  // The pipe's reading end stays open here as well, so that whatever the
  // command leaves unread when it ends can still be counted (a command such
  // as `sleep 1` would otherwise succeed with the whole printout lost in the
  // pipe). With a reader of our own the pipe never breaks, so the command's
  // end is watched instead.
  heldOutput_ = std::move(inputRead);
  end_ = WatchChildEnd(child);
  if (!end_.IsOpen()) {
    const int error = errno != 0 ? errno : EAGAIN;
    ::kill(-child, SIGKILL);
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    collected_ = true;
    return error;
  }
  return 0;
}

void ChildProcess::CloseInput() { input_.Reset(); }

int ChildProcess::Unread() const {
  int unread = 0;
  if (!heldOutput_.IsOpen() || ::ioctl(heldOutput_.Get(), FIONREAD, &unread) != 0) return 0;
  return unread;
}

int ChildProcess::Wait(PrinterWait& wait, std::chrono::milliseconds limit) {
  if (pid_ < 0 || collected_) {
    errno = ECHILD;
    return -1;
  }
  const int status = wait.AwaitCommand(pid_, end_.Get(), limit);
  if (status >= 0 || errno != ETIMEDOUT) collected_ = true;
  return status;
}

void ChildProcess::End(PrinterWait& wait, std::chrono::milliseconds timeToEnd) {
  if (pid_ < 0 || collected_) return;
  // The whole process group: the shell and what it started.
  ::kill(-pid_, SIGTERM);
  if (Wait(wait, timeToEnd) >= 0 || collected_) return;
  ::kill(-pid_, SIGKILL);
  Wait(wait, std::chrono::milliseconds(-1));
}

std::string ChildProcess::ErrorTail() { return errors_ ? errors_->Stop() : std::string(); }

}  // namespace netmeridian
