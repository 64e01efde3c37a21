#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/console.h"
#include "shell/session_limits.h"
#include "vt/key_decoder.h"
#include "terminal/terminal_device.h"
#include "vt/repeat_probe.h"
#include "vt/terminal_profile.h"
#include "vt/terminal_renderer.h"

namespace netmeridian {

// The console on a real terminal: the screen model drawn by the renderer
// whenever the program waits for a key and none is waiting (as curses'
// typeahead check: a burst of keys is worked through on the model, and the
// terminal gets the screen it ends on), before the printer is used and at
// the end; keys decoded from the terminal's bytes. Signals arrive as events
// of the wait: Break (SIGINT), the ends of the program (SIGTERM, SIGHUP),
// resize, suspend and resume. While a write waits for the terminal to take
// output, its keys are still read (see TakeInputWhileWriting).
class TerminalConsole : public Console {
 public:
  // Checks the terminal that `device` reaches and `profile` describes
  // before changing anything (ProgramExit with status kExitUsage and a
  // one-line message when it does not fit), then takes it. A pty that
  // reports no size has its terminal asked for one.
  TerminalConsole(TerminalDevice& device, TerminalProfile profile);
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
  // A caller who takes no output meets the same end: a write waits no
  // longer than the session lasts.
  void LimitSession(SessionLimits& limits);

  // A line for the user on a line of its own below the last screen, when
  // the terminal is given back.
  void SayAtTheEnd(std::string line) { farewell_ = std::move(line); }

  // For a door: Finish keeps the last screen and line in view for `hold`
  // (a key ends it sooner) before it gives the terminal back, since the
  // BBS clears the caller's screen as soon as the door has ended.
  void HoldAtEnd(std::chrono::milliseconds hold) { holdAtEnd_ = hold; }

  enum class CursorAtEnd {
    kWhereTheScreenHasIt,  // the ending has placed the cursor for the shell
    kBelowTheScreen,       // a fresh line under row 25
    // Column 1 of the line below the lowest row that shows any text, so that
    // the shell's prompt (or a message) starts on a fresh line under the
    // last screen.
    kBelowTheLastText,
  };
  // Shows the last screen and gives the terminal back as it was found; after
  // a session limit, the farewell follows on a line of its own.
  // Never throws; later calls do nothing.
  void Finish(CursorAtEnd cursorAtEnd);

  // Runs before the console writes anything of its own, so that a printer
  // on the terminal that is switched on can be switched off first.
  std::function<void()> beforeOutput;
  // Writes bytes that the terminal passes on without showing them (a
  // printer's, once switched on): the screen's picture stays as it is. A
  // terminal that has gone ends the program (ProgramExit, kExitHangUp).
  void SendUnseen(std::string_view bytes);
  // Gives the terminal to a file transfer for the time `use` runs: the
  // cursor below the screen, shown, with auto-wrap on, the terminal still
  // in raw mode. The transfer writes with SendUnseen and reads with
  // ListenDuringTransfer. Then takes it back: what came in meanwhile is
  // dropped, and the next frame draws the whole screen. False, without
  // running `use`, when the terminal has gone or is closed.
  bool HandOver(const std::function<void()>& use);
  // Waits up to `timeoutMilliseconds` (-1: no limit) for what the caller
  // sends during a transfer and appends it to `bytes`, as it came: the
  // caller's program speaks, no key is decoded. A hang-up or SIGTERM ends
  // the program as in a key wait; with `keepToLimits` the session's time
  // and idle limits do as well, with their farewell. True when SIGINT came
  // meanwhile.
  bool ListenDuringTransfer(int timeoutMilliseconds, bool keepToLimits, std::string& bytes);

  // Asks the terminal for the status of its printer (ESC [ ? 15 n) and
  // waits up to `timeoutMilliseconds` for the answer: its code (10 ready,
  // 11 not ready, 13 no printer; see FindPrinterStatusReport), empty when
  // none came. Keys typed meanwhile are kept; a hang-up or SIGTERM ends the
  // program as in a key wait.
  std::optional<int> AskPrinterStatus(int timeoutMilliseconds);
  // After a printout through the terminal: the next frame draws every cell
  // at its absolute place, whatever the terminal did with the printout's
  // bytes. With `clearScrollback` (a printout the terminal did not confirm,
  // which it may have shown) the screen and its scrollback (ESC [ 3 J) are
  // cleared first, so that none of the printout stays in view.
  void RedrawAfterPrintout(bool clearScrollback);

 protected:
  // Draws the screen unless a key is already waiting.
  void WaitingForKey() override;
  std::optional<KeyEvent> PollKey() override;
  // Draws the screen, then sleeps until input, a signal or a limit.
  void AwaitInput() override;
  void DiscardPendingKeys() override;
  void SoundBeep() override;

 private:
  // For a pty with no size: the terminal's answer, or ProgramExit with
  // the terminal given back.
  void AskTerminalForSize();
  // The restore bytes for `cursorAtEnd`: the last frame has been drawn.
  std::string EndSequence(CursorAtEnd cursorAtEnd) const;
  void HandleSignals();
  // Acts on signals taken from the device: ends the program, a Break to
  // come, a suspension, a resume or a resize.
  void ActOn(const PendingSignals& pending);
  void EndOrBreakOn(const PendingSignals& pending);
  // Beeps or ends the program for what the session limits have due.
  void KeepToLimits();
  // Reads what the caller sent while the key queue has room; `whileBusy`
  // (a printer wait, where the queue does not drain), on beyond it.
  void ReadInput(bool whileBusy = false);
  // ReadInput's reads; false once the input has ended.
  bool ReadChunks(bool beyondTheBound);
  // For a write that waits for the terminal to take output: the keys are
  // read on, those beyond the queue's bound dropped but a Break, which
  // gives the write up as the end of input does; nothing is written here
  // (a Ctrl+Z waits for the next key poll).
  void TakeInputWhileWriting();
  // Whether writes read the input while they wait.
  void ReadWhileWriting(bool on);
  // For the time it lives, writes leave the input alone: a terminal's
  // answer, or a program the terminal is lent to, must have it.
  struct InputLeftAlone {
    explicit InputLeftAlone(TerminalConsole& console) : console(console) {
      console.ReadWhileWriting(false);
    }
    ~InputLeftAlone() { console.ReadWhileWriting(true); }
    InputLeftAlone(const InputLeftAlone&) = delete;
    InputLeftAlone& operator=(const InputLeftAlone&) = delete;
    TerminalConsole& console;
  };
  bool QueueIsFull() const;
  // Decodes `bytes` that came with the queue full: a Break among them
  // joins the queue, every other key is dropped.
  void DropAllButABreak(std::string_view bytes);
  void Feed(std::string_view bytes);
  void CollectDecodedKeys();
  // Hands the position reports among the keys to the repeat probe.
  void HearPositionReports();
  bool HasDeliverableKey() const;
  // Looks at the terminal's size: the notice while it is too small, the
  // whole screen again when it changed (or `forceRedraw`).
  void CheckSize(bool forceRedraw);
  void Suspend();
  void Resume();
  // Writes to the terminal; a terminal that has gone ends the program.
  void Send(std::string_view bytes);
  void RunBeforeOutput();
  // Raw mode and the start sequence again after HandOver.
  void TakeBack();
  [[noreturn]] void EndAfterAFailedWrite();

  TerminalDevice& device_;
  TerminalRenderer renderer_;
  KeyDecoder decoder_;
  // The renderer repeats only what the terminal has shown it repeats; the
  // question goes out with the first frame, which does not wait for it.
  RepeatProbe repeatProbe_;
  // A lone Escape byte is the Escape key once no further byte came for this
  // long.
  int escapeTimeoutMilliseconds_;
  unsigned char suspendCharacter_;
  // The size the terminal gave when asked; used while the pty reports none.
  std::optional<TerminalSize> answeredSize_;
  // Keys typed while the terminal was being asked, decoded at the first read.
  std::string typedWhileAsking_;
  // Decoded keys not yet taken, in typing order; kept while the terminal
  // is too small to show the screen.
  std::deque<KeyEvent> keys_;
  std::optional<TerminalSize> size_;
  bool tooSmall_ = false;
  // A Break came while the notice was up: "*Break*" goes under the notice.
  bool breakWhileTooSmall_ = false;
  bool open_ = false;
  bool gone_ = false;  // hung up, input ended, or a write failed
  // A printout has just ended: the frame about to go out is made again, in
  // full.
  bool redrawWholeScreen_ = false;
  SessionLimits* limits_ = nullptr;
  std::string farewell_;
  std::chrono::milliseconds holdAtEnd_{0};
  // What the input said while a write waited: a Break or its end, which
  // gave the write up.
  enum class InputEnding { kNone, kBreak, kEnd };
  InputEnding inputEnding_ = InputEnding::kNone;
  // DropAllButABreak decodes; a Break was among what it dropped.
  bool dropping_ = false;
  bool breakAmongDropped_ = false;
  // TakeInputWhileWriting runs; the suspend character came meanwhile.
  bool takingWhileWriting_ = false;
  bool suspendTyped_ = false;
  // A beep goes out with the next frame, so a burst of refused keys costs
  // one beep and no write of its own per key.
  bool beepPending_ = false;
};

}  // namespace netmeridian
