/*
 * Turns errno values and the wait status of a print command into the one-line messages shown when
 * printing fails. An errno gets its name from PrinterErrorName and its detail from strerror; other
 * failures bring a fixed name and their own text. The functions only build strings: they print
 * nothing and keep no state. In PrintCommandFailure the order of the tests decides which cause is
 * named when several apply.
 */
#include "printer/printer_messages.h"

#include <sys/wait.h>

#include <cerrno>
#include <cstring>

namespace netmeridian {

namespace {

constexpr int kShellCannotExecute = 126;
constexpr int kShellNotFound = 127;

}  // namespace

// The views point at string literals, so they stay valid after the call.
std::string_view PrinterErrorName(int error) {
  switch (error) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:
      return "Out of paper";
    case ETIMEDOUT:
    // EWOULDBLOCK has the same value as EAGAIN on Linux, so it is covered here; a label of its own
    // would be a duplicate case.
    case EAGAIN:
      return "Device timeout";
    case EIO:
      return "Device I/O error";
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTDIR:
    case EBUSY:
    case ENAMETOOLONG:
    case ELOOP:
      return "Device unavailable";
    // EPIPE ends up here, and so would 0, so callers must rule out success first.
    default:
      return "Device fault";
  }
}

std::string PrinterErrorMessage(int error, std::string_view destination) {
  // ENOSPC for "out.txt" gives "Out of paper (printer out.txt: No space left on device)".
  return std::string(PrinterErrorName(error)) + " (printer " + std::string(destination) + ": " +
         std::strerror(error) + ")";
}

std::string PrinterOpenFailure(int error, std::string_view destination) {
  // Only for these refusals does the message suggest another printer; PrinterErrorName calls all
  // three "Device unavailable".
  if (error != EACCES && error != EPERM && error != EROFS) {
    return PrinterErrorMessage(error, destination);
  }
  return PrinterMessage(PrinterErrorName(error), destination,
                        std::string(std::strerror(error)) +
                            "; set NETMERIDIAN_PRINTER to a printer or file you may write to");
}

std::string PrinterFileNotPrivate(std::string_view destination) {
  return PrinterMessage("Device unavailable", destination,
                        "other users may read or write this file, and a printout holds social "
                        "security and card numbers; make it private with chmod 600 " +
                            std::string(destination) + ", or set NETMERIDIAN_PRINTER to another "
                            "file");
}

namespace {

std::string Seconds(long long seconds) {
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

}  // namespace

std::string PrinterNameTakenMeanwhile(std::string_view destination) {
  return PrinterMessage("Device unavailable", destination,
                        "since the start, a link or a file that is not this user's private file "
                        "has been put at this name; nothing was printed to it");
}

std::string PrinterTimedOut(std::string_view destination, long long seconds) {
  return PrinterMessage("Device timeout", destination,
                        "no byte taken for " + Seconds(seconds) + " (NETMERIDIAN_PRINTER_TIMEOUT)");
}

std::string PrintCommandTimedOut(std::string_view destination, long long seconds,
                                 bool bytesUnread) {
  const std::string what = bytesUnread
                               ? "no byte taken for " + Seconds(seconds)
                               : "the command had not ended " + Seconds(seconds) +
                                     " after the printout's end";
  return PrinterMessage("Device timeout", destination,
                        what + " (NETMERIDIAN_PRINTER_TIMEOUT); the command was ended");
}

std::string PrinterMessage(std::string_view name, std::string_view destination, std::string_view detail,
                    std::string_view commandSaid) {
  // The arguments are copied into the message before the call returns, so callers may pass views
  // of temporary strings.
  std::string message = std::string(name) + " (printer " + std::string(destination) + ": ";
  message += detail;
  if (!commandSaid.empty()) message += ": " + std::string(commandSaid);
  return message + ")";
}

std::string PrintCommandFailure(std::string_view destination, int waitStatus, int writeError,
                                std::string_view commandSaid, long long unread) {
  // WEXITSTATUS means something only after WIFEXITED holds, as WTERMSIG does only after
  // WIFSIGNALED.
  if (WIFEXITED(waitStatus)) {
    const int status = WEXITSTATUS(waitStatus);
    // Must come before the general test for a nonzero status, which would report these two as a
    // "Device fault".
    if (status == kShellCannotExecute || status == kShellNotFound) {
      return PrinterMessage("Device unavailable", destination,
                     "the command could not be started, exit status " + std::to_string(status),
                     commandSaid);
    }
    // Tested before writeError: a command that fails early often breaks the pipe too, and its own
    // status tells more than EPIPE.
    if (status != 0) {
      return PrinterMessage("Device fault", destination,
                     "the command failed with exit status " + std::to_string(status), commandSaid);
    }
    if (writeError == EPIPE) {
      return PrinterMessage("Device fault", destination,
                     std::string(std::strerror(EPIPE)) +
                         ", the command ended with exit status 0 before it had read the whole "
                         "printout",
                     commandSaid);
    }
    // A write to a pipe succeeds once the pipe holds the bytes, so writes without an error do not
    // prove that the command read them.
    if (unread > 0) {
      return PrinterMessage("Device fault", destination,
                            "the command ended with exit status 0 and left " +
                                std::to_string(unread) +
                                " bytes of the printout unread",
                            commandSaid);
    }
    // Any other write error keeps its own name, so EIO gives "Device I/O error" even though the
    // command ended with status 0.
    if (writeError != 0) return PrinterErrorMessage(writeError, destination);
    return "";
  }
  if (WIFSIGNALED(waitStatus)) {
    // This covers a signal that ended the process waited for. When a shell reports a signal that
    // ended its own child, it usually exits with 128 plus the number, such as 137 for signal 9,
    // and that is handled above as an exit status.
    const int signalNumber = WTERMSIG(waitStatus);
    return PrinterMessage("Device fault", destination,
                   "the command was ended by signal " + std::to_string(signalNumber) + " (" +
                       strsignal(signalNumber) + ")",
                   commandSaid);
  }
  return PrinterMessage("Device fault", destination, "the command ended in an unknown way", commandSaid);
}

}  // namespace netmeridian
