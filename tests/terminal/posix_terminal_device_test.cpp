/*
 * Runs the POSIX terminal device against a kernel pseudo-terminal and checks its modes, bytes,
 * signals and what it leaves behind after a crash. The device works on the slave descriptor, while
 * the test types and reads at the master and looks at the line settings through the slave. The
 * crash tests fork: the child opens the device and dies, and the parent, which still holds both
 * ends, then inspects the settings and the bytes sent. A constructor cannot report failure to a
 * test, so Ready() has to be checked before the device is built.
 */
#include "terminal/posix_terminal_device.h"
#include "terminal/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace netmeridian {
namespace {

// A pseudo-terminal of 80x25: the device works on the slave side, the test
// types and reads on the master side.
class PseudoTerminal {
 public:
  // The slave can be opened only after grantpt and unlockpt; if a step before that fails, it stays
  // -1 and Ready() is false. O_NOCTTY keeps the pair from becoming the test process's controlling
  // terminal, whose hang-up would send it SIGHUP.
  PseudoTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ::ioctl(master_, TIOCSWINSZ, &size);
  }
  ~PseudoTerminal() {
    if (slave_ >= 0) ::close(slave_);
    CloseMaster();
  }
  bool Ready() const { return master_ >= 0 && slave_ >= 0; }
  int Slave() const { return slave_; }
  // Sets the descriptor to -1, so that the destructor does not close the same number again after a
  // test has hung up by itself.
  void CloseMaster() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
  }
  // A failed ASSERT returns from this helper only; the test itself goes on and fails in the end.
  void Type(const std::string& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Whatever the terminal was sent, waiting up to a second for the first byte.
  std::string Received() {
    std::string all;
    pollfd ready{master_, POLLIN, 0};
    // The first wait is long enough for slow output; once a piece has arrived, 50 ms of silence
    // count as the end. A terminal that was sent nothing therefore costs the full second.
    int timeout = 1000;
    // A hang-up with nothing left to read sets POLLHUP without POLLIN, which ends the loop as
    // well.
    while (::poll(&ready, 1, timeout) > 0 && (ready.revents & POLLIN) != 0) {
      char buffer[4096];
      const ssize_t count = ::read(master_, buffer, sizeof buffer);
      if (count <= 0) break;
      all.append(buffer, static_cast<std::size_t>(count));
      timeout = 50;
    }
    return all;
  }
  // The settings belong to the terminal and not to a descriptor, so this shows changes made by the
  // device, even by one in a forked child.
  termios Settings() const {
    termios settings{};
    ::tcgetattr(slave_, &settings);
    return settings;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
};

bool Canonical(const termios& settings) { return (settings.c_lflag & ICANON) != 0; }

TEST(PosixTerminalDeviceTest, FactsOfAPseudoTerminal) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.Ready());
  PosixTerminalDevice device(terminal.Slave(), terminal.Slave());
  EXPECT_TRUE(device.InputIsTerminal());
  EXPECT_TRUE(device.OutputIsTerminal());
  EXPECT_EQ(device.Size(), (TerminalSize{80, 25}));
  // Ctrl+Z: 'Z' is 90, and 90 - 64 = 26, the suspend character a new Linux pseudo-terminal starts
  // with.
  EXPECT_EQ(device.SuspendCharacter(), 26);

  // Can be read and written but is no terminal: the size must be absent, not 0x0.
  const int notTerminal = ::open("/dev/null", O_RDWR);
  PosixTerminalDevice devNull(notTerminal, notTerminal);
  EXPECT_FALSE(devNull.InputIsTerminal());
  EXPECT_FALSE(devNull.Size().has_value());
  ::close(notTerminal);
}

TEST(PosixTerminalDeviceTest, RawModeWhileOpenAndTheSettingsBackAfterwards) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.Ready());
  const termios before = terminal.Settings();
  // Without this starting point, the checks for canonical mode further down could pass with
  // nothing having changed.
  ASSERT_TRUE(Canonical(before));
  PosixTerminalDevice device(terminal.Slave(), terminal.Slave());
  device.Open("");
  const termios raw = terminal.Settings();
  EXPECT_FALSE(Canonical(raw));
  // No echo, and control characters that neither signal nor edit. Below, Enter stays a carriage
  // return, Ctrl+S and Ctrl+Q are plain bytes, and output newlines are not expanded.
  EXPECT_EQ(raw.c_lflag & (ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  device.LeaveRawMode();
  EXPECT_TRUE(Canonical(terminal.Settings()));
  // Back to raw first, so that Close has something to restore and the comparison does not pass on
  // the work of LeaveRawMode.
  device.EnterRawMode();
  device.Close();
  const termios after = terminal.Settings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
}

TEST(PosixTerminalDeviceTest, WritesReadsAndWaits) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.Ready());
  PosixTerminalDevice device(terminal.Slave(), terminal.Slave());
  device.Open("");
  ASSERT_TRUE(device.Write("\x1b[1;1Hhello"));
  EXPECT_EQ(terminal.Received(), "\x1b[1;1Hhello");

  std::string bytes;
  EXPECT_EQ(device.Read(bytes), ReadStatus::kNothing);
  EXPECT_TRUE(device.Wait(20).timedOut);
  // Ctrl+C and Ctrl+Z arrive as bytes, not as signals.
  terminal.Type("a\x03\x1a");
  // No newline was typed: in canonical mode the line would still be held back and this wait would
  // time out.
  const WaitResult woken = device.Wait(1000);
  EXPECT_TRUE(woken.input);
  EXPECT_FALSE(woken.timedOut);
  ASSERT_EQ(device.Read(bytes), ReadStatus::kData);
  EXPECT_EQ(bytes, "a\x03\x1a");
  device.Close();
}

TEST(PosixTerminalDeviceTest, SignalsWakeTheWaitAndAreTakenOnce) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.Ready());
  PosixTerminalDevice device(terminal.Slave(), terminal.Slave());
  device.Open("");
  for (int signalNumber : {SIGWINCH, SIGINT, SIGTERM, SIGHUP}) {
    // raise returns after the handler has run, so the signal comes before the wait begins and must
    // still wake it. Without the handlers, SIGINT would end the test program here.
    ASSERT_EQ(::raise(signalNumber), 0);  // noted, not acted on
    EXPECT_TRUE(device.Wait(1000).signal) << signalNumber;
    const PendingSignals pending = device.TakeSignals();
    EXPECT_EQ(pending.resize, signalNumber == SIGWINCH);
    EXPECT_EQ(pending.interrupt, signalNumber == SIGINT);
    EXPECT_EQ(pending.terminate, signalNumber == SIGTERM);
    EXPECT_EQ(pending.hangUp, signalNumber == SIGHUP);
    const PendingSignals again = device.TakeSignals();
    EXPECT_FALSE(again.resize || again.interrupt || again.terminate || again.hangUp);
    EXPECT_TRUE(device.Wait(0).timedOut) << "the self-pipe was drained";
  }
  device.Close();
  // With no new action given, sigaction only reports the current one.
  struct sigaction now {};
  ::sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST(PosixTerminalDeviceTest, HangUpIsTheEnd) {
  PseudoTerminal terminal;
  ASSERT_TRUE(terminal.Ready());
  PosixTerminalDevice device(terminal.Slave(), terminal.Slave());
  device.Open("");
  terminal.CloseMaster();
  // The hang-up counts as input, so that the caller goes on to read and finds the end there.
  EXPECT_TRUE(device.Wait(1000).input);
  std::string bytes;
  EXPECT_EQ(device.Read(bytes), ReadStatus::kEnd);
  device.Close();
}

// In a child process: take the terminal, then die in the way given. The
// parent checks that the settings were put back and the restore bytes sent.
void CrashWith(PseudoTerminal& terminal, void (*die)(), int* waitStatus,
               void (*prepare)() = nullptr) {
  // The child works on its own copies of the descriptors. Should die() return, _exit(0) reports a
  // normal end, which the callers' checks reject, and skips the test framework's own exit work.
  const pid_t child = ::fork();
  if (child == 0) {
    // The dying words (terminate's message, a sanitizer's report) are not
    // this test's business.
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, STDERR_FILENO);
    PosixTerminalDevice device(terminal.Slave(), terminal.Slave());
    device.Open("RESTORED");
    if (prepare != nullptr) prepare();
    die();
    ::_exit(0);
  }
  ASSERT_GT(child, 0);
  // Waiting comes before the parent's checks, so whatever the child restores is done by then.
  ASSERT_EQ(::waitpid(child, waitStatus, 0), child);
}

// Not null, which the undefined-behaviour sanitizer would catch before any
// fault: an address that is never mapped, so the kernel raises SIGSEGV.
volatile std::uintptr_t unmappedAddress = 16;

TEST(PosixTerminalDeviceTest, CrashRestoresTheTerminal) {
  struct Case {
    const char* name;
    void (*die)();
    int signalNumber;  // 0: any end but a normal one
  };
  // The default terminate handler calls abort, hence SIGABRT for the uncaught exception too.
  const Case cases[] = {
      {"abort", [] { ::abort(); }, SIGABRT},
      {"uncaught exception", [] { std::terminate(); }, SIGABRT},
      {"SIGQUIT from outside", [] { ::kill(::getpid(), SIGQUIT); }, SIGQUIT},
#if defined(__SANITIZE_ADDRESS__)
      // AddressSanitizer's handler gets the fault after us and exits with a report.
      {"invalid address", [] { *reinterpret_cast<volatile int*>(unmappedAddress) = 1; }, 0},
#else
      {"invalid address", [] { *reinterpret_cast<volatile int*>(unmappedAddress) = 1; }, SIGSEGV},
#endif
  };
  for (const Case& c : cases) {
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.Ready());
    // Zero reads as a normal exit with status 0, so the checks fail if CrashWith gives up before
    // waitpid.
    int status = 0;
    CrashWith(terminal, c.die, &status);
    EXPECT_TRUE(Canonical(terminal.Settings())) << c.name;
    EXPECT_NE(terminal.Received().find("RESTORED"), std::string::npos) << c.name;
    if (c.signalNumber != 0) {
      ASSERT_TRUE(WIFSIGNALED(status)) << c.name;
      // The process must die of the signal that hit it, so handlers that restore the terminal and
      // then exit would not pass.
      EXPECT_EQ(WTERMSIG(status), c.signalNumber) << c.name;
    } else {
      EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
    }
  }
}

// A half-written printout named to the handlers goes with the process,
// however a signal ends it; one no longer named stays.
TEST(PosixTerminalDeviceTest, ACrashRemovesTheFileNamedForIt) {
  struct Case {
    const char* name;
    void (*die)();
    bool named;
  };
  // Static, because the lambdas become plain function pointers and so cannot capture a local.
  static std::string path;
  const Case cases[] = {
      {"SIGUSR1", [] { ::kill(::getpid(), SIGUSR1); }, true},
      {"SIGRTMIN", [] { ::kill(::getpid(), SIGRTMIN); }, true},
      {"abort", [] { ::abort(); }, true},
      {"uncaught exception", [] { std::terminate(); }, true},
      {"SIGUSR1, the name taken back", [] { ::kill(::getpid(), SIGUSR1); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char folder[] = "/tmp/netmeridian_crash_XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    path = std::string(folder) + "/.application.pdf.AbC123";
    ::close(::open(path.c_str(), O_WRONLY | O_CREAT, 0600));
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.Ready());
    int status = 0;
    if (c.named) {
      CrashWith(terminal, c.die, &status, [] { signals::RemoveWhenKilled(path); });
    } else {
      // Names the file and takes the name back inside the child, so the signal must leave the file
      // in place.
      CrashWith(terminal, c.die, &status, [] {
        signals::RemoveWhenKilled(path);
        signals::RemoveWhenKilled("");
      });
    }
    EXPECT_TRUE(WIFSIGNALED(status));
    // access gives 0 while the file exists, which is expected just when the name was taken back.
    EXPECT_EQ(::access(path.c_str(), F_OK) == 0, !c.named);
    ::unlink(path.c_str());
    ::rmdir(folder);
  }
}

}  // namespace
}  // namespace netmeridian
