#include "e2e/harness/remote_receivers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "e2e/harness/child_process.h"


namespace netmeridian::e2e {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// sz's ZFIN, a hex header. ZDLE never stands unescaped in a data frame, so
// this can only be the header itself. What sz says after it, hex headers
// and the closing "OO", holds no ESC; the program's own output, once it has
// the terminal back, begins with an escape sequence (keypad transmit, auto-
// wrap off). So the first ESC after sz's ZFIN is the program again.
constexpr std::string_view kSenderFinished = "**\x18" "B08";

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// A child started with posix_spawnp; killed and reaped when it goes.
class Child {
 public:
  Child(std::vector<std::string> arguments, posix_spawn_file_actions_t* actions,
        const std::map<std::string, std::optional<std::string>>& environmentSet = {}) {
    std::vector<std::string> environment = MergedEnvironment(environmentSet);
    std::vector<char*> argumentPointers = Pointers(arguments);
    std::vector<char*> environmentPointers = Pointers(environment);
    if (posix_spawnp(&pid_, argumentPointers[0], actions, nullptr, argumentPointers.data(),
                     environmentPointers.data()) != 0) {
      pid_ = -1;
      return;
    }
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  }
  ~Child() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      Reap();
    }
    if (pidfd_ >= 0) ::close(pidfd_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool Started() const { return pid_ > 0; }
  int PidDescriptor() const { return pidfd_; }
  // The wait status once it has ended.
  std::optional<int> Reap(bool block = true) {
    if (status_ || pid_ <= 0) return status_;
    status_ = CollectChild(pid_, block);
    return status_;
  }
  void Stop() {
    if (pid_ > 0 && !status_) ::kill(pid_, SIGTERM);
  }

 private:
  pid_t pid_ = -1;
  int pidfd_ = -1;
  std::optional<int> status_;
};

// Writes what `descriptor` takes now; the rest stays in `pending`.
void WriteSome(int descriptor, std::string& pending) {
  if (pending.empty()) return;
  const ssize_t written = ::write(descriptor, pending.data(), pending.size());
  if (written > 0) pending.erase(0, static_cast<std::size_t>(written));
}

// The same for the socket to rz, which may have ended: EPIPE, not SIGPIPE.
void SendSome(int socket, std::string& pending) {
  if (pending.empty()) return;
  const ssize_t sent = ::send(socket, pending.data(), pending.size(), MSG_NOSIGNAL);
  if (sent > 0) pending.erase(0, static_cast<std::size_t>(sent));
}

// Appends what `descriptor` has now; false at its end.
bool ReadSome(int descriptor, std::string& into) {
  char buffer[8192];
  const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
  if (count > 0) into.append(buffer, static_cast<std::size_t>(count));
  return count != 0 && !(count < 0 && errno != EAGAIN && errno != EINTR);
}

// The bytes as a host that writes every LF as CR LF passes them on.
std::string WithCrBeforeLf(std::string_view bytes) {
  std::string converted;
  for (const char byte : bytes) {
    if (byte == '\n') converted += '\r';
    converted += byte;
  }
  return converted;
}

// What follows sz's ZRQINIT in `afterRz` (what came after its "rz\r"): a
// terminal that starts its download on this header has taken it, and
// answers with one ZRINIT of its own. lrzsz's rz answers a ZRQINIT with a
// second ZRINIT, and the extra answer puts every later reply of the
// handshake one step behind, which a real caller's program does not do.
std::string AfterTheOffer(std::string_view afterRz) {
  constexpr std::string_view kZrqinit = "**\x18" "B00";
  const std::size_t header = afterRz.find(kZrqinit);
  if (header == std::string_view::npos) return std::string(afterRz);
  std::size_t end = header + kZrqinit.size();
  // Twelve hex digits of flags and CRC, then CR, LF with its top bit set,
  // and XON; whatever of it has come yet.
  std::size_t hex = 0;
  while (end < afterRz.size() && hex < 12 && std::isxdigit(static_cast<unsigned char>(afterRz[end]))) {
    ++end;
    ++hex;
  }
  for (const char byte : {'\r', '\x8a', '\x11'}) {
    if (end < afterRz.size() && afterRz[end] == byte) ++end;
  }
  return std::string(afterRz.substr(end));
}

}  // namespace

bool ProgramInPath(std::string_view program) {
  const std::string command = "command -v '" + std::string(program) + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

::testing::AssertionResult AwaitZmodemOffer(PtySession& session, milliseconds deadline) {
  return session.WaitUntil(
      "a ZMODEM offer (ZRQINIT)",
      [&session](const VtermScreen&) { return session.Output().find("\x18" "B00") != std::string::npos; },
      deadline);
}

::testing::AssertionResult ReceiveWithRz(PtySession& session, const fs::path& folder,
                                         const RzLine& rzLine) {
  const auto onTheWay = [&rzLine](std::string_view bytes) {
    return rzLine.hostAddsCrBeforeLf ? WithCrBeforeLf(bytes) : std::string(bytes);
  };
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    return ::testing::AssertionFailure() << "socketpair: " << std::strerror(errno);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  Child rz({"rz", "-q"}, &actions);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  const int line = ends[0];
  ::fcntl(line, F_SETFL, ::fcntl(line, F_GETFL) | O_NONBLOCK);
  if (!rz.Started()) {
    ::close(line);
    return ::testing::AssertionFailure() << "rz could not be started";
  }

  // What followed the offer in what the harness has read already goes to
  // rz first; the offer itself has started it.
  const std::string& output = session.Output();
  const std::size_t offer = output.rfind("rz\r");
  std::string toRz =
      offer == std::string::npos ? "" : onTheWay(AfterTheOffer(output.substr(offer + 3)));
  std::string toProgram;
  std::string fromProgram;
  std::optional<int> status;
  const Clock::time_point end = Clock::now() + rzLine.deadline;
  session.LendMaster([&](int master) {
    bool rzEnded = false;
    std::size_t senderFinished = std::string::npos;  // just after sz's ZFIN
    std::size_t programAgain = std::string::npos;
    while (!rzEnded && MillisecondsLeft(end) > 0) {
      // Once the program has the terminal back, its output is left for the
      // screen, unread.
      const short fromMaster = programAgain == std::string::npos ? POLLIN : 0;
      pollfd watched[3] = {
          {master, static_cast<short>(fromMaster | (toProgram.empty() ? 0 : POLLOUT)), 0},
          {line, static_cast<short>(POLLIN | (toRz.empty() ? 0 : POLLOUT)), 0},
          {rz.PidDescriptor(), POLLIN, 0}};
      if (::poll(watched, 3, MillisecondsLeft(end)) <= 0) continue;
      if ((watched[0].revents & POLLIN) != 0 && programAgain == std::string::npos) {
        const std::size_t before = fromProgram.size();
        ReadSome(master, fromProgram);
        if (senderFinished == std::string::npos) {
          const std::size_t overlap = std::min(before, kSenderFinished.size());
          const std::size_t header = fromProgram.find(kSenderFinished, before - overlap);
          if (header != std::string::npos) senderFinished = header + kSenderFinished.size();
        }
        if (senderFinished != std::string::npos) {
          programAgain = fromProgram.find('\x1b', std::max(before, senderFinished));
        }
        if (programAgain == std::string::npos) {
          toRz += onTheWay(std::string_view(fromProgram).substr(before));
        } else {
          // sz has ended. lrzsz's sz over a pty now and then ends its
          // session without the "OO" that rz waits for after its ZFIN
          // (seen with sz and rz alone as well: as it ends, sz flushes its
          // terminal both ways, which on a pty drops what the far end has
          // not read yet): rz gets it here, so that it ends at once instead
          // of after its timeouts. None of the program's bytes go to rz: a
          // byte other than 'O' makes it drop what it has read, send its
          // ZFIN again and wait ten seconds more for an "OO".
          if (programAgain > before) {
            toRz += onTheWay(std::string_view(fromProgram).substr(before, programAgain - before));
          }
          toRz += "OO";
        }
      }
      if ((watched[1].revents & POLLIN) != 0) ReadSome(line, toProgram);
      SendSome(line, toRz);
      // Once sz has ended, what rz still says would be typed into the
      // program (or the shell after it): it is not passed on.
      if (programAgain == std::string::npos) {
        WriteSome(master, toProgram);
      } else {
        toProgram.clear();
      }
      rzEnded = watched[2].revents != 0;
    }
    if (programAgain == std::string::npos) {
      // rz's last words go to sz before the line is given back.
      while (ReadSome(line, toProgram) && !toProgram.empty()) WriteSome(master, toProgram);
      WriteSome(master, toProgram);
    }
    status = rz.Reap(rzEnded);
    return programAgain == std::string::npos ? std::string() : fromProgram.substr(programAgain);
  });
  ::close(line);
  if (!status) return ::testing::AssertionFailure() << "rz still ran at the deadline";
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
    return ::testing::AssertionFailure() << "rz ended with wait status " << *status;
  }
  return ::testing::AssertionSuccess();
}

std::optional<std::string> PrintThroughXterm(const fs::path& folder, std::string_view output,
                                             std::size_t expectedSize, std::string& skipReason) {
  const fs::path played = folder / "terminal-output.bin";
  const fs::path printed = folder / "printed-by-xterm.bin";
  std::ofstream(played, std::ios::binary) << output;
  std::ofstream(printed, std::ios::binary).flush();

  // Xvfb picks a free display and names it on a pipe.
  int displayPipe[2];
  if (::pipe2(displayPipe, O_CLOEXEC) != 0) {
    skipReason = "no pipe for Xvfb's display number";
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, displayPipe[1], 3);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  Child xvfb({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1024x768x24"},
             &actions);
  posix_spawn_file_actions_destroy(&actions);
  ::close(displayPipe[1]);
  std::string display;
  const Clock::time_point started = Clock::now() + milliseconds(10000);
  while (display.find('\n') == std::string::npos && MillisecondsLeft(started) > 0) {
    pollfd ready{displayPipe[0], POLLIN, 0};
    if (::poll(&ready, 1, MillisecondsLeft(started)) <= 0) continue;
    if (!ReadSome(displayPipe[0], display)) break;
  }
  ::close(displayPipe[0]);
  if (!xvfb.Started() || display.find('\n') == std::string::npos) {
    skipReason = "Xvfb could not start a display on this machine: terminal: printing through a "
                 "real xterm is not tested here";
    return std::nullopt;
  }
  display.resize(display.find('\n'));

  // The printer command runs once per print job (printerAutoClose), and
  // xterm waits for it before it reads on.
  const std::string script =
      "stty raw -echo; cat '" + played.string() + "'; exec sleep 60";
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  Child xterm({"xterm", "-geometry", "80x25", "-xrm",
               "XTerm*printerCommand: cat >> '" + printed.string() + "'", "-xrm",
               "XTerm*printerAutoClose: true", "-e", "/bin/sh", "-c", script},
              &actions, {{"DISPLAY", ":" + display}});
  posix_spawn_file_actions_destroy(&actions);
  if (!xterm.Started()) {
    skipReason = "xterm could not be started";
    return std::nullopt;
  }

  const Clock::time_point end = Clock::now() + milliseconds(20000);
  std::string content;
  while (MillisecondsLeft(end) > 0) {
    std::error_code error;
    if (fs::file_size(printed, error) >= expectedSize && !error) break;
    if (const std::optional<int> status = xterm.Reap(false)) {
      if (fs::file_size(printed, error) == 0) {
        skipReason = "xterm ended at once under Xvfb (wait status " + std::to_string(*status) +
                     "): terminal: printing through a real xterm is not tested here";
        return std::nullopt;
      }
      break;
    }
    pollfd none{-1, 0, 0};
    ::poll(&none, 0, 50);
  }
  std::ifstream file(printed, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  xterm.Stop();
  xterm.Reap();
  xvfb.Stop();
  xvfb.Reap();
  return bytes.str();
}

}  // namespace netmeridian::e2e
