#pragma once

#include <string>

#include "terminal/terminal_device.h"

namespace netmeridian {

// How the caller's terminal is talked to in door mode.
struct DoorTerminalProfile {
  // The terminal name the console draws for (TERM, or an ANSI profile).
  std::string terminalName = "ansi";
  // The character set on the wire, an iconv name: code page 437 unless
  // NETMERIDIAN_CHARSET says otherwise. The console draws and reads in it.
  std::string characterSet = "CP437";
};

// The caller's terminal as the console sees it in door mode, on top of the
// device that reaches it (the pty, the pipes or the socket): the BBS has
// vouched that there is a terminal, so a missing TERM or window size is no
// reason to refuse it; the size is 80x25 until one is known; the caller
// cannot suspend the door; and the screen and keys are in the door's character set.
class DoorTerminalDevice : public TerminalDevice {
 public:
  static constexpr TerminalSize kAssumedSize{80, 25};

  DoorTerminalDevice(TerminalDevice& inner, DoorTerminalProfile profile);

  bool InputIsTerminal() override { return true; }
  bool OutputIsTerminal() override { return true; }
  std::optional<std::string> TerminalName() override { return profile_.terminalName; }
  bool LocaleIsUtf8() override { return profile_.characterSet == "UTF-8"; }
  std::optional<std::string> CharacterSetSetting() override { return profile_.characterSet; }
  // The entry of the caller's terminal, read from terminfo whatever device
  // reaches it; an unknown one gets the console's ANSI profile.
  std::optional<TerminalCapabilities> Capabilities(const std::string& termName) override;
  bool NoColourRequested() override;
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
  WaitResult Wait(int timeoutMilliseconds) override { return inner_.Wait(timeoutMilliseconds); }
  ReadStatus Read(std::string& bytes) override { return inner_.Read(bytes); }
  PendingSignals TakeSignals() override;
  void StopProcess() override {}

 private:
  TerminalDevice& inner_;
  DoorTerminalProfile profile_;
};

}  // namespace netmeridian
