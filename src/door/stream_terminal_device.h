#pragma once

#include <optional>

#include "door/telnet_codec.h"
#include "terminal/output_writer.h"
#include "terminal/terminal_device.h"

namespace netmeridian {

// A caller's terminal reached through descriptors that are not a terminal:
// pipes, or a socket, that a BBS hands to its door. There are no terminal
// modes to set or restore (whatever is on the far side already sends every
// key as it is typed), and no window size unless telnet's NAWS tells one.
// Signals are handled as on a terminal. With telnet, the bytes in are
// decoded and the bytes out encoded (see TelnetDecoder).
class StreamTerminalDevice : public TerminalDevice {
 public:
  enum class Protocol { kRaw, kTelnet };

  StreamTerminalDevice(int inputDescriptor, int outputDescriptor, Protocol protocol);
  ~StreamTerminalDevice() override;
  StreamTerminalDevice(const StreamTerminalDevice&) = delete;
  StreamTerminalDevice& operator=(const StreamTerminalDevice&) = delete;

  int InputDescriptor() const { return input_; }

  bool InputIsTerminal() override { return false; }
  bool OutputIsTerminal() override { return false; }
  // NAWS's last size; empty without telnet or before the client sent one.
  std::optional<TerminalSize> Size() override;
  // BBS terminals send Ctrl+H for Backspace.
  // A caller cannot stop the door: Ctrl+Z is an ordinary key.
  unsigned char SuspendCharacter() override { return 0; }

  // Installs the signal handlers; nothing about the descriptors changes.
  void Open(std::string_view crashRestore) override;
  void EnterRawMode() override {}
  void LeaveRawMode() override {}
  void Close() override;

  // A caller who stops reading gives a write up on an ending signal or at
  // the deadline, as a terminal that takes no output does.
  bool Write(std::string_view bytes) override;
  void LimitWrites(std::function<int()> millisecondsLeft) override;
  void ReadWhileWriting(InputWhileWriting input) override;
  // A window size that came with the last read ends the wait at once, as
  // SIGWINCH would on a terminal.
  WaitResult Wait(int timeoutMilliseconds) override;
  ReadStatus Read(std::string& bytes) override;
  PendingSignals TakeSignals() override;
  void StopProcess() override {}

 private:
  bool WriteAll(std::string_view bytes);

  int input_;
  int output_;
  Protocol protocol_;
  TelnetDecoder telnet_;
  bool sizeChanged_ = false;
  int wake_ = -1;
  bool open_ = false;
  std::optional<OutputWriter> writer_;
  std::function<int()> writeDeadline_;
  InputWhileWriting inputWhileWriting_;
};

}  // namespace netmeridian
