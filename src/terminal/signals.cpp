#include "terminal/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>

#include "shell/program_exit.h"

namespace netmeridian::signals {

namespace {

// Noted and handed to the console through the self-pipe.
constexpr int kNotedSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT, SIGTSTP};
// Signals whose default action is to go on, stop the process or nothing;
// every other signal but SIGKILL and SIGSTOP (which cannot be caught) ends
// it, so the terminal is restored first (see EndsTheProcess).
constexpr int kSignalsThatDoNotEnd[] = {SIGCHLD, SIGCONT, SIGURG, SIGWINCH,
                                        SIGTSTP, SIGTTIN, SIGTTOU};

constexpr std::size_t kNotedCount = std::size(kNotedSignals);
std::atomic<bool> noted[kNotedCount];
static_assert(std::atomic<bool>::is_always_lock_free, "noted flags are set in signal handlers");

int wakeRead = -1;
int wakeWrite = -1;
bool installed = false;
struct sigaction previous[NSIG];
bool previousSaved[NSIG];

// A stack for the crash handler, so that a stack overflow can still
// restore the terminal.
alignas(16) char alternateStack[64 * 1024];
bool ownAlternateStack = false;

// What a crash writes and sets, prepared beforehand since a handler may not
// allocate.
char restoreBytes[512];
std::size_t restoreLength = 0;
termios restoreSettings;
int restoreInput = -1;
int restoreOutput = -1;
std::atomic<bool> armed{false};
std::terminate_handler previousTerminate = nullptr;

// A file that an ending by signal removes (a half-written printout), as a
// C string, prepared beforehand for the same reason.
char removeWhenKilled[4096];
std::atomic<bool> removeArmed{false};

// A signal that ends the process by default and that a handler may take:
// not one of those noted (the console ends the program on them), not
// SIGPIPE (ignored), not SIGKILL or SIGSTOP, nor those whose default is
// not to end. The C library keeps a few signals below SIGRTMIN for
// itself.
bool EndsTheProcess(int signalNumber) {
  if (signalNumber == SIGKILL || signalNumber == SIGSTOP || signalNumber == SIGPIPE) return false;
  if (signalNumber > SIGSYS && signalNumber < SIGRTMIN) return false;
  for (const int noted : kNotedSignals) {
    if (noted == signalNumber) return false;
  }
  for (const int harmless : kSignalsThatDoNotEnd) {
    if (harmless == signalNumber) return false;
  }
  return true;
}

void RemoveFileForCrash() {
  if (removeArmed.exchange(false)) ::unlink(removeWhenKilled);
}

void NoteSignal(int signalNumber) {
  const int savedErrno = errno;
  for (std::size_t index = 0; index < kNotedCount; ++index) {
    if (kNotedSignals[index] == signalNumber) noted[index].store(true);
  }
  if (wakeWrite >= 0) {
    const char byte = 's';
    // A full pipe already wakes the poll; nothing else to do on failure.
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite, &byte, 1);
  }
  errno = savedErrno;
}

// Async-signal-safe: write and tcsetattr only, on data prepared in advance.
void RestoreTerminalForCrash() {
  if (!armed.exchange(false)) return;
  std::size_t done = 0;
  while (done < restoreLength) {
    const ssize_t written = ::write(restoreOutput, restoreBytes + done, restoreLength - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    done += static_cast<std::size_t>(written);
  }
  ::tcsetattr(restoreInput, TCSANOW, &restoreSettings);
}

bool IsFault(int signalNumber) {
  return signalNumber == SIGSEGV || signalNumber == SIGBUS || signalNumber == SIGFPE ||
         signalNumber == SIGILL;
}

void CrashHandler(int signalNumber, siginfo_t* info, void*) {
  const int savedErrno = errno;
  RestoreTerminalForCrash();
  RemoveFileForCrash();
  // Hand the signal to whoever had it before: the default action, so the
  // process dies with this very signal, or a sanitizer's handler, which then
  // makes its report.
  struct sigaction before = previous[signalNumber];
  if (before.sa_handler == SIG_IGN) before.sa_handler = SIG_DFL;
  ::sigaction(signalNumber, &before, nullptr);
  // A fault raised by an instruction happens again as soon as the handler
  // returns; a signal that was sent has to be sent again.
  if (info == nullptr || info->si_code <= 0 || !IsFault(signalNumber)) ::raise(signalNumber);
  errno = savedErrno;
}

[[noreturn]] void OnTerminate() {
  RestoreTerminalForCrash();
  RemoveFileForCrash();
  if (previousTerminate != nullptr) previousTerminate();
  std::abort();
}

void SetHandler(int signalNumber, const struct sigaction& action) {
  if (::sigaction(signalNumber, &action, &previous[signalNumber]) == 0) {
    previousSaved[signalNumber] = true;
  }
}

}  // namespace

void ResetInheritedSignals() {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = SIG_DFL;
  ::sigaction(SIGCHLD, &action, nullptr);
  action.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

int Install() {
  if (installed) return wakeRead;
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_NONBLOCK | O_CLOEXEC) != 0) return -1;
  wakeRead = pipeEnds[0];
  wakeWrite = pipeEnds[1];
  for (auto& flag : noted) flag.store(false);

  struct sigaction note {};
  note.sa_handler = NoteSignal;
  sigemptyset(&note.sa_mask);
  note.sa_flags = SA_RESTART;
  for (int signalNumber : kNotedSignals) SetHandler(signalNumber, note);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  SetHandler(SIGPIPE, ignore);

  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    stack_t ours{};
    ours.ss_sp = alternateStack;
    ours.ss_size = sizeof alternateStack;
    ownAlternateStack = ::sigaltstack(&ours, nullptr) == 0;
  }
  struct sigaction crash {};
  crash.sa_sigaction = CrashHandler;
  sigfillset(&crash.sa_mask);
  crash.sa_flags = SA_SIGINFO | SA_ONSTACK;
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (!EndsTheProcess(signalNumber)) continue;
    // A signal that the program was started with ignored (as a shell does
    // for SIGQUIT in a background job) stays ignored; faults cannot be.
    struct sigaction current {};
    if (!IsFault(signalNumber) && signalNumber != SIGABRT &&
        ::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) {
      continue;
    }
    SetHandler(signalNumber, crash);
  }

  installed = true;
  return wakeRead;
}

void Uninstall() {
  if (!installed) return;
  for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
    if (!previousSaved[signalNumber]) continue;
    ::sigaction(signalNumber, &previous[signalNumber], nullptr);
    previousSaved[signalNumber] = false;
  }
  if (ownAlternateStack) {
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
    ownAlternateStack = false;
  }
  ::close(wakeRead);
  ::close(wakeWrite);
  wakeRead = -1;
  wakeWrite = -1;
  installed = false;
}

int WakeDescriptor() { return wakeRead; }

void DrainWake() {
  if (wakeRead < 0) return;
  char drain[64];
  while (::read(wakeRead, drain, sizeof drain) > 0) {
  }
}

int WinningEndStatus(const PendingSignals& pending) {
  if (pending.hangUp) return kExitHangUp;
  if (pending.terminate) return kExitTerminated;
  if (pending.interrupt) return kExitBreak;
  return 0;
}

int PendingEndStatus() {
  const auto isNoted = [](int signalNumber) {
    for (std::size_t index = 0; index < kNotedCount; ++index) {
      if (kNotedSignals[index] == signalNumber) return noted[index].load();
    }
    return false;
  };
  PendingSignals pending;
  pending.interrupt = isNoted(SIGINT);
  pending.terminate = isNoted(SIGTERM);
  pending.hangUp = isNoted(SIGHUP);
  return WinningEndStatus(pending);
}

OutputWatch WriteWatch(std::function<int()> millisecondsLeft) {
  OutputWatch watch;
  watch.signalDescriptor = wakeRead;
  watch.drainSignals = DrainWake;
  watch.endingSignal = [] { return PendingEndStatus() != 0; };
  watch.millisecondsLeft = std::move(millisecondsLeft);
  return watch;
}

PendingSignals Take() {
  DrainWake();
  const auto take = [](int signalNumber) {
    for (std::size_t index = 0; index < kNotedCount; ++index) {
      if (kNotedSignals[index] == signalNumber) return noted[index].exchange(false);
    }
    return false;
  };
  PendingSignals pending;
  pending.interrupt = take(SIGINT);
  pending.terminate = take(SIGTERM);
  pending.hangUp = take(SIGHUP);
  pending.resize = take(SIGWINCH);
  pending.resumed = take(SIGCONT);
  pending.suspend = take(SIGTSTP);
  return pending;
}

void ArmCrashRestore(int inputDescriptor, int outputDescriptor, const termios& settings,
                     std::string_view bytes) {
  armed.store(false);
  restoreLength = std::min(bytes.size(), sizeof restoreBytes);
  std::memcpy(restoreBytes, bytes.data(), restoreLength);
  restoreSettings = settings;
  restoreInput = inputDescriptor;
  restoreOutput = outputDescriptor;
  previousTerminate = std::set_terminate(OnTerminate);
  armed.store(true);
}

void DisarmCrashRestore() {
  if (!armed.exchange(false)) return;
  std::set_terminate(previousTerminate);
  previousTerminate = nullptr;
}

void RemoveWhenKilled(std::string_view path) {
  removeArmed.store(false);
  if (path.empty() || path.size() >= sizeof removeWhenKilled) return;
  std::memcpy(removeWhenKilled, path.data(), path.size());
  removeWhenKilled[path.size()] = '\0';
  removeArmed.store(true);
}

void StopProcess() {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  struct sigaction ours {};
  ::sigaction(SIGTSTP, &standard, &ours);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigset_t before;
  ::sigprocmask(SIG_UNBLOCK, &stop, &before);
  ::raise(SIGTSTP);  // the process stands still here until SIGCONT
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  ::sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace netmeridian::signals
