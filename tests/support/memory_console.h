#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "shell/console.h"

namespace netmeridian {

// Raised when the program waits for a key after the scripted keys have run
// out: a dialogue under test that asks for more than its script gives fails
// at once instead of hanging.
class KeyScriptExhausted : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A console without a terminal: the screen model is read directly and keys
// come from a script.
class MemoryConsole : public Console {
 public:
  // Each character of `text` as one ordinary key (code page 437 bytes).
  MemoryConsole& Type(std::string_view text);
  // A single key text as ReadKey gives it (see keys::Ordinary/Extended).
  MemoryConsole& Press(std::string key);
  MemoryConsole& PressExtended(unsigned char scanCode);
  MemoryConsole& PressBreak();

  std::size_t KeysLeft() const { return script_.size(); }
  int Beeps() const { return beeps_; }
  int Waits() const { return waits_; }

  // Called at every key wait of the program, before the key is taken, with
  // the screen as it is then (a terminal would show exactly this).
  std::function<void(const ScreenModel&)> onWait;

 protected:
  void WaitingForKey() override;
  std::optional<KeyEvent> PollKey() override;
  void AwaitInput() override;
  void DiscardPendingKeys() override;
  void SoundBeep() override { ++beeps_; }

 private:
  std::deque<KeyEvent> script_;
  int beeps_ = 0;
  int waits_ = 0;
};

}  // namespace netmeridian
