#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/output_writer.h"

namespace netmeridian {

struct TerminalSize {
  int columns = 0;
  int rows = 0;
  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// Signals that arrived since the last look, each at most once.
struct PendingSignals {
  bool interrupt = false;  // SIGINT from outside: Break
  bool terminate = false;  // SIGTERM
  bool hangUp = false;     // SIGHUP
  bool resize = false;     // SIGWINCH
  bool resumed = false;    // SIGCONT: the terminal may have been changed meanwhile
  bool suspend = false;    // SIGTSTP from outside

  // What `other` has pending as well.
  PendingSignals& operator|=(const PendingSignals& other) {
    interrupt |= other.interrupt;
    terminate |= other.terminate;
    hangUp |= other.hangUp;
    resize |= other.resize;
    resumed |= other.resumed;
    suspend |= other.suspend;
    return *this;
  }
};

// What ended a Wait. Several may be true at once.
struct WaitResult {
  bool input = false;     // bytes to read, or the input has ended
  bool signal = false;    // a signal arrived
  bool timedOut = false;  // the timeout passed with neither
};

enum class ReadStatus {
  kData,     // bytes were read
  kNothing,  // nothing waiting
  kEnd,      // end of input or hang-up: no byte will ever come again
};

// Every operating-system call of the terminal side: termios, the window
// size, signals, waiting, reading and writing. The console above it holds
// the logic and is tested with a scripted device.
class TerminalDevice {
 public:
  virtual ~TerminalDevice() = default;

  // Facts looked at before anything about the terminal is changed.
  virtual bool InputIsTerminal() = 0;
  virtual bool OutputIsTerminal() = 0;
  // Empty when the size cannot be read or is not set (0x0).
  virtual std::optional<TerminalSize> Size() = 0;
  // The terminal's VSUSP character (Ctrl+Z), 0 when suspending is switched
  // off.
  virtual unsigned char SuspendCharacter() = 0;

  // Takes the terminal: remembers its settings, installs the signal
  // handlers and enters raw mode. `crashRestore` is what the crash handlers
  // write before the settings are put back and the process dies.
  virtual void Open(std::string_view crashRestore) = 0;
  // Raw mode: no echo, no line editing, no signals from keys (Ctrl+C and
  // Ctrl+Z arrive as bytes), no output processing.
  virtual void EnterRawMode() = 0;
  // The settings as they were found.
  virtual void LeaveRawMode() = 0;
  // LeaveRawMode, and the signal handlers as they were.
  virtual void Close() = 0;

  // Writes every byte; false when the terminal is gone, or when it took no
  // output until an ending signal came or the write deadline passed.
  virtual bool Write(std::string_view bytes) = 0;
  // The write deadline: while the output takes nothing, a write waits at
  // most `millisecondsLeft()` (asked each time the output is found full;
  // -1: no limit). A device that cannot block ignores it.
  virtual void LimitWrites(std::function<int()> millisecondsLeft) { (void)millisecondsLeft; }
  // From now on a write that waits for room reads the input as `input`
  // says; an empty `take`: it leaves the input alone. A device that cannot
  // block ignores it.
  virtual void ReadWhileWriting(InputWhileWriting input) { (void)input; }
  // Sleeps until input, a signal, or `timeoutMilliseconds` (-1: no limit).
  virtual WaitResult Wait(int timeoutMilliseconds) = 0;
  // Whatever input is waiting, without blocking.
  virtual ReadStatus Read(std::string& bytes) = 0;
  virtual PendingSignals TakeSignals() = 0;
  // Stops the process as Ctrl+Z does in a shell; returns once continued.
  virtual void StopProcess() = 0;
};

// Why a terminal cannot run the program, as one line for standard error,
// or empty when it can: both standard input and output a terminal, a TERM
// that can address the cursor, and at least 80x24 cells. What TERM is and
// can do comes from the terminal's profile, the rest from its device.
struct TerminalFacts {
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;
  std::optional<std::string> termName;
  // The entry of TERM has cursor addressing (a TERM the database does not
  // know is taken for an ANSI terminal, which has it).
  bool canAddressCursor = true;
  std::optional<TerminalSize> size;
};
std::optional<std::string> DescribeUnsuitableTerminal(const TerminalFacts& facts);

bool IsLargeEnough(const TerminalSize& size);

// Why a terminal that was asked for its size and answered one below 80x24
// cannot run the program: the pty gives no size that could change later.
std::string DescribeTooSmallAnswer(const TerminalSize& size);

}  // namespace netmeridian
