#include "printer/zmodem_printer_port.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "printer/printer_messages.h"
#include "shell/program_exit.h"
#include "terminal/output_writer.h"

extern char** environ;

namespace netmeridian {

namespace {

constexpr std::string_view kPrefix = "zmodem:";

[[noreturn]] void Unavailable(std::string_view destination, std::string_view detail) {
  throw ProgramExit{kExitFailure, PrinterMessage("Device unavailable", destination, detail),
                    ExitReason::kPrinterFault};
}

// Why `name` cannot be the name of the file the caller receives, or empty.
// sz sends the last part of a path only, so a path would arrive under
// another name.
std::string ProblemWithName(std::string_view name) {
  if (name.empty()) return "no file name follows \"zmodem:\"";
  if (name.find('/') != std::string_view::npos) {
    return "the name the caller receives cannot hold a \"/\"";
  }
  if (name == "." || name == "..") return "\"" + std::string(name) + "\" is no file name";
  for (char character : name) {
    const auto code = static_cast<unsigned char>(character);
    if (code < 32 || code == 127) return "the file name holds a control character";
  }
  return "";
}

// sz as the PATH finds it, or empty.
std::string FindInPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr && *path != '\0' ? path : "/usr/bin:/bin";
  while (true) {
    const std::size_t colon = rest.find(':');
    std::string folder(rest.substr(0, colon));
    if (folder.empty()) folder = ".";
    std::string candidate = folder + "/" + std::string(program);
    struct stat status {};
    if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    if (colon == std::string_view::npos) return "";
    rest.remove_prefix(colon + 1);
  }
}

std::string TemporaryRoot() {
  const char* folder = std::getenv("TMPDIR");
  if (folder != nullptr && folder[0] == '/') return folder;
  return "/tmp";
}

// ZDLE, which begins every ZMODEM header after its pads: once the caller's
// program has sent one, the bytes that follow are its protocol, not keys.
constexpr char kZdle = '\x18';
constexpr char kCtrlC = '\x03';
// What a ZMODEM program sends to call a transfer off: eight CAN, then as
// many backspaces to wipe them from a screen, as lrzsz does.
constexpr std::string_view kZmodemCancel = "\x18\x18\x18\x18\x18\x18\x18\x18\b\b\b\b\b\b\b\b";

// The lines under the last screen while the file waits for the caller's
// program: its name as the caller receives it, never the path it waits in.
std::string WaitNotice(std::string_view name) {
  return "\r\nYour printout comes to you as the file " + std::string(name) +
         " by ZMODEM.\r\nStart the download in your terminal program if it has not started by "
         "itself.\r\nR offers the file again.  Ctrl+C cancels.\r\n";
}

int SignalOfEndStatus(int status) {
  switch (status) {
    case kExitBreak:
      return SIGINT;
    case kExitHangUp:
      return SIGHUP;
    default:
      return SIGTERM;
  }
}

}  // namespace

ZmodemPrinterPort::ZmodemPrinterPort(std::string destination, PrinterTerminal& terminal,
                                     PrinterWait& wait, std::string sender)
    : destination_(std::move(destination)),
      terminal_(terminal),
      wait_(wait),
      sender_(std::move(sender)),
      temporaryRoot_(TemporaryRoot()) {
  name_ = destination_.substr(std::min(destination_.size(), kPrefix.size()));
  if (const std::string problem = ProblemWithName(name_); !problem.empty()) {
    Unavailable(destination_, problem + "; a file of this name is ./" + destination_);
  }
  if (sender_.empty()) sender_ = FindInPath("sz");
  if (sender_.empty()) Unavailable(destination_, "sz (Debian's lrzsz) is not installed");
  if (::access(temporaryRoot_.c_str(), W_OK | X_OK) != 0) {
    Unavailable(destination_, "the temporary folder " + temporaryRoot_ +
                                  " cannot be written: " + std::strerror(errno));
  }
}

ZmodemPrinterPort::~ZmodemPrinterPort() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

void ZmodemPrinterPort::Create() {
  std::string pattern = temporaryRoot_ + "/netmeridian-print-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    finished_ = true;
    throw ProgramExit{kExitFailure, PrinterErrorMessage(errno, destination_),
                      ExitReason::kPrinterFault};
  }
  folder_ = pattern;
  path_ = folder_ + "/" + name_;
  descriptor_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (descriptor_ < 0) {
    const int error = errno;
    ::rmdir(folder_.c_str());
    finished_ = true;
    throw ProgramExit{kExitFailure, PrinterErrorMessage(error, destination_),
                      ExitReason::kPrinterFault};
  }
}

void ZmodemPrinterPort::Send(std::string_view bytes) {
  if (finished_ || bytes.empty()) return;
  if (descriptor_ < 0) Create();
  // A plain file: the write never waits.
  if (const WriteResult result = WriteWatched(descriptor_, bytes, {}); !result.Written()) {
    const int error = result.error;
    finished_ = true;
    throw ProgramExit{kExitFailure,
                      PrinterMessage(PrinterErrorName(error), destination_,
                                     std::string(std::strerror(error)) +
                                         "; what was printed is in " + path_),
                      ExitReason::kPrinterFault};
  }
}

void ZmodemPrinterPort::Close() {
  if (finished_) return;
  finished_ = true;
  if (descriptor_ < 0) return;  // nothing printed: nothing to send
  const int closed = ::close(descriptor_);
  descriptor_ = -1;
  if (closed != 0) {
    const int error = errno;
    Fail(kExitFailure, PrinterErrorName(error), std::strerror(error));
  }

  int waitStatus = -1;
  bool lent = true;
  do {
    request_ = Request::kNone;
    lent = terminal_.lend && terminal_.lend([&](const PrinterTerminal::Lent& terminal) {
      wait_.Write(terminal.output, WaitNotice(name_));
      waitStatus = RunSender(terminal);
      // The caller's program may have started on the offer: it stops too.
      if (request_ == Request::kCancel) wait_.Write(terminal.output, kZmodemCancel);
    });
  } while (lent && request_ == Request::kRetry && endStatus_ == 0);
  if (!lent) Fail(kExitFailure, "Device fault", "the caller's terminal has gone");
  if (request_ == Request::kCancel && endStatus_ == 0) {
    Fail(kExitBreak, "Device fault", "the caller cancelled the transfer with Ctrl+C");
  }
  if (endStatus_ != 0) {
    Fail(endStatus_, "Device fault",
         std::string("the transfer was stopped by SIG") +
             sigabbrev_np(SignalOfEndStatus(endStatus_)));
  }
  if (spawnError_ != 0) {
    Fail(kExitFailure, "Device unavailable",
         "sz could not be started: " + std::string(std::strerror(spawnError_)));
  }
  if (waitStatus < 0) Fail(kExitFailure, "Device fault", "the end of sz could not be awaited");
  if (WIFSIGNALED(waitStatus)) {
    Fail(kExitFailure, "Device fault",
         "sz was ended by signal " + std::to_string(WTERMSIG(waitStatus)) + " (" +
             strsignal(WTERMSIG(waitStatus)) + ")");
  }
  const int status = WEXITSTATUS(waitStatus);
  if (status != 0) {
    Fail(kExitFailure, "Device fault",
         "the file was not received, sz ended with exit status " + std::to_string(status));
  }
  // sz removes the file once the caller has all of it (-u); a file that
  // the caller refused, or already has, is still there.
  if (::access(path_.c_str(), F_OK) == 0) {
    Fail(kExitFailure, "Device fault", "the caller's program refused the file");
  }
  ::rmdir(folder_.c_str());
}

int ZmodemPrinterPort::RunSender(const PrinterTerminal::Lent& terminal) {
  // The caller's bytes reach sz through a socket of ours, so that the keys
  // of the wait can be seen; a socket, as a write to it can refuse without
  // raising SIGPIPE once sz has gone.
  int line[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, line) != 0) {
    spawnError_ = errno;
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, line[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, terminal.output, STDOUT_FILENO);
  // sz's reports on standard error would go to the terminal in the middle
  // of the transfer.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  // The usual dispositions and an empty mask; sz stays in the terminal's
  // foreground process group, as it must to set the terminal's modes.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signalNumber : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGWINCH}) {
    sigaddset(&defaults, signalNumber);
  }
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  // The file's own name is what the caller receives: sz sends the last
  // part of the path. Quiet, binary, and the file removed once sent.
  // Through a BBS host every control character goes escaped, so that no
  // bare LF is left for the host to make CR LF.
  std::string program = sender_;
  char quiet[] = "-q";
  char binary[] = "-b";
  char unlinkWhenSent[] = "-u";
  char escapeControls[] = "-e";
  char endOfOptions[] = "--";
  std::string path = path_;
  std::vector<char*> arguments = {program.data(), quiet, binary, unlinkWhenSent};
  if (terminal_.throughBbsHost) arguments.push_back(escapeControls);
  arguments.insert(arguments.end(), {endOfOptions, path.data(), nullptr});
  pid_t child = -1;
  const int error = posix_spawn(&child, program.c_str(), &actions, &attributes, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(line[1]);
  if (error != 0) {
    ::close(line[0]);
    spawnError_ = error;
    return -1;
  }
  callerAnswered_ = false;
  // A SIGTERM or hang-up meanwhile stops sz rather than the program, which
  // then still reports where the printout is kept.
  const int status = wait_.AwaitProgramOnTerminal(
      child,
      [this, child](int endStatus) {
        endStatus_ = endStatus;
        ::kill(child, SignalOfEndStatus(endStatus));
      },
      {terminal.input, [&] { return PassOnInput(terminal, line[0], child); }});
  ::close(line[0]);
  return status;
}

bool ZmodemPrinterPort::PassOnInput(const PrinterTerminal::Lent& terminal, int toSender,
                                    pid_t child) {
  char buffer[4096];
  const ssize_t count = ::read(terminal.input, buffer, sizeof buffer);
  if (count < 0) return errno == EINTR || errno == EAGAIN;
  if (count == 0) {
    // The input has ended: so does sz's.
    ::shutdown(toSender, SHUT_WR);
    return false;
  }
  std::string_view bytes(buffer, static_cast<std::size_t>(count));
  if (!callerAnswered_) {
    // Until the caller's program answers, what comes is typed by the caller.
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      const char byte = bytes[at];
      if (byte == kZdle) {
        callerAnswered_ = true;
        break;
      }
      if (byte == kCtrlC || byte == 'R' || byte == 'r') {
        request_ = byte == kCtrlC ? Request::kCancel : Request::kRetry;
        ::kill(child, SIGTERM);
        return false;
      }
    }
  }
  // Never waits: the caller's side of a transfer is a few short headers,
  // so a socket too full to take them means sz has stopped reading its
  // input (or the caller floods it): what does not fit is dropped, and
  // ZMODEM sends again what was not answered. A wait here would keep the
  // signals and sz's end from being seen.
  while (!bytes.empty()) {
    const ssize_t sent =
        ::send(toSender, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (sent <= 0) return false;  // sz has gone; its end is awaited
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

void ZmodemPrinterPort::Fail(int status, std::string_view name, std::string detail) const {
  // A signal during the transfer, or the caller's Ctrl+C, ends the program
  // with its own status; for the operator's log it is a printout that did
  // not reach the caller all the same, so that the log tells where it is
  // kept. The message reaches the caller's screen; the path on this
  // machine goes to the log only.
  throw ProgramExit{.status = status,
                    .message = PrinterMessage(name, destination_, detail),
                    .reason = ExitReason::kPrinterFault,
                    .logDetail = "the printout is kept in " + path_};
}

}  // namespace netmeridian
