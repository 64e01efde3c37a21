#pragma once

#include <termios.h>
#include <unistd.h>

#include "terminal/terminal_device.h"

namespace netmeridian {

// The real terminal: standard input and output, POSIX termios, the window
// size from TIOCGWINSZ, signals through a self-pipe.
class PosixTerminalDevice : public TerminalDevice {
 public:
  PosixTerminalDevice(int inputDescriptor = STDIN_FILENO, int outputDescriptor = STDOUT_FILENO);
  ~PosixTerminalDevice() override;
  int InputDescriptor() const { return input_; }
  int OutputDescriptor() const { return output_; }
  PosixTerminalDevice(const PosixTerminalDevice&) = delete;
  PosixTerminalDevice& operator=(const PosixTerminalDevice&) = delete;

  bool InputIsTerminal() override;
  bool OutputIsTerminal() override;
  std::optional<TerminalSize> Size() override;
  unsigned char SuspendCharacter() override;

  void Open(std::string_view crashRestore) override;
  void EnterRawMode() override;
  void LeaveRawMode() override;
  void Close() override;

  bool Write(std::string_view bytes) override;
  WaitResult Wait(int timeoutMilliseconds) override;
  ReadStatus Read(std::string& bytes) override;
  PendingSignals TakeSignals() override;
  void StopProcess() override;

 private:
  // The settings in force now, or as found when the terminal was opened.
  std::optional<termios> Settings();
  static int OpenOwnWriter(int descriptor);
  // Waits until the output takes bytes again: true, or false when an
  // ending signal came first.
  bool AwaitOutputRoom(int descriptor);

  int input_;
  int output_;
  int wake_ = -1;
  int writer_ = -1;      // our own non-blocking descriptor of the output
  bool gaveUp_ = false;  // a write gave up on an ending signal
  bool open_ = false;
  termios original_{};
};

}  // namespace netmeridian
