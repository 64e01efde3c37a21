#include "terminal/posix_terminal_device.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/program_exit.h"
#include "terminal/character_set_loader.h"
#include "terminal/input_wait.h"
#include "terminal/signals.h"
#include "terminal/terminfo_reader.h"

namespace netmeridian {

PosixTerminalDevice::PosixTerminalDevice(int inputDescriptor, int outputDescriptor)
    : input_(inputDescriptor), output_(outputDescriptor) {}

PosixTerminalDevice::~PosixTerminalDevice() { Close(); }

bool PosixTerminalDevice::InputIsTerminal() { return ::isatty(input_) == 1; }

bool PosixTerminalDevice::OutputIsTerminal() { return ::isatty(output_) == 1; }

std::optional<std::string> PosixTerminalDevice::TerminalName() {
  const char* name = std::getenv("TERM");
  if (name == nullptr) return std::nullopt;
  return std::string(name);
}

bool PosixTerminalDevice::LocaleIsUtf8() {
  const std::string codeset = LocaleCodeset();
  return codeset == "UTF-8" || codeset == "utf8";
}

std::string PosixTerminalDevice::LocaleCodeset() {
  // The user's locale decides only how glyphs are sent and typed characters
  // read. The program itself keeps the "C" rules: its texts are code page
  // 437 bytes, not locale text.
  const char* current = std::setlocale(LC_ALL, nullptr);
  const std::string before = current != nullptr ? current : "C";
  std::string codeset = "ANSI_X3.4-1968";
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* name = ::nl_langinfo(CODESET);
    if (name != nullptr && *name != '\0') codeset = name;
  } else {
    // A locale the host has not installed (a caller's LANG carried over
    // SSH): its name still says the code set the caller's terminal uses,
    // as terminal multiplexers read it. The first set of LC_ALL, LC_CTYPE
    // and LANG decides, as it would for the locale itself.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* name = std::getenv(variable);
      if (name == nullptr || *name == '\0') continue;
      codeset = CodesetOfLocaleName(name);
      break;
    }
  }
  std::setlocale(LC_ALL, before.c_str());
  return codeset;
}

std::optional<std::string> PosixTerminalDevice::CharacterSetSetting() {
  const char* name = std::getenv("NETMERIDIAN_CHARSET");
  if (name == nullptr || *name == '\0') return std::nullopt;
  return std::string(name);
}

std::optional<TerminalCapabilities> PosixTerminalDevice::Capabilities(const std::string& termName) {
  return ReadTerminfo(termName);
}

bool PosixTerminalDevice::NoColourRequested() {
  const char* value = std::getenv("NO_COLOR");
  return value != nullptr && *value != '\0';
}

std::optional<TerminalSize> PosixTerminalDevice::Size() {
  winsize size{};
  if (::ioctl(output_, TIOCGWINSZ, &size) != 0 && ::ioctl(input_, TIOCGWINSZ, &size) != 0) {
    return std::nullopt;
  }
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
  writer_ = OpenOwnWriter(output_);
  // A crash handler must not block on a terminal that takes no output.
  signals::ArmCrashRestore(input_, writer_ >= 0 ? writer_ : output_, original_, crashRestore);
  open_ = true;
  EnterRawMode();
}

void PosixTerminalDevice::EnterRawMode() {
  if (!open_) return;
  termios raw = original_;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                        ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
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
  if (writer_ >= 0) ::close(writer_);
  writer_ = -1;
  signals::Uninstall();
  wake_ = -1;
  open_ = false;
}

// The terminal opened once more by its name, non-blocking: a descriptor
// of our own, so that O_NONBLOCK does not reach the shell and the other
// programs that share the original one. -1 when it cannot be opened; the
// original descriptor is then written to, blocking.
int PosixTerminalDevice::OpenOwnWriter(int descriptor) {
  char name[256];
  if (::ttyname_r(descriptor, name, sizeof name) != 0) return -1;
  return ::open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// A terminal that takes no output (a pty nobody reads, a stalled SSH
// channel) must not keep SIGTERM, SIGHUP or SIGINT from ending the
// program: while the output is full the wait watches the signal pipe as
// well, and an ending signal gives the write up (false). Once given up,
// later writes (the restore at the end) send only what goes at once.
bool PosixTerminalDevice::Write(std::string_view bytes) {
  const int descriptor = writer_ >= 0 ? writer_ : output_;
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        if (gaveUp_ || !AwaitOutputRoom(descriptor)) return false;
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool PosixTerminalDevice::AwaitOutputRoom(int descriptor) {
  for (;;) {
    if (signals::PendingEndStatus() != 0) {
      gaveUp_ = true;
      return false;
    }
    pollfd watched[2] = {{descriptor, POLLOUT, 0}, {wake_, POLLIN, 0}};
    if (::poll(watched, wake_ >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) return true;
    if (watched[0].revents != 0) return true;
    // The signals stay noted for the console; only the wake-up is taken.
    if (watched[1].revents != 0) signals::DrainWake();
  }
}

WaitResult PosixTerminalDevice::Wait(int timeoutMilliseconds) {
  return WaitForInputOrSignal(input_, wake_, timeoutMilliseconds);
}

ReadStatus PosixTerminalDevice::Read(std::string& bytes) {
  pollfd ready{input_, POLLIN, 0};
  if (::poll(&ready, 1, 0) <= 0) return ReadStatus::kNothing;
  // A hang-up ends the program at once, even with bytes still unread.
  if ((ready.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return ReadStatus::kEnd;
  char buffer[4096];
  const ssize_t count = ::read(input_, buffer, sizeof buffer);
  if (count > 0) {
    bytes.assign(buffer, static_cast<std::size_t>(count));
    return ReadStatus::kData;
  }
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return ReadStatus::kNothing;
  return ReadStatus::kEnd;  // 0: end of input; EIO: the terminal has gone
}

PendingSignals PosixTerminalDevice::TakeSignals() { return signals::Take(); }

void PosixTerminalDevice::StopProcess() { signals::StopProcess(); }

}  // namespace netmeridian
