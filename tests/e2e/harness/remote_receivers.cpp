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
#include "support/receiver_file_actions.h"

namespace netmeridian::e2e {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The program's ZRQINIT, and the ZFIN and "OO" that close its session
// (hex headers; ZDLE never stands unescaped in data). What follows the
// "OO" is the program's screen again.
constexpr std::string_view kOffer = "**\x18" "B00";
constexpr std::string_view kSessionClosed = "**\x18" "B0800000000022d\r\x8aOO";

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
void SendSomeTo(int socket, std::string& pending) {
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

}  // namespace

bool ProgramInPath(std::string_view program) {
  const std::string command = "command -v '" + std::string(program) + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

::testing::AssertionResult AwaitZmodemOffer(PtySession& session, milliseconds deadline) {
  return session.WaitUntil(
      "a ZMODEM offer (ZRQINIT)",
      [&session](const VtermScreen&) { return session.Output().find(kOffer) != std::string::npos; },
      deadline);
}

namespace {

std::size_t OffersIn(std::string_view output) {
  std::size_t offers = 0;
  for (std::size_t at = output.find(kOffer); at != std::string_view::npos;
       at = output.find(kOffer, at + 1)) {
    ++offers;
  }
  return offers;
}

}  // namespace

std::size_t ZmodemOffers(const PtySession& session) { return OffersIn(session.Output()); }
std::size_t ZmodemOffers(const CallerSession& session) { return OffersIn(session.Data()); }

namespace {

// The caller's side of a door's telnet socket: IAC doubled. The program
// sends no other command in a door.
std::string TelnetEncoded(std::string_view bytes) {
  std::string encoded;
  for (const char byte : bytes) {
    encoded += byte;
    if (byte == '\xff') encoded += byte;
  }
  return encoded;
}

// The program's ends of the line: where its bytes come from and where the
// caller's go; on a telnet socket, coded.
struct ProgramEnds {
  int from = -1;
  int to = -1;
  bool telnet = false;
};

// Relays between the program and rz, started in `folder`, as ReceiveWithRz
// says; `toRz` is what rz gets first. Returns what the program wrote after
// its session was closed (wire bytes), for the screen; `status` is rz's.
std::string RelayToRz(const ProgramEnds& program, const fs::path& folder, const RzLine& rzLine,
                      std::string toRz, ::testing::AssertionResult& result) {
  const auto onTheWay = [&rzLine](std::string_view bytes) {
    return rzLine.hostAddsCrBeforeLf ? WithCrBeforeLf(bytes) : std::string(bytes);
  };
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
    result = ::testing::AssertionFailure() << "socketpair: " << std::strerror(errno);
    return {};
  }
  test_support::ReceiverFileActions actions(ends[1], folder);
  Child rz({"rz", "-q"}, actions.Get());
  ::close(ends[1]);
  const int line = ends[0];
  ::fcntl(line, F_SETFL, ::fcntl(line, F_GETFL) | O_NONBLOCK);
  if (!rz.Started()) {
    ::close(line);
    result = ::testing::AssertionFailure() << "rz could not be started";
    return {};
  }
  toRz = onTheWay(toRz);
  std::string toProgram;
  std::string fromProgram;  // decoded
  bool afterIac = false;
  bool cut = false;
  bool rzEnded = false;
  std::size_t passed = 0;
  std::size_t closed = std::string::npos;  // just after the program's "OO"
  const Clock::time_point end = Clock::now() + rzLine.deadline;
  // The caller's program's bytes, coded for the line.
  const auto fromRz = [&program](std::string_view bytes) {
    return program.telnet ? TelnetEncoded(bytes) : std::string(bytes);
  };
  if (rzLine.start == RzLine::Start::kBeforeTheOffer) {
    // rz's first answer reaches the program before anything goes to rz.
    while (toProgram.empty() && MillisecondsLeft(end) > 0) {
      pollfd ready{line, POLLIN, 0};
      if (::poll(&ready, 1, MillisecondsLeft(end)) > 0) ReadSome(line, toProgram);
    }
    std::string keys = fromRz(toProgram);
    toProgram.clear();
    while (!keys.empty() && MillisecondsLeft(end) > 0) {
      pollfd ready{program.to, POLLOUT, 0};
      if (::poll(&ready, 1, MillisecondsLeft(end)) > 0) WriteSome(program.to, keys);
    }
  }
  while (!rzEnded && !cut && MillisecondsLeft(end) > 0) {
    // Once the program's session is closed, its output is left for the
    // screen, unread.
    const short fromMaster = closed == std::string::npos ? POLLIN : 0;
    const bool sameEnd = program.from == program.to;
    const short toMaster = toProgram.empty() ? 0 : POLLOUT;
    pollfd watched[4] = {
        {program.from, static_cast<short>(fromMaster | (sameEnd ? toMaster : 0)), 0},
        {line, static_cast<short>(POLLIN | (toRz.empty() ? 0 : POLLOUT)), 0},
        {rz.PidDescriptor(), POLLIN, 0},
        {sameEnd ? -1 : program.to, toMaster, 0}};
    if (::poll(watched, 4, MillisecondsLeft(end)) <= 0) continue;
    if ((watched[0].revents & POLLIN) != 0 && closed == std::string::npos) {
      const std::size_t before = fromProgram.size();
      std::string wire;
      ReadSome(program.from, wire);
      if (rzLine.wire != nullptr) *rzLine.wire += wire;
      for (const char byte : wire) {
        if (program.telnet && byte == '\xff' && !afterIac) {
          afterIac = true;
          continue;
        }
        afterIac = false;
        fromProgram += byte;
      }
      const std::size_t overlap = std::min(before, kSessionClosed.size());
      const std::size_t header = fromProgram.find(kSessionClosed, before - overlap);
      if (header != std::string::npos) closed = header + kSessionClosed.size();
      const std::size_t upTo = std::min(closed, fromProgram.size());
      if (upTo > before) {
        toRz += onTheWay(std::string_view(fromProgram).substr(before, upTo - before));
        passed += upTo - before;
      }
      if (rzLine.cutAfter > 0 && passed >= rzLine.cutAfter) cut = true;
    }
    if ((watched[1].revents & POLLIN) != 0) {
      std::string said;
      ReadSome(line, said);
      toProgram += fromRz(said);
    }
    SendSomeTo(line, toRz);
    WriteSome(program.to, toProgram);
    rzEnded = watched[2].revents != 0;
  }
  if (!cut) {
    // rz's last words go to the program before the line is given back.
    std::string said;
    while (ReadSome(line, said) && !said.empty()) {
      toProgram += fromRz(said);
      said.clear();
    }
    WriteSome(program.to, toProgram);
  }
  if (cut) rz.Stop();
  const std::optional<int> status = rz.Reap(rzEnded || cut);
  ::close(line);
  if (rzLine.bytesToRz != nullptr) *rzLine.bytesToRz = passed;
  if (cut) {
    result = ::testing::AssertionSuccess();
  } else if (!status) {
    result = ::testing::AssertionFailure() << "rz still ran at the deadline";
  } else if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
    result = ::testing::AssertionFailure() << "rz ended with wait status " << *status;
  } else {
    result = ::testing::AssertionSuccess();
  }
  if (closed == std::string::npos) return {};
  const std::string_view after = std::string_view(fromProgram).substr(closed);
  return program.telnet ? TelnetEncoded(after) : std::string(after);
}

// Started on the offer, rz is fed the stream from the offer on.
std::string FromTheOffer(std::string_view output, const RzLine& rzLine) {
  if (rzLine.start != RzLine::Start::kOnTheOffer) return {};
  const std::size_t offer = output.rfind(kOffer);
  return offer == std::string_view::npos ? std::string() : std::string(output.substr(offer));
}

}  // namespace

::testing::AssertionResult ReceiveWithRz(PtySession& session, const fs::path& folder,
                                         const RzLine& rzLine) {
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  const std::string first = FromTheOffer(session.Output(), rzLine);
  session.LendMaster([&](int master) {
    return RelayToRz({master, master, false}, folder, rzLine, first, result);
  });
  return result;
}

::testing::AssertionResult ReceiveWithRz(CallerSession& session, const fs::path& folder,
                                         const RzLine& rzLine) {
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  const std::string first = FromTheOffer(session.Data(), rzLine);
  session.LendEnds([&](int keys, int screen) {
    return RelayToRz({screen, keys, true}, folder, rzLine, first, result);
  });
  return result;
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
