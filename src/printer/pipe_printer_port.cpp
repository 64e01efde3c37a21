#include "printer/pipe_printer_port.h"

#include <signal.h>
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

namespace netmeridian {

namespace {

// How much of the end of the command's standard error is looked at, and
// how much of its last line a message quotes.
constexpr std::size_t kErrorTail = 4096;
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
  if (!finished_ && child_.Started()) {
    try {
      Finish(0);
    } catch (const ProgramExit&) {
      // Ending on a signal already; the command finishes on its own.
    }
  }
}

void PipePrinterPort::Start() {
  if (const int error = child_.Start(command_); error != 0) {
    finished_ = true;
    throw ProgramExit{
        kExitFailure,
        PrinterMessage("Device unavailable", destination_,
                       std::string("the command could not be started: ") + std::strerror(error),
                       ""),
        ExitReason::kPrinterFault};
  }
}

void PipePrinterPort::Send(std::string_view bytes) {
  if (finished_ || bytes.empty()) return;
  if (!child_.Started()) Start();
  const int error = WriteToPipe(wait_, child_.Input(), bytes, child_.EndDescriptor());
  if (error == 0) return;
  if (error == ETIMEDOUT) {
    // The command still runs but takes nothing: it is ended, so that it
    // does not print half a printout later on.
    finished_ = true;
    child_.CloseInput();
    child_.End(wait_, kTimeToEnd);
    throw ProgramExit{kExitFailure, PrintCommandTimedOut(destination_, TimeoutSeconds(), true),
                      ExitReason::kPrinterFault};
  }
  throw ProgramExit{kExitFailure, Finish(error), ExitReason::kPrinterFault};
}

void PipePrinterPort::Close() {
  if (finished_ || !child_.Started()) {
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
  child_.CloseInput();
  // The command has the timeout to take the rest of the printout and end.
  const std::chrono::milliseconds timeout = wait_.Timeout();
  const int waitStatus =
      child_.Wait(wait_, timeout.count() > 0 ? timeout : std::chrono::milliseconds(-1));
  const int error = waitStatus < 0 ? errno : 0;
  const int unread = child_.Unread();
  if (error == ETIMEDOUT) {
    child_.End(wait_, kTimeToEnd);
    return PrintCommandTimedOut(destination_, TimeoutSeconds(), unread > 0);
  }
  if (waitStatus < 0) return PrinterErrorMessage(error, destination_);
  return PrintCommandFailure(destination_, waitStatus, writeError, CommandComplaint(), unread);
}

long long PipePrinterPort::TimeoutSeconds() const {
  return std::chrono::duration_cast<std::chrono::seconds>(wait_.Timeout()).count();
}

// The end of the command's standard error, control characters made spaces,
// read back from its last line: the first line that is not blank and holds
// none of the applicant's answers is quoted, cut to a message's length; the
// lines passed over for an answer are counted, never quoted.
std::string PipePrinterPort::CommandComplaint() {
  const std::string kept = child_.ErrorTail();
  std::string_view rest = kept;
  if (rest.size() > kErrorTail) rest.remove_prefix(rest.size() - kErrorTail);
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
