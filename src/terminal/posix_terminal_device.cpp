/*
 * Drives a terminal through termios, with an output writer that never waits blindly and signals
 * noted through a self-pipe. Open saves the settings, installs the handlers, builds the writer,
 * arms the crash restore and last turns raw mode on; Close undoes these steps in reverse. Between
 * the two, raw mode can be left and entered again, always starting from the saved settings.
 */
#include "terminal/posix_terminal_device.h"

#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "shell/program_exit.h"
#include "terminal/input_wait.h"
#include "terminal/signals.h"

namespace netmeridian {

PosixTerminalDevice::PosixTerminalDevice(int inputDescriptor, int outputDescriptor)
    : input_(inputDescriptor), output_(outputDescriptor) {}

PosixTerminalDevice::~PosixTerminalDevice() { Close(); }

bool PosixTerminalDevice::InputIsTerminal() { return ::isatty(input_) == 1; }

bool PosixTerminalDevice::OutputIsTerminal() { return ::isatty(output_) == 1; }

std::optional<TerminalSize> PosixTerminalDevice::Size() {
  winsize size{};
  // The input is asked when the output has no window size, as when output is redirected to a file.
  if (::ioctl(output_, TIOCGWINSZ, &size) != 0 && ::ioctl(input_, TIOCGWINSZ, &size) != 0) {
    return std::nullopt;
  }
  // A terminal that was never told its size reports 0 by 0, which counts as unknown.
  if (size.ws_col == 0 || size.ws_row == 0) return std::nullopt;
  return TerminalSize{size.ws_col, size.ws_row};
}

std::optional<termios> PosixTerminalDevice::Settings() {
  if (open_) return original_;
  termios settings{};
  if (::tcgetattr(input_, &settings) != 0) return std::nullopt;
  return settings;
}

unsigned char PosixTerminalDevice::SuspendCharacter() {
  const std::optional<termios> settings = Settings();
  // 26 is Ctrl+Z, the usual suspend key; 0 below means that the key is switched off.
  if (!settings) return 26;
  if (settings->c_cc[VSUSP] == _POSIX_VDISABLE) return 0;
  return settings->c_cc[VSUSP];
}

void PosixTerminalDevice::Open(std::string_view crashRestore) {
  if (open_) return;
  if (::tcgetattr(input_, &original_) != 0) {
    throw ProgramExit{kExitUsage,
                      std::string("cannot read the terminal's settings: ") + std::strerror(errno),
                      ExitReason::kUnsuitableTerminal};
  }
  wake_ = signals::Install();
  if (wake_ < 0) {
    throw ProgramExit{kExitFailure,
                      std::string("cannot prepare signal handling: ") + std::strerror(errno),
                      ExitReason::kSystemError};
  }
  writer_.emplace(output_);
  // Needs Install first: the watch copies the wake descriptor's number.
  writer_->Watch(signals::WriteWatch(writeDeadline_));
  writer_->ReadMeanwhile(input_, inputWhileWriting_);
  // A crash handler must not block on a terminal that takes no output.
  signals::ArmCrashRestore(input_, writer_->Descriptor(), original_, crashRestore);
  // Set before the call below, which does nothing while the device is not open.
  open_ = true;
  EnterRawMode();
}

void PosixTerminalDevice::EnterRawMode() {
  if (!open_) return;
  termios raw = original_;
  // With ICRNL off Enter arrives as 13, not 10; with IXON off Ctrl+S and Ctrl+Q arrive as bytes.
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                        ICRNL | IXON | IXOFF);
  // Without OPOST a line feed no longer brings a carriage return with it.
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  // Without ISIG Ctrl+C is byte 3 in the input and raises no SIGINT.
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  // A read returns as soon as one byte is there, with no timer.
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // TCSADRAIN, not TCSAFLUSH: keys typed before the program started stay.
  ::tcsetattr(input_, TCSADRAIN, &raw);
}

void PosixTerminalDevice::LeaveRawMode() {
  if (!open_) return;
  ::tcsetattr(input_, TCSADRAIN, &original_);
}

void PosixTerminalDevice::Close() {
  if (!open_) return;
  LeaveRawMode();
  signals::DisarmCrashRestore();
  // Goes after the disarming, since the crash restore writes to this writer's descriptor, and
  // before Uninstall closes the pipe it watches.
  writer_.reset();
  signals::Uninstall();
  wake_ = -1;
  open_ = false;
}

bool PosixTerminalDevice::Write(std::string_view bytes) {
  // Before Open (and after Close) the output is written as it is.
  if (!writer_) return WriteWatched(output_, bytes, {}).Written();
  return writer_->Write(bytes).Written();
}

void PosixTerminalDevice::LimitWrites(std::function<int()> millisecondsLeft) {
  // Kept as well as passed on, so a limit set before Open takes effect there.
  writeDeadline_ = std::move(millisecondsLeft);
  if (writer_) writer_->Watch(signals::WriteWatch(writeDeadline_));
}

void PosixTerminalDevice::ReadWhileWriting(InputWhileWriting input) {
  inputWhileWriting_ = std::move(input);
  if (writer_) writer_->ReadMeanwhile(input_, inputWhileWriting_);
}

WaitResult PosixTerminalDevice::Wait(int timeoutMilliseconds) {
  return WaitForInputOrSignal(input_, wake_, timeoutMilliseconds);
}

// A hang-up ends the program at once, even with bytes still unread.
ReadStatus PosixTerminalDevice::Read(std::string& bytes) {
  return ReadAvailable(input_, bytes, true);
}

PendingSignals PosixTerminalDevice::TakeSignals() { return signals::Take(); }

// Returns once SIGCONT resumes the process; terminal settings are not touched here.
void PosixTerminalDevice::StopProcess() { signals::StopProcess(); }

}  // namespace netmeridian
