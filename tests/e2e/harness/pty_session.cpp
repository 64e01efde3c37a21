/*
 * Starts a program on a new pseudo-terminal and lets a test type to it and watch its screen.
 * Output goes from the master through Drain, which keeps the raw bytes, to Show, which takes out
 * printer data, converts the character set and feeds the screen and its twin; the screen's replies
 * return through the master. The waits alternate a look at the screen with PollOnce, which sleeps
 * until there is output, the program ends or time runs out. Once Reap has set exit_, the pid is no
 * longer the program's and must not be signalled.
 */
#include "e2e/harness/pty_session.h"

#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "e2e/harness/child_process.h"

namespace netmeridian::e2e {

namespace {

// Reads the bytes of a terminal in `charset` as UTF-8, for libvterm. The
// sets the tests use are single bytes, so every chunk converts alone; a
// byte the set does not have shows as '?'.
std::function<std::string(std::string_view)> ScreenConverter(const std::string& charset) {
  const iconv_t handle = ::iconv_open("UTF-8", charset.c_str());
  if (handle == reinterpret_cast<iconv_t>(-1)) {
    // The empty function returned here makes Show pass the bytes on unconverted, while the test is
    // already marked as failed.
    ADD_FAILURE() << "iconv cannot read " << charset;
    return {};
  }
  // Copies of the returned function share the handle, and the last one to go closes it;
  // std::function needs a callable that can be copied.
  const std::shared_ptr<void> closer(handle,
                                     [](void* open) { ::iconv_close(static_cast<iconv_t>(open)); });
  return [closer](std::string_view bytes) {
    const auto converter = static_cast<iconv_t>(closer.get());
    std::string converted;
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
      char buffer[4096];
      char* out = buffer;
      std::size_t outLeft = sizeof buffer;
      const std::size_t result = ::iconv(converter, &in, &inLeft, &out, &outLeft);
      converted.append(buffer, static_cast<std::size_t>(out - buffer));
      // E2BIG only means that the buffer is full, so the loop goes on with the rest. Other errors
      // leave `in` at the offending byte, which is skipped: `A`, a byte the set lacks and `B` give
      // `A?B`.
      if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
        converted += '?';
        ++in;
        --inLeft;
      }
    }
    return converted;
  };
}


using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// Keeps the pty's own descriptors out of the program. The copies that login_tty makes on 0, 1 and
// 2 do not carry the flag, so they survive exec.
void SetCloseOnExec(int descriptor) {
  ::fcntl(descriptor, F_SETFD, ::fcntl(descriptor, F_GETFD) | FD_CLOEXEC);
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void StartChild(int master, int slave, const char* directory, char* const* arguments,
                             char* const* environment) {
  ::close(master);
  ResetSignalsForChild();
  // A new session with the pty as its controlling terminal, on 0, 1 and 2.
  if (::login_tty(slave) != 0) ::_exit(126);
  if (directory[0] != '\0' && ::chdir(directory) != 0) {
    // Descriptor 2 is the pty by now, so the message appears on the screen that a failed wait
    // dumps.
    constexpr char kMessage[] = "pty session: cannot change to the working directory\n";
    [[maybe_unused]] const ssize_t written = ::write(2, kMessage, sizeof kMessage - 1);
    ::_exit(126);
  }
  ::execve(arguments[0], arguments, environment);
  constexpr char kMessage[] = "pty session: cannot start the program\n";
  [[maybe_unused]] const ssize_t written = ::write(2, kMessage, sizeof kMessage - 1);
  ::_exit(127);
}

}  // namespace

// Takes the status of a child that has ended: 9 gives KilledBy(9), and 768 (3 * 256) gives
// Exited(3).
ExitStatus ExitStatus::FromWait(int waitStatus) {
  return WIFSIGNALED(waitStatus) ? KilledBy(WTERMSIG(waitStatus)) : Exited(WEXITSTATUS(waitStatus));
}

std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
  if (status.signalled) {
    return out << "killed by signal " << status.code << " (" << ::strsignal(status.code) << ")";
  }
  return out << "exit status " << status.code;
}

PtySession::PtySession(PtyOptions options)
    : terminalPrinter_(options.terminalPrinter), printerFilter_(options.printerStatus) {
  if (options.arguments.empty()) throw std::invalid_argument("PtySession needs a program");
  winsize size{};
  if (!options.ptyWithoutSize) {
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
  }
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) Fail("openpty");
  SetCloseOnExec(master_);
  SetCloseOnExec(slave_);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

  // Settled before the program starts, so that "before" cannot race with
  // the program's own changes.
  termios settings{};
  if (::tcgetattr(slave_, &settings) != 0) Fail("tcgetattr");
  if (options.adjustSettings) {
    options.adjustSettings(settings);
    if (::tcsetattr(slave_, TCSANOW, &settings) != 0) Fail("tcsetattr");
  }
  // Read back instead of copied from `settings`, because tcsetattr reports success even when it
  // could make only some of the changes.
  if (::tcgetattr(slave_, &settingsBefore_) != 0) Fail("tcgetattr");

  screen_ = std::make_unique<VtermScreen>(
      options.rows, options.columns, [this](std::string_view reply) { WriteAll(master_, reply); },
      options.behaviour);
  // The twin's answers are dropped, or the program would get two for one query.
  if (options.twin) {
    twin_ = std::make_unique<VtermScreen>(
        options.rows, options.columns, [](std::string_view) {}, *options.twin);
  }
  if (!options.screenCharset.empty()) toScreen_ = ScreenConverter(options.screenCharset);

  // What the child needs is allocated before the fork, since it must not allocate memory between
  // fork and exec.
  std::vector<std::string> arguments = options.arguments;
  std::vector<std::string> environment = MergedEnvironment(options.environment);
  std::vector<char*> argumentPointers = Pointers(arguments);
  std::vector<char*> environmentPointers = Pointers(environment);
  const std::string directory = options.workingDirectory;

  pid_ = ::fork();
  if (pid_ < 0) Fail("fork");
  if (pid_ == 0) {
    StartChild(master_, slave_, directory.c_str(), argumentPointers.data(),
               environmentPointers.data());
  }
  pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
  if (pidfd_ < 0) Fail("pidfd_open");
}

PtySession::~PtySession() {
  // A collected pid may already belong to another process, so there is no kill once exit_ is set.
  // SIGKILL cannot be caught, which lets the blocking Reap return.
  if (!exit_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    Reap(true);
  }
  if (pidfd_ >= 0) ::close(pidfd_);
  if (slave_ >= 0) ::close(slave_);
  if (master_ >= 0) ::close(master_);
}

void PtySession::Send(std::string_view bytes) {
  Drain();  // a program blocked on a full screen buffer could not read
  WriteAll(master_, bytes);
}

void PtySession::Drain() {
  char buffer[8192];
  for (;;) {
    const ssize_t count = ::read(master_, buffer, sizeof buffer);
    // After HangUp the descriptor is -1, so the read fails and the loop ends here: the waits go on
    // without new output.
    if (count <= 0) {
      if (count < 0 && errno == EINTR) continue;
      return;  // EAGAIN: nothing more now
    }
    const std::string_view bytes(buffer, static_cast<std::size_t>(count));
    bytesWritten_ += bytes.size();
    output_.append(bytes);
    Show(bytes);
  }
}

void PtySession::Show(std::string_view bytes) {
  // The terminal's printer takes its part first; the rest is read in the
  // terminal's character set.
  const std::string shown = terminalPrinter_ ? printerFilter_.Feed(bytes) : std::string(bytes);
  const std::string seen = toScreen_ ? toScreen_(shown) : shown;
  screen_->Feed(seen);
  if (twin_) twin_->Feed(seen);
  if (terminalPrinter_) WriteAll(master_, printerFilter_.TakeReplies());
}

void PtySession::Reap(bool block) {
  if (exit_) return;
  const std::optional<int> status = CollectChild(pid_, block);
  if (!status) return;
  exit_ = ExitStatus::FromWait(*status);
  // WCOREDUMP has a meaning only for a death by signal, hence the order.
  dumpedCore_ = WIFSIGNALED(*status) && WCOREDUMP(*status);
}

void PtySession::PollOnce(milliseconds timeout) {
  pollfd watched[2] = {{master_, POLLIN, 0}, {pidfd_, POLLIN, 0}};
  // After the end the pidfd stays readable and would make poll return at once, so it is watched
  // only until exit_ is set. poll skips a negative descriptor, which is what master_ is after
  // HangUp.
  const int ready = ::poll(watched, exit_ ? 1 : 2, static_cast<int>(timeout.count()));
  if (ready <= 0) return;
  Drain();
  if (!exit_ && watched[1].revents != 0) {
    Reap(false);
    // Whatever the program wrote is in the pty's buffer by now.
    Drain();
  }
}

::testing::AssertionResult PtySession::Failure(std::string_view what) const {
  ::testing::AssertionResult result = ::testing::AssertionFailure();
  result << "waited for " << what;
  if (exit_) {
    result << "; the program had ended (" << *exit_ << ")";
  } else {
    result << "; not there before the deadline";
  }
  result << "\n" << screen_->Dump();
  return result;
}

::testing::AssertionResult PtySession::WaitUntil(
    std::string_view what, const std::function<bool(const VtermScreen&)>& predicate,
    milliseconds deadline) {
  const Clock::time_point end = Clock::now() + deadline;
  for (;;) {
    Drain();
    // The screen is checked before exit_, so a text shown just before the program ended still
    // counts, and a deadline of zero still gets one look.
    if (predicate(*screen_)) return ::testing::AssertionSuccess();
    if (exit_) return Failure(what);
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now());
    // Less than a millisecond rounds down to 0 and counts as over. A negative timeout, which would
    // make poll wait for ever, does not get through.
    if (left.count() <= 0) return Failure(what);
    PollOnce(left);
  }
}

::testing::AssertionResult PtySession::WaitForText(int row, int column, std::string_view text,
                                                   milliseconds deadline) {
  std::ostringstream what;
  what << "\"" << text << "\" at row " << row << ", column " << column;
  return WaitUntil(
      what.str(), [&](const VtermScreen& screen) { return screen.HasTextAt(row, column, text); },
      deadline);
}

::testing::AssertionResult PtySession::HoldsFor(
    std::string_view what, const std::function<bool(const VtermScreen&)>& predicate,
    milliseconds period) {
  const Clock::time_point end = Clock::now() + period;
  for (;;) {
    Drain();
    if (!predicate(*screen_)) {
      ::testing::AssertionResult result = ::testing::AssertionFailure();
      result << "expected to hold: " << what << "\n" << screen_->Dump();
      return result;
    }
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now());
    // The program's end cuts the period short and still succeeds, because its last screen has just
    // passed the check.
    if (left.count() <= 0 || exit_) return ::testing::AssertionSuccess();
    PollOnce(left);
  }
}

std::optional<ExitStatus> PtySession::WaitForExit(milliseconds deadline) {
  const Clock::time_point end = Clock::now() + deadline;
  while (!exit_) {
    const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now());
    if (left.count() <= 0) break;
    PollOnce(left);
  }
  // Picks up what arrived since the last poll, also when the program had ended before this call.
  // After an empty result the program still runs, and the caller can wait again.
  Drain();
  return exit_;
}

::testing::AssertionResult PtySession::ExitsWith(ExitStatus expected, milliseconds deadline) {
  const std::optional<ExitStatus> status = WaitForExit(deadline);
  if (status == expected) return ::testing::AssertionSuccess();
  ::testing::AssertionResult result = ::testing::AssertionFailure();
  result << "expected the program to end with " << expected << ", but ";
  if (status) {
    result << "it ended with " << *status;
  } else {
    result << "it still ran at the deadline";
  }
  result << "\n" << screen_->Dump();
  return result;
}

void PtySession::Resize(int rows, int columns) {
  Drain();
  // The screens change before the kernel is told, so that what the program redraws on SIGWINCH
  // meets the new size. The Drain above has shown the earlier output at the old one.
  screen_->Resize(rows, columns);
  if (twin_) twin_->Resize(rows, columns);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ::ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH
}

void PtySession::LendMaster(const std::function<std::string(int master)>& use) {
  Drain();
  // The master stays non-blocking and the session's own, so `use` has to expect EAGAIN and must
  // not close it.
  const std::string notForIt = use(master_);
  bytesWritten_ += notForIt.size();
  output_.append(notForIt);
  Show(notForIt);
}

void PtySession::SendSignal(int signalNumber) {
  if (!exit_) ::kill(pid_, signalNumber);
}

void PtySession::HangUp() {
  // Has to come first: once the master is closed, output still waiting in the pty can no longer be
  // read.
  Drain();
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

// The stop belongs to the terminal and not to one descriptor, so asking for it on the harness's
// slave holds up the program's writes.
void PtySession::StopOutput(bool stopped) { ::tcflow(slave_, stopped ? TCOOFF : TCOON); }

int PtySession::UnreadInput() const {
  int bytes = 0;
  ::ioctl(slave_, FIONREAD, &bytes);
  return bytes;
}

termios PtySession::SettingsNow() const {
  termios settings{};
  if (::tcgetattr(slave_, &settings) != 0) Fail("tcgetattr");
  return settings;
}

std::string DescribeSettingsDifference(const termios& before, const termios& after) {
  std::ostringstream out;
  // Octal, like the termios constants: clearing ECHO (010) and ICANON (02) from 012 gives `c_lflag
  // 012 -> 00; `. std::dec then restores decimal for the control characters below.
  const auto flags = [&](const char* name, tcflag_t was, tcflag_t now) {
    if (was != now) out << name << " 0" << std::oct << was << " -> 0" << now << std::dec << "; ";
  };
  flags("c_iflag", before.c_iflag, after.c_iflag);
  flags("c_oflag", before.c_oflag, after.c_oflag);
  flags("c_cflag", before.c_cflag, after.c_cflag);
  flags("c_lflag", before.c_lflag, after.c_lflag);
  for (int index = 0; index < NCCS; ++index) {
    if (before.c_cc[index] != after.c_cc[index]) {
      // The casts print numbers instead of raw control characters: a changed VERASE reads `c_cc[2]
      // 127 -> 8; ` on Linux.
      out << "c_cc[" << index << "] " << static_cast<int>(before.c_cc[index]) << " -> "
          << static_cast<int>(after.c_cc[index]) << "; ";
    }
  }
  return out.str();
}

}  // namespace netmeridian::e2e
