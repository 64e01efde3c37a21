#include "printer/pipe_printer_port.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "printer/printer_messages.h"
#include "printer/printer_wait.h"
#include "shell/private_fields.h"
#include "shell/program_exit.h"
#include "shell/text_helpers.h"

extern char** environ;

namespace netmeridian {

namespace {

// How much of the end of the command's standard error is looked at, and
// how much of its last line a message quotes.
constexpr off_t kErrorTail = 4096;
constexpr std::size_t kQuotedLength = 200;

bool IsBlank(std::string_view line) {
  return std::all_of(line.begin(), line.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

// Writes all of `bytes` to the pipe with SIGPIPE held back for this thread,
// so a command that stopped reading gives EPIPE instead of killing the
// program with the terminal in raw mode. A SIGPIPE raised here is taken
// back before the mask is restored. Returns 0 or the errno of the failure.
// A command that stops reading without closing its input does not keep the
// program from ending on a signal (see PrinterWait::Write).
int WriteToPipe(PrinterWait& wait, int descriptor, std::string_view bytes, int endDescriptor) {
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  const bool alreadyPending = sigismember(&pending, SIGPIPE) == 1;
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  int error = 0;
  try {
    error = wait.Write(descriptor, bytes, endDescriptor);
  } catch (...) {
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    throw;
  }
  if (error == EPIPE && !alreadyPending) {
    const timespec now{};
    while (sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return error;
}

}  // namespace

PipePrinterPort::PipePrinterPort(std::string command, PrinterWait& wait)
    : command_(std::move(command)), destination_("|" + command_), wait_(wait) {
  if (IsBlank(command_)) {
    throw ProgramExit{kExitFailure,
                      PrinterMessage("Device unavailable", destination_, "no command is given"),
                      ExitReason::kPrinterFault};
  }
}

PipePrinterPort::~PipePrinterPort() {
  if (!finished_ && child_ >= 0) {
    try {
      Finish(0);
    } catch (const ProgramExit&) {
      // Ending on a signal already; the command finishes on its own.
    }
  }
  if (errors_ >= 0) ::close(errors_);
  CloseHeldEnds();
}

void PipePrinterPort::CloseHeldEnds() {
  if (input_ >= 0) ::close(input_);
  input_ = -1;
  if (heldOutput_ >= 0) ::close(heldOutput_);
  heldOutput_ = -1;
  if (pidDescriptor_ >= 0) ::close(pidDescriptor_);
  pidDescriptor_ = -1;
}

void PipePrinterPort::Start() {
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
    finished_ = true;
    throw ProgramExit{kExitFailure, PrinterErrorMessage(errno, destination_),
                      ExitReason::kPrinterFault};
  }
  errors_ = ::memfd_create("netmeridian-print-command-errors", MFD_CLOEXEC);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  if (errors_ >= 0) {
    posix_spawn_file_actions_adddup2(&actions, errors_, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }

  // The program ignores SIGPIPE for itself; the command must get the usual
  // dispositions and an empty signal mask.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signalNumber : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP}) {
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
  char* arguments[] = {shellName, option, command_.data(), nullptr};
  pid_t child = -1;
  const int error = posix_spawn(&child, "/bin/sh", &actions, &attributes, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    finished_ = true;
    throw ProgramExit{
        kExitFailure,
        PrinterMessage("Device unavailable", destination_,
                       std::string("the command could not be started: ") + std::strerror(error),
                       ""),
        ExitReason::kPrinterFault};
  }
  child_ = child;
  input_ = pipeEnds[1];
  MakePrinterNonBlocking(input_);
  // The pipe's output end stays open here as well, so that whatever the
  // command leaves unread when it ends can still be counted (a command
  // such as `sleep 1` would otherwise succeed with the whole printout lost
  // in the pipe). With a reader of our own the pipe never breaks, so the
  // command's end is watched through its pidfd instead; without a pidfd,
  // a broken pipe is the sign, as it was.
  pidDescriptor_ = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
  if (pidDescriptor_ >= 0) {
    heldOutput_ = pipeEnds[0];
  } else {
    ::close(pipeEnds[0]);
  }
}

void PipePrinterPort::Send(std::string_view bytes) {
  if (finished_ || bytes.empty()) return;
  if (child_ < 0) Start();
  const int error = WriteToPipe(wait_, input_, bytes, pidDescriptor_);
  if (error == 0) return;
  if (error == ETIMEDOUT) {
    // The command still runs but takes nothing: it is ended, so that it
    // does not print half a printout later on.
    finished_ = true;
    ::close(input_);
    input_ = -1;
    EndCommand(std::exchange(child_, -1));
    CloseHeldEnds();
    throw ProgramExit{kExitFailure, PrintCommandTimedOut(destination_, TimeoutSeconds(), true),
                      ExitReason::kPrinterFault};
  }
  throw ProgramExit{kExitFailure, Finish(error),
                      ExitReason::kPrinterFault};
}

void PipePrinterPort::Close() {
  if (finished_ || child_ < 0) {
    finished_ = true;
    return;
  }
  std::string failure = Finish(0);
  if (!failure.empty()) {
    throw ProgramExit{kExitFailure, std::move(failure), ExitReason::kPrinterFault};
  }
}

std::string PipePrinterPort::Finish(int writeError) {
  finished_ = true;
  ::close(input_);
  input_ = -1;
  const pid_t child = child_;
  child_ = -1;
  // The command has the timeout to take the rest of the printout and end.
  const std::chrono::milliseconds timeout = wait_.Timeout();
  const int waitStatus =
      wait_.AwaitCommand(child, pidDescriptor_,
                         timeout.count() > 0 ? timeout : std::chrono::milliseconds(-1));
  const int error = waitStatus < 0 ? errno : 0;
  int unread = 0;
  if (heldOutput_ >= 0 && ::ioctl(heldOutput_, FIONREAD, &unread) != 0) unread = 0;
  if (error == ETIMEDOUT) {
    EndCommand(child);
    CloseHeldEnds();
    return PrintCommandTimedOut(destination_, TimeoutSeconds(), unread > 0);
  }
  if (waitStatus < 0) {
    CloseHeldEnds();
    return PrinterErrorMessage(error, destination_);
  }
  CloseHeldEnds();
  return PrintCommandFailure(destination_, waitStatus, writeError, CommandComplaint(), unread);
}

void PipePrinterPort::EndCommand(pid_t child) {
  // The whole process group: the shell and what it started.
  ::kill(-child, SIGTERM);
  if (wait_.AwaitCommand(child, pidDescriptor_, kTimeToEnd) >= 0) return;
  ::kill(-child, SIGKILL);
  wait_.AwaitCommand(child, pidDescriptor_);
}

long long PipePrinterPort::TimeoutSeconds() const {
  return std::chrono::duration_cast<std::chrono::seconds>(wait_.Timeout()).count();
}

// The end of the command's standard error, control characters made spaces,
// read back from its last line: the first line that is not blank and holds
// none of the applicant's answers is quoted, cut to a message's length; the
// lines passed over for an answer are counted, never quoted.
std::string PipePrinterPort::CommandComplaint() const {
  if (errors_ < 0) return "";
  struct stat status {};
  if (::fstat(errors_, &status) != 0 || status.st_size == 0) return "";
  const off_t start = std::max<off_t>(0, status.st_size - kErrorTail);
  std::string tail(static_cast<std::size_t>(status.st_size - start), '\0');
  const ssize_t got = ::pread(errors_, tail.data(), tail.size(), start);
  if (got <= 0) return "";
  tail.resize(static_cast<std::size_t>(got));
  std::string_view rest = tail;
  std::string quoted;
  int withheld = 0;
  while (!rest.empty()) {
    const std::size_t lineStart = rest.find_last_of('\n', rest.size() - 1);
    const std::string_view line =
        lineStart == std::string_view::npos ? rest : rest.substr(lineStart + 1);
    if (HoldsAnyOf(line, privateAnswers_)) {
      ++withheld;
    } else if (!IsBlank(line)) {
      quoted = WithoutControlCharacters(line.substr(0, kQuotedLength), ' ');
      break;
    }
    if (lineStart == std::string_view::npos) break;
    rest = rest.substr(0, lineStart);
  }
  if (withheld == 0) return quoted;
  const std::string note =
      std::to_string(withheld) + (withheld == 1 ? " line" : " lines") +
      (quoted.empty() ? " of its complaint" : " after this") + " withheld, as " +
      (withheld == 1 ? "it holds" : "they hold") + " the applicant's answers";
  return quoted.empty() ? note : quoted + "; " + note;
}

}  // namespace netmeridian
