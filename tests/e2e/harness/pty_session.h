#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness/transparent_print_filter.h"
#include "e2e/harness/vterm_screen.h"

namespace netmeridian::e2e {

using std::chrono::milliseconds;

// Every wait gives up after this long, so that a program that hangs fails
// its test in seconds.
inline constexpr milliseconds kDefaultDeadline{5000};

// How a program ended: its exit status, or the signal that killed it.
struct ExitStatus {
  bool signalled = false;
  int code = 0;  // the exit status, or the signal number

  static ExitStatus Exited(int status) { return {false, status}; }
  static ExitStatus KilledBy(int signalNumber) { return {true, signalNumber}; }
  // From a status as waitpid gives it.
  static ExitStatus FromWait(int waitStatus);
  friend bool operator==(const ExitStatus&, const ExitStatus&) = default;
};
std::ostream& operator<<(std::ostream& out, const ExitStatus& status);

struct PtyOptions {
  std::vector<std::string> arguments;  // arguments[0] is the program's path
  // Variables set (a value) or removed (nullopt) on top of the few the
  // child inherits (kInheritedVariables): the child sees nothing else of
  // the test's environment.
  std::map<std::string, std::optional<std::string>> environment;
  std::string workingDirectory;  // empty: the test's own
  int rows = 25;
  int columns = 80;
  // The pty reports no size (0x0), as telnet without window-size
  // negotiation leaves it; the terminal behind it is still rows x columns.
  bool ptyWithoutSize = false;
  // Changes to the pty's settings before the program starts, such as a
  // different VERASE; the pty starts with the kernel's defaults (cooked
  // mode, echo, VERASE 127), as a fresh terminal window has them.
  std::function<void(termios&)> adjustSettings;
  // A printer on the terminal: what the program prints through the
  // terminal's printer controller (ESC [ 5 i ... ESC [ 4 i) goes to
  // PrintedOnTerminal() instead of the screen.
  bool terminalPrinter = false;
  // With terminalPrinter: how the terminal answers the question for its
  // printer's status.
  PrinterStatusAnswer printerStatus = PrinterStatusAnswer::kReady;
  // The character set of the terminal when it is not UTF-8 (an iconv
  // name): what the program writes is read in it, as such a terminal
  // reads it. Output() keeps the bytes as they were written.
  std::string screenCharset;
  // How the terminal differs from libvterm's xterm.
  TerminalBehaviour behaviour;
  // A second terminal that shows the same bytes, for tests that compare
  // two kinds of terminal; its answers to queries go nowhere.
  std::optional<TerminalBehaviour> twin;
};

// A program running on a pseudo-terminal, seen through libvterm. The pty's
// master is non-blocking and is read only inside the waits, which poll it
// (and a pidfd for the program's end) up to a deadline, so no wait spins
// or sleeps blindly. The harness keeps a descriptor of the slave side as
// well: the terminal's settings can then be read after the program has
// ended, and none of its output is lost to a hang-up.
class PtySession {
 public:
  explicit PtySession(PtyOptions options);
  // Kills the program if it still runs.
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Bytes as the terminal sends them for keys: "a", "\r" (Enter), "\x7f"
  // (Backspace on xterm), "\x1b[A" (Up), "\x03" (Ctrl+C).
  void Send(std::string_view bytes);

  // Waits until `predicate` holds on the screen. On failure the message
  // names `what`, the program's end if it has ended, and the whole screen.
  ::testing::AssertionResult WaitUntil(std::string_view what,
                                       const std::function<bool(const VtermScreen&)>& predicate,
                                       milliseconds deadline = kDefaultDeadline);
  ::testing::AssertionResult WaitForText(int row, int column, std::string_view text,
                                         milliseconds deadline = kDefaultDeadline);
  // Keeps reading for `period` and succeeds when `predicate` held on every
  // screen seen meanwhile: for what must not happen, such as a start screen
  // going on by itself.
  ::testing::AssertionResult HoldsFor(std::string_view what,
                                      const std::function<bool(const VtermScreen&)>& predicate,
                                      milliseconds period);

  // Waits for the program's end; empty when it still runs at the deadline.
  // Everything it wrote is on the screen afterwards.
  std::optional<ExitStatus> WaitForExit(milliseconds deadline = kDefaultDeadline);
  // WaitForExit compared with `expected`, with the screen in the message.
  ::testing::AssertionResult ExitsWith(ExitStatus expected,
                                       milliseconds deadline = kDefaultDeadline);

  // Changes the terminal's size as a window manager does: the program gets
  // SIGWINCH.
  void Resize(int rows, int columns);
  void SendSignal(int signalNumber);
  // Stops (true) or restarts the terminal's output, as a stalled SSH
  // channel or a terminal nobody reads does: the program's writes then take
  // nothing.
  void StopOutput(bool stopped);
  // Bytes sent to the program that it has not read yet.
  int UnreadInput() const;
  // The program's own end of the pty, which the harness holds open too: what
  // is written on it shows on the screen as another program's output on the
  // same terminal would, and it is the terminal to ask about (fstat, ioctl).
  // No /proc/PID/fd/N is needed, which a program that is not dumpable keeps
  // from everyone but root.
  int Terminal() const { return slave_; }
  // Hangs the terminal up as closing its window does: the harness closes
  // its end of the pty, and the program's terminal is hung up. Screen() is
  // then what it was; the program's end can still be waited for.
  void HangUp();
  // Whether the program's death by signal wrote a core dump.
  bool DumpedCore() const { return dumpedCore_; }

  const VtermScreen& Screen() const { return *screen_; }
  // The second terminal of PtyOptions::twin; null without one.
  const VtermScreen* Twin() const { return twin_.get(); }
  pid_t Pid() const { return pid_; }
  // Every byte the program wrote to the terminal so far.
  std::size_t BytesWritten() const { return bytesWritten_; }
  // Everything it wrote, for tests of the byte stream itself (but what a
  // LendMaster user took).
  const std::string& Output() const { return output_; }
  // What reached the terminal's printer (PtyOptions::terminalPrinter).
  const TransparentPrintFilter& TerminalPrinter() const { return printerFilter_; }

  // Gives the pty's master to `use` until it returns, for a program on the
  // caller's side of the line such as a file-transfer receiver: what `use`
  // reads does not reach the screen, except the bytes it returns, which
  // were not meant for it; Output() holds those alone. Whatever was
  // waiting is read first.
  void LendMaster(const std::function<std::string(int master)>& use);
  // The terminal's settings as the program found them, and as they are now.
  const termios& SettingsBefore() const { return settingsBefore_; }
  termios SettingsNow() const;

 private:
  // Reads what is waiting, without blocking, into the screen.
  void Drain();
  // Shows bytes the program wrote on the screen (and the twin's).
  void Show(std::string_view bytes);
  // One poll of the pty and the program's end, for at most `timeout`.
  void PollOnce(milliseconds timeout);
  void Reap(bool block);
  ::testing::AssertionResult Failure(std::string_view what) const;

  int master_ = -1;
  int slave_ = -1;
  int pidfd_ = -1;
  pid_t pid_ = -1;
  std::optional<ExitStatus> exit_;
  bool dumpedCore_ = false;
  std::unique_ptr<VtermScreen> screen_;
  std::unique_ptr<VtermScreen> twin_;
  // Converts the program's bytes from `screenCharset` to UTF-8; empty
  // when the terminal is a UTF-8 one.
  std::function<std::string(std::string_view)> toScreen_;
  termios settingsBefore_{};
  std::size_t bytesWritten_ = 0;
  std::string output_;
  bool terminalPrinter_ = false;
  TransparentPrintFilter printerFilter_;
};

// Compares the settings that a program could change: modes and control
// characters. Empty when equal, otherwise the fields that differ.
std::string DescribeSettingsDifference(const termios& before, const termios& after);

}  // namespace netmeridian::e2e
