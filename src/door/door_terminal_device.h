#pragma once

#include "terminal/terminal_device.h"

namespace netmeridian {

// The caller's terminal as the console sees it in door mode, on top of the
// device that reaches it (the pty, the pipes or the socket): the BBS has
// vouched that there is a terminal, so a missing TERM or window size is no
// reason to refuse it; the size is 80x25 until one is known; and the caller
// cannot suspend the door. What the caller's terminal is and can do is the
// terminal's profile (LoadTerminalProfile with TerminalPlace::kDoor).
class DoorTerminalDevice : public TerminalDevice {
 public:
  static constexpr TerminalSize kAssumedSize{80, 25};

  explicit DoorTerminalDevice(TerminalDevice& inner) : inner_(inner) {}

  bool InputIsTerminal() override { return true; }
  bool OutputIsTerminal() override { return true; }
  std::optional<TerminalSize> Size() override;
  unsigned char SuspendCharacter() override { return 0; }

  void Open(std::string_view crashRestore) override { inner_.Open(crashRestore); }
  void EnterRawMode() override { inner_.EnterRawMode(); }
  void LeaveRawMode() override { inner_.LeaveRawMode(); }
  void Close() override { inner_.Close(); }

  bool Write(std::string_view bytes) override { return inner_.Write(bytes); }
  void LimitWrites(std::function<int()> millisecondsLeft) override {
    inner_.LimitWrites(std::move(millisecondsLeft));
  }
  void ReadWhileWriting(InputWhileWriting input) override {
    inner_.ReadWhileWriting(std::move(input));
  }
  WaitResult Wait(int timeoutMilliseconds) override { return inner_.Wait(timeoutMilliseconds); }
  ReadStatus Read(std::string& bytes) override { return inner_.Read(bytes); }
  PendingSignals TakeSignals() override;
  void StopProcess() override {}

 private:
  TerminalDevice& inner_;
};

}  // namespace netmeridian
