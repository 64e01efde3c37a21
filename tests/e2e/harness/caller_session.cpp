/*
 * Runs the program as a child whose input and output are pipes or a loopback TCP connection, and
 * plays the caller at the other end. The link exists from construction on, but the process and the
 * emulated screen only from Start, which has to come before any wait. The waits then loop: Drain
 * reads what has arrived, Take logs it raw, decodes it and feeds the screen, and PollOnce sleeps
 * until more comes or the child ends, whose status Reap stores in exit_. Nothing reads in the
 * background, so screen, logs and exit status change only inside calls on the session.
 */
#include "e2e/harness/caller_session.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "e2e/harness/child_process.h"
#include "vt/cp437.h"

namespace netmeridian::e2e {

namespace {

using Clock = std::chrono::steady_clock;

// Telnet's escape byte: doubled it stands for one data byte 255, otherwise it begins a command.
constexpr unsigned char kIac = 255;

// Reads errno, so it has to follow the failed call directly, before another call can overwrite it.
[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

CallerSession::CallerSession(Link link) : link_(link) {
  if (link == Link::kPipes) {
    int keys[2];
    int screen[2];
    if (::pipe2(keys, O_CLOEXEC) != 0 || ::pipe2(screen, O_CLOEXEC) != 0) Fail("pipe");
    doorIn_ = keys[0];
    callerWrite_ = keys[1];
    callerRead_ = screen[0];
    doorOut_ = screen[1];
  } else {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) Fail("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still 0, so bind lets the kernel pick a free one, and getsockname puts it into
    // `address` for the connect below. The backlog lets connect finish before accept is called,
    // which a single thread needs.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      Fail("listen on 127.0.0.1");
    }
    callerRead_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (callerRead_ < 0 ||
        ::connect(callerRead_, reinterpret_cast<sockaddr*>(&address), length) != 0) {
      Fail("connect to 127.0.0.1");
    }
    // One socket serves both directions, so the destructor closes it through callerRead_ alone.
    callerWrite_ = callerRead_;
    // Without close-on-exec: the program inherits it, as from a BBS.
    doorEnd_ = ::accept(listener, nullptr, nullptr);
    if (doorEnd_ < 0) Fail("accept");
    ::close(listener);
  }
  ::fcntl(callerRead_, F_SETFL, ::fcntl(callerRead_, F_GETFL) | O_NONBLOCK);
}

CallerSession::~CallerSession() {
  // pid_ is -1 until the fork, and kill with -1 would signal every process the test is permitted
  // to signal.
  if (pid_ > 0 && !exit_) {
    ::kill(pid_, SIGKILL);
    Reap(true);
  }
  for (int descriptor : {callerRead_, link_ == Link::kPipes ? callerWrite_ : -1, doorIn_, doorOut_,
                         doorEnd_, errorRead_, pidfd_, outputProbe_}) {
    if (descriptor >= 0) ::close(descriptor);
  }
}

void CallerSession::Start(Options options) {
  cp437_ = options.cp437;
  // What the emulated terminal answers to queries goes out on the keys' end like typed bytes;
  // after a hang-up it is dropped.
  screen_ = std::make_unique<VtermScreen>(25, 80, [this](std::string_view reply) {
    if (callerWrite_ >= 0) WriteAll(callerWrite_, reply);
  });
  int errors[2];
  if (::pipe2(errors, O_CLOEXEC) != 0) Fail("pipe");
  errorRead_ = errors[0];
  ::fcntl(errorRead_, F_SETFL, ::fcntl(errorRead_, F_GETFL) | O_NONBLOCK);

  // Whatever allocates memory is prepared before the fork, since the child may not allocate; the
  // strings must outlive the pointers taken from them.
  std::vector<std::string> arguments{NETMERIDIAN_BINARY};
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  std::vector<std::string> environment = MergedEnvironment(options.environment);
  std::vector<char*> argumentPointers = Pointers(arguments);
  std::vector<char*> environmentPointers = Pointers(environment);
  const std::string directory = options.workingDirectory;
  const int nullDevice = ::open("/dev/null", O_RDWR | O_CLOEXEC);

  pid_ = ::fork();
  if (pid_ < 0) Fail("fork");
  if (pid_ == 0) {
    // Async-signal-safe calls only. A session of its own: no controlling
    // terminal at all, as a door on a socket has.
    ::setsid();
    ResetSignalsForChild();
    // doorIn_ is set for pipes only. On the socket link, standard input and output are the null
    // device and the program talks over the inherited descriptor. The copies dup2 makes stay open
    // across execve, unlike their close-on-exec originals.
    const bool pipes = doorIn_ >= 0;
    if (::dup2(pipes ? doorIn_ : nullDevice, 0) < 0 ||
        ::dup2(pipes ? doorOut_ : nullDevice, 1) < 0 || ::dup2(errors[1], 2) < 0) {
      ::_exit(126);
    }
    // A failed set-up shows up in ExitsWith as exit status 126, a failed execve as 127.
    if (!directory.empty() && ::chdir(directory.c_str()) != 0) ::_exit(126);
    ::execve(argumentPointers[0], argumentPointers.data(), environmentPointers.data());
    ::_exit(127);
  }
  ::close(errors[1]);
  if (nullDevice >= 0) ::close(nullDevice);
  // A copy of the program's output end, to ask whether it takes more
  // (ProgramOutput); it goes once the program has ended.
  outputProbe_ = ::fcntl(link_ == Link::kPipes ? doorOut_ : doorEnd_, F_DUPFD_CLOEXEC, 3);
  // The program holds its ends now; ours would keep a hang-up from being
  // seen.
  for (int* descriptor : {&doorIn_, &doorOut_, &doorEnd_}) {
    if (*descriptor >= 0) ::close(*descriptor);
  }
  doorIn_ = doorOut_ = -1;
  // A pidfd turns readable when the process ends, so one poll can wait for output and for the exit
  // together.
  pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd_ < 0) Fail("pidfd_open");
}

void CallerSession::Send(std::string_view bytes) {
  Drain();
  if (callerWrite_ >= 0) WriteAll(callerWrite_, bytes);
}

void CallerSession::HangUp() {
  Drain();
  if (link_ == Link::kPipes) {
    ::close(callerWrite_);
  } else {
    // The caller's side goes; what the program still sends is read and
    // dropped by the kernel.
    ::shutdown(callerRead_, SHUT_WR);
  }
  // From here on Send writes nothing and LendEnds returns without calling `use`; Drain still reads
  // callerRead_, which stays open.
  callerWrite_ = -1;
}

void CallerSession::Take(std::string_view bytes) {
  wire_.append(bytes);
  std::string decoded;
  for (const char raw : bytes) {
    const auto byte = static_cast<unsigned char>(raw);
    if (link_ == Link::kTelnetSocket) {
      // afterIac_ is a member because a pair can be split between two reads. The bytes 255 255 65
      // give the data 255 65 and no command; 255 241 gives one command and no data.
      if (afterIac_) {
        afterIac_ = false;
        if (byte != kIac) {
          commands_.push_back(std::string{static_cast<char>(kIac), raw});
          continue;
        }
      } else if (byte == kIac) {
        afterIac_ = true;
        continue;
      }
    }
    decoded.push_back(raw);
  }
  data_.append(decoded);
  if (!cp437_) {
    screen_->Feed(decoded);
    return;
  }
  // Bytes below 0x80 pass unchanged, escape sequences included; the rest are converted, so byte
  // 219, the full block, becomes three bytes of UTF-8.
  std::string utf8;
  for (const char byte : decoded) {
    if (static_cast<unsigned char>(byte) < 0x80) {
      utf8.push_back(byte);
    } else {
      utf8.append(cp437::ToUtf8(static_cast<unsigned char>(byte)));
    }
  }
  screen_->Feed(utf8);
}

void CallerSession::SendSignal(int signalNumber) {
  // Once the child is reaped its number may belong to another process, so nothing is sent after
  // exit_ is set.
  if (pid_ > 0 && !exit_) ::kill(pid_, signalNumber);
}

void CallerSession::LendEnds(const std::function<std::string(int keys, int screen)>& use) {
  Drain();
  if (callerWrite_ < 0) return;
  const int flags = ::fcntl(callerWrite_, F_GETFL);
  ::fcntl(callerWrite_, F_SETFL, flags | O_NONBLOCK);
  std::string shown;
  try {
    shown = use(callerWrite_, callerRead_);
  } catch (...) {
    ::fcntl(callerWrite_, F_SETFL, flags);
    throw;
  }
  ::fcntl(callerWrite_, F_SETFL, flags);
  // The Drain at the start and this Take keep the bytes in wire order. If `use` throws, what it
  // had read is not recorded.
  Take(shown);
}

std::size_t CallerSession::UnreadOutput() const {
  int count = 0;
  // A failed query counts as nothing unread.
  if (::ioctl(callerRead_, FIONREAD, &count) != 0) return 0;
  return static_cast<std::size_t>(count);
}

void CallerSession::Drain() {
  char buffer[8192];
  // StopReading holds back only the caller's side; standard error is still read below, so the
  // program does not block on that pipe.
  while (!stopReading_) {
    const ssize_t count = ::read(callerRead_, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    // Ends on end of file as well as on EAGAIN, which means nothing more for now; the descriptor
    // has to be non-blocking or this loop would hang.
    if (count <= 0) break;
    Take(std::string_view(buffer, static_cast<std::size_t>(count)));
  }
  if (errorRead_ >= 0) {
    for (;;) {
      const ssize_t count = ::read(errorRead_, buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;
      errors_.append(buffer, static_cast<std::size_t>(count));
    }
  }
}

void CallerSession::Reap(bool block) {
  if (exit_ || pid_ <= 0) return;
  if (const std::optional<int> status = CollectChild(pid_, block)) {
    exit_ = ExitStatus::FromWait(*status);
    // As long as this copy is open, the caller's side would not see end of file on the program's
    // output.
    if (outputProbe_ >= 0) ::close(outputProbe_);
    outputProbe_ = -1;
  }
}

void CallerSession::PollOnce(milliseconds timeout) {
  // poll skips a negative descriptor. With reading stopped, unread output would otherwise wake it
  // at once each time and the waits would spin.
  pollfd watched[3] = {
      {pidfd_, POLLIN, 0}, {stopReading_ ? -1 : callerRead_, POLLIN, 0}, {errorRead_, POLLIN, 0}};
  const int ready = ::poll(watched, 3, static_cast<int>(timeout.count()));
  // A timeout or an interrupted poll simply returns; the calling loop works out the time left and
  // tries again. Callers pass a positive timeout, as a negative one would wait forever.
  if (ready <= 0) return;
  Drain();
  if (!exit_ && watched[0].revents != 0) {
    Reap(false);
    // The program may have written its last bytes between the first Drain and its end, so read
    // once more.
    Drain();
  }
}

::testing::AssertionResult CallerSession::Failure(std::string_view what) const {
  ::testing::AssertionResult result = ::testing::AssertionFailure();
  result << "waited for " << what;
  if (exit_) {
    result << "; the program had ended (" << *exit_ << ")";
  } else {
    result << "; not there before the deadline";
  }
  result << "\nstandard error: " << errors_ << "\n" << screen_->Dump();
  return result;
}

::testing::AssertionResult CallerSession::WaitUntil(
    std::string_view what, const std::function<bool(const VtermScreen&)>& predicate,
    milliseconds deadline) {
  // The end is fixed once, so steady output cannot stretch the wait. A remainder under one
  // millisecond is cut to 0 and counts as expired.
  const Clock::time_point end = Clock::now() + deadline;
  for (;;) {
    Drain();
    // Tested before exit_, so the last screen of a program that has ended can still satisfy the
    // wait.
    if (predicate(*screen_)) return ::testing::AssertionSuccess();
    if (exit_) return Failure(what);
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now());
    if (left.count() <= 0) return Failure(what);
    // The program's end wakes the poll only once: after it, poll the rest.
    PollOnce(left);
  }
}

::testing::AssertionResult CallerSession::HoldsFor(
    std::string_view what, const std::function<bool(const VtermScreen&)>& predicate,
    milliseconds period) {
  const Clock::time_point end = Clock::now() + period;
  for (;;) {
    Drain();
    // The screen is checked only between Drains: a change that comes and goes within one Drain is
    // not noticed.
    if (!predicate(*screen_)) {
      return ::testing::AssertionFailure() << "expected to hold: " << what << "\n"
                                           << screen_->Dump();
    }
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now());
    if (left.count() <= 0) return ::testing::AssertionSuccess();
    // An early end fails even if the last screen still fits, since the period was not lived
    // through.
    if (exit_) return Failure(std::string(what) + " for the whole period");
    PollOnce(left);
  }
}

::testing::AssertionResult CallerSession::ExitsWith(ExitStatus expected, milliseconds deadline) {
  const Clock::time_point end = Clock::now() + deadline;
  while (!exit_) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now());
    if (left.count() <= 0) break;
    PollOnce(left);
  }
  Drain();
  // An empty exit_ equals no status, so a program still running fails here; it is left running
  // until the destructor kills it.
  if (exit_ == expected) return ::testing::AssertionSuccess();
  ::testing::AssertionResult result = ::testing::AssertionFailure();
  result << "expected the program to end with " << expected << ", but ";
  if (exit_) {
    result << "it ended with " << *exit_;
  } else {
    result << "it still ran at the deadline";
  }
  result << "\nstandard error: " << errors_ << "\n" << screen_->Dump();
  return result;
}

}  // namespace netmeridian::e2e
