#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "shell/console.h"
#include "shell/session_limits.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal_device.h"
#include "terminal/terminal_renderer.h"

namespace netmeridian {

// The console on a real terminal: the screen model drawn by the renderer
// whenever the program waits for a key, before the printer is used and at
// the end; keys decoded from the terminal's bytes. Signals arrive as events
// of the wait: Break (SIGINT), the ends of the program (SIGTERM, SIGHUP),
// resize, suspend and resume.
class TerminalConsole : public Console {
 public:
  // The escape timeout: a lone Escape byte is the Escape key once no
  // further byte came for this long.
  static constexpr int kEscapeTimeoutMilliseconds = 25;

  // Checks the terminal before changing anything (ProgramExit with status
  // kExitUsage and a one-line message when it does not fit), then takes it.
  explicit TerminalConsole(TerminalDevice& device);
  // Finish(kWhereTheScreenHasIt) unless Finish has run.
  ~TerminalConsole() override;

  void Present() override;
  // For waits outside the console (a printer that takes no more): reads what
  // the keyboard sent, keeping every key for later, and ends the program at
  // once on a Break, as a key wait would.
  void TakeInputWhileBusy();

  // From now on the key waits keep to `limits` (which must outlive the
  // console): a beep when the idle limit is near, and the end of the
  // program with the limit's farewell on a line below the screen when the
  // time is up or no key came. Only key waits end the program, so a
  // printout in progress always finishes first.
  void LimitSession(SessionLimits& limits) { limits_ = &limits; }

  // A line for the user on a line of its own below the last screen, when
  // the terminal is given back.
  void SayAtTheEnd(std::string line) { farewell_ = std::move(line); }

  enum class CursorAtEnd {
    kWhereTheScreenHasIt,  // an ordinary end: the last screen stays as it is
    kBelowTheScreen,       // a message follows on standard error
  };
  // Shows the last screen and gives the terminal back as it was found; after
  // a session limit, the farewell follows on a line of its own.
  // Never throws; later calls do nothing.
  void Finish(CursorAtEnd cursorAtEnd);

 protected:
  std::optional<KeyEvent> PollKey() override;
  void AwaitInput() override;
  void DiscardPendingKeys() override;
  void SoundBeep() override;

 private:
  void HandleSignals();
  // Beeps or ends the program for what the session limits have due.
  void KeepToLimits();
  void ReadInput();
  void Feed(std::string_view bytes);
  void CollectDecodedKeys();
  bool HasDeliverableKey() const;
  // Looks at the terminal's size: the notice while it is too small, the
  // whole screen again when it changed (or `forceRedraw`).
  void CheckSize(bool forceRedraw);
  void Suspend();
  void Resume();
  // Writes to the terminal; a terminal that has gone ends the program.
  void Send(std::string_view bytes);

  TerminalDevice& device_;
  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  unsigned char suspendCharacter_;
  // Decoded keys not yet taken, in typing order; kept while the terminal
  // is too small to show the screen.
  std::deque<KeyEvent> keys_;
  std::optional<TerminalSize> size_;
  bool tooSmall_ = false;
  bool open_ = false;
  SessionLimits* limits_ = nullptr;
  std::string farewell_;
};

}  // namespace netmeridian
