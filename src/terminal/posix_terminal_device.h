#pragma once

#include <termios.h>
#include <unistd.h>

#include <optional>

#include "terminal/output_writer.h"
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

  // A terminal that takes no output (a pty nobody reads, a stalled SSH
  // channel) gives a write up on an ending signal or at the deadline.
  bool Write(std::string_view bytes) override;
  void LimitWrites(std::function<int()> millisecondsLeft) override;
  void ReadWhileWriting(InputWhileWriting input) override;
  WaitResult Wait(int timeoutMilliseconds) override;
  ReadStatus Read(std::string& bytes) override;
  PendingSignals TakeSignals() override;
  void StopProcess() override;

 private:
  // The settings in force now, or as found when the terminal was opened.
  std::optional<termios> Settings();

  int input_;
  int output_;
  int wake_ = -1;
  std::optional<OutputWriter> writer_;
  std::function<int()> writeDeadline_;
  InputWhileWriting inputWhileWriting_;
  bool open_ = false;
  termios original_{};
};

}  // namespace netmeridian
