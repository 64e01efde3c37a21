#include "terminal/terminal_console.h"

#include <algorithm>
#include <utility>

#include "shell/program_exit.h"
#include "terminal/last_line_hold.h"
#include "terminal/signals.h"
#include "terminal/size_query.h"
#include "terminal/terminal_query.h"
#include "vt/input_sequences.h"

namespace netmeridian {

namespace {

// A paste or a key held down may fill several reads; a poll takes a bounded
// share so that a flood of input cannot keep the program from its work.
constexpr int kReadsPerPoll = 16;

// Keys decoded and not yet taken. Once this many wait, nothing more is read
// until the program has caught up: the rest of a flood (a paste, line
// noise, a hostile caller) waits in the kernel and on the caller's side,
// and the program's memory stays the same however much is sent.
constexpr std::size_t kQueuedKeys = 256;

// Runs before any member is built, so an unsuitable terminal is reported
// with nothing about it changed.
TerminalProfile CheckedProfile(TerminalDevice& device, TerminalProfile profile) {
  TerminalFacts facts;
  facts.inputIsTerminal = device.InputIsTerminal();
  facts.outputIsTerminal = device.OutputIsTerminal();
  facts.termName = profile.termName;
  if (facts.termName && !facts.termName->empty()) {
    facts.canAddressCursor = profile.capabilities.canAddressCursor;
  }
  // A pty with no size passes here: its terminal is asked once it is taken.
  if (facts.inputIsTerminal && facts.outputIsTerminal) {
    facts.size = device.Size().value_or(TerminalSize{});
  }
  if (std::optional<std::string> problem = DescribeUnsuitableTerminal(facts)) {
    throw ProgramExit{kExitUsage, *problem, ExitReason::kUnsuitableTerminal};
  }
  if (profile.characterSetRefusal) {
    throw ProgramExit{kExitUsage, *profile.characterSetRefusal, ExitReason::kBadSetting};
  }
  return profile;
}

// The lowest row that shows a character other than a blank; 0 for none.
int LowestRowWithText(const ScreenModel& screen) {
  for (int row = ScreenModel::kRows; row >= 1; --row) {
    for (int column = 1; column <= ScreenModel::kColumns; ++column) {
      const unsigned char character = screen.At(row, column).character;
      if (character != ' ' && character != 0) return row;
    }
  }
  return 0;
}

// Ctrl+C typed, or SIGINT raised, while the terminal was asked its size;
// the bytes are read as `keys` would read them, on a copy, so the keys to
// come are left as they are.
bool BreakWhileAsking(const SizeAnswer& answer, const KeyDecoder& keys) {
  if (answer.signals.interrupt) return true;
  KeyDecoder typed = keys;
  typed.Feed(answer.otherInput);
  typed.TimeoutExpired();
  while (const std::optional<KeyEvent> event = typed.Next()) {
    if (event->kind == KeyEvent::Kind::kBreak) return true;
  }
  return false;
}

}  // namespace

TerminalConsole::TerminalConsole(TerminalDevice& device, TerminalProfile profile)
    : device_(device),
      renderer_(CheckedProfile(device, std::move(profile))),
      decoder_(renderer_.Profile().keyboard.deleteByte),
      repeatProbe_(renderer_.Profile()),
      escapeTimeoutMilliseconds_(renderer_.Profile().keyboard.escapeTimeoutMilliseconds),
      suspendCharacter_(device.SuspendCharacter()) {
  decoder_.UseCharacterSet(renderer_.Profile().characters);
  decoder_.AddKeyStrings(renderer_.Profile().capabilities.keys);
  renderer_.SetRepeatable(repeatProbe_.Repeatable());
  // A crash moves the cursor below the screen, so that whatever the dying
  // process prints does not land in the middle of it.
  device_.Open(renderer_.RestoreSequence(true));
  open_ = true;
  size_ = device_.Size();
  if (!size_) AskTerminalForSize();
  if (size_) renderer_.SetTerminalSize(size_->columns, size_->rows);
  // Not Send: a throw here would skip the destructor's restore. A terminal
  // that has gone shows at the first frame.
  device_.Write(renderer_.StartSequence());
  if (!size_ || !IsLargeEnough(*size_)) {
    // Many terminals open at 80x24: the notice names the size needed and
    // found, and the program goes on as soon as the terminal is enlarged.
    tooSmall_ = true;
    device_.Write(renderer_.SizeNotice(size_ ? size_->columns : 0, size_ ? size_->rows : 0));
  }
  ReadWhileWriting(true);
}

void TerminalConsole::AskTerminalForSize() {
  SizeAnswer answer = AskTerminalSize(device_);
  // Window-size negotiation may have come late and given the pty a size
  // meanwhile; that one can follow later changes.
  const std::optional<TerminalSize> ptySize = device_.Size();
  std::optional<ProgramExit> refusal;
  const int ending = answer.inputEnded ? kExitHangUp : signals::WinningEndStatus(answer.signals);
  if (ending == kExitHangUp || ending == kExitTerminated) {
    refusal = SignalEnd(ending);
  } else if (ptySize) {
    // Nothing to refuse: the pty's size is checked as any other.
  } else if ((!answer.size || !IsLargeEnough(*answer.size)) && BreakWhileAsking(answer, decoder_)) {
    // The terminal cannot be used, but the user asked to stop first: the
    // end of a Break, as at any other moment.
    device_.Write("*Break*\r\n");
    refusal = ProgramExit{kExitBreak, {}, ExitReason::kBreak};
  } else if (!answer.size) {
    TerminalFacts facts{true, true, renderer_.Profile().termName, true, std::nullopt};
    refusal = ProgramExit{kExitUsage, DescribeUnsuitableTerminal(facts).value_or(""),
                          ExitReason::kUnsuitableTerminal};
  } else if (!IsLargeEnough(*answer.size)) {
    refusal = ProgramExit{kExitUsage, DescribeTooSmallAnswer(*answer.size),
                          ExitReason::kUnsuitableTerminal};
  }
  if (refusal) {
    // The destructor does not run for a constructor that throws.
    open_ = false;
    device_.Close();
    throw *refusal;
  }
  // A Break waits for the first key wait; a suspend or resume meanwhile is
  // not acted on, as nothing of the terminal has been changed yet.
  if (answer.signals.interrupt) keys_.push_back(KeyEvent{KeyEvent::Kind::kBreak, {}});
  if (!ptySize) answeredSize_ = answer.size;
  size_ = ptySize ? ptySize : answer.size;
  typedWhileAsking_ = std::move(answer.otherInput);
}

TerminalConsole::~TerminalConsole() { Finish(CursorAtEnd::kWhereTheScreenHasIt); }

void TerminalConsole::Finish(CursorAtEnd cursorAtEnd) {
  if (!open_) return;
  open_ = false;
  try {
    RunBeforeOutput();
  } catch (...) {
    // A terminal that has gone: the settings go back all the same.
  }
  try {
    std::string bytes = std::exchange(beepPending_, false) ? "\a" : "";
    if (!tooSmall_) bytes += renderer_.Frame(Screen());
    // After a session limit the farewell follows on a line of its own under
    // the last screen.
    bytes += EndSequence(farewell_.empty() ? cursorAtEnd : CursorAtEnd::kBelowTheLastText);
    if (!farewell_.empty()) bytes += farewell_ + "\r\n";
    // A terminal that has gone cannot be helped, nor shown anything longer.
    if (device_.Write(bytes) && !gone_ && holdAtEnd_.count() > 0) {
      HoldLastLine(device_, holdAtEnd_);
    }
  } catch (...) {
    // Out of memory while building the bytes: the settings still go back.
  }
  ReadWhileWriting(false);
  device_.Close();
}

void TerminalConsole::RunBeforeOutput() {
  if (beforeOutput) beforeOutput();
}

void TerminalConsole::Send(std::string_view bytes) {
  RunBeforeOutput();
  SendUnseen(bytes);
}

void TerminalConsole::SendUnseen(std::string_view bytes) {
  if (!device_.Write(bytes)) EndAfterAFailedWrite();
}

void TerminalConsole::LimitSession(SessionLimits& limits) {
  limits_ = &limits;
  device_.LimitWrites([&limits] { return limits.MillisecondsUntilEnd(); });
}

bool TerminalConsole::HandOver(const std::function<void()>& use) {
  if (!open_ || gone_) return false;
  RunBeforeOutput();
  // Whatever the other program shows lands below the screen, which is
  // drawn again afterwards. The terminal stays in raw mode: no byte from
  // the far end is echoed or raises a signal before the other program has
  // set the modes it needs, nor after it has put back the ones it found.
  if (!device_.Write(renderer_.RestoreSequence(true))) {
    gone_ = true;
    return false;
  }
  try {
    const InputLeftAlone lent(*this);
    use();
  } catch (...) {
    TakeBack();
    throw;
  }
  TakeBack();
  return true;
}

bool TerminalConsole::ListenDuringTransfer(int timeoutMilliseconds, bool keepToLimits,
                                           std::string& bytes) {
  int timeout = timeoutMilliseconds;
  const int untilLimit =
      keepToLimits && limits_ != nullptr ? limits_->MillisecondsUntilDue() : -1;
  if (untilLimit >= 0 && (timeout < 0 || untilLimit < timeout)) timeout = untilLimit;
  const WaitResult result = device_.Wait(timeout);
  bool interrupted = false;
  if (result.signal) {
    // A resize or a suspension waits: the screen is drawn again in full
    // once the transfer is over.
    const PendingSignals pending = device_.TakeSignals();
    if (pending.hangUp) {
      gone_ = true;
      throw ProgramExit{kExitHangUp, {}, ExitReason::kHangUp};
    }
    if (pending.terminate) throw ProgramExit{kExitTerminated, {}, ExitReason::kTerminated};
    interrupted = pending.interrupt;
  }
  if (result.input) {
    for (int reads = 0; reads < kReadsPerPoll; ++reads) {
      std::string read;
      const ReadStatus status = device_.Read(read);
      if (status == ReadStatus::kEnd) {
        gone_ = true;
        throw ProgramExit{kExitHangUp, {}, ExitReason::kHangUp};
      }
      if (status == ReadStatus::kNothing) break;
      if (limits_ != nullptr) limits_->KeyArrived();
      bytes += read;
    }
  }
  if (keepToLimits) KeepToLimits();
  return interrupted;
}

std::optional<int> TerminalConsole::AskPrinterStatus(int timeoutMilliseconds) {
  if (!open_ || gone_) return std::nullopt;
  RunBeforeOutput();
  const AnswerFinder find = [](std::string_view input) -> std::optional<AnswerPlace> {
    const std::optional<PrinterStatusReport> report = FindPrinterStatusReport(input);
    if (!report) return std::nullopt;
    return AnswerPlace{report->start, report->length};
  };
  TerminalAnswer asked;
  {
    // The answer may come while the question waits to go out.
    const InputLeftAlone answerComes(*this);
    asked = AskTerminal(device_, kPrinterStatusQuestion, find, timeoutMilliseconds);
  }
  if (asked.inputEnded) {
    gone_ = true;
    throw ProgramExit{kExitHangUp, {}, ExitReason::kHangUp};
  }
  // The keys first, so that a Break among the signals comes before them,
  // as in a key wait.
  Feed(asked.otherInput);
  ActOn(asked.signals);
  if (!asked.answer) return std::nullopt;
  return FindPrinterStatusReport(*asked.answer)->code;
}

void TerminalConsole::RedrawAfterPrintout(bool clearScrollback) {
  if (!open_ || gone_) return;
  if (clearScrollback) SendUnseen("\x1b[0m\x1b[H\x1b[2J\x1b[3J");
  renderer_.Invalidate();
  redrawWholeScreen_ = true;
}

void TerminalConsole::TakeBack() {
  device_.EnterRawMode();
  if (!device_.Write(renderer_.StartSequence())) gone_ = true;
  renderer_.Invalidate();
  // What the far end sent meanwhile (the tail of a file transfer) is no key.
  DiscardPendingKeys();
}

std::string TerminalConsole::EndSequence(CursorAtEnd cursorAtEnd) const {
  if (tooSmall_) {
    // The notice is what shows, its last line unended: the prompt (and a
    // Break's "*Break*") on lines of their own under it.
    std::string bytes = "\r\n";
    if (breakWhileTooSmall_) bytes += "*Break*\r\n";
    return bytes + renderer_.RestoreSequence(false);
  }
  switch (cursorAtEnd) {
    case CursorAtEnd::kWhereTheScreenHasIt:
      return renderer_.RestoreSequence(false);
    case CursorAtEnd::kBelowTheScreen:
      return renderer_.RestoreSequence(true);
    case CursorAtEnd::kBelowTheLastText:
      break;
  }
  return renderer_.RestoreSequenceBelowRow(LowestRowWithText(Screen()));
}

// A write gives up when the terminal has gone (a hang-up), when an ending
// signal came while the terminal took no output (that signal's status then,
// as if it had come during a key wait), or when the session's limit passed
// meanwhile (its farewell, as at a key wait).
void TerminalConsole::EndAfterAFailedWrite() {
  PendingSignals pending = device_.TakeSignals();
  // What the input said while the write waited counts as its signal would.
  pending.hangUp = pending.hangUp || inputEnding_ == InputEnding::kEnd;
  pending.interrupt = pending.interrupt || inputEnding_ == InputEnding::kBreak;
  int status = signals::WinningEndStatus(pending);
  if (status == 0 && limits_ != nullptr) {
    const SessionLimits::Due due = limits_->TakeDue();
    if (due == SessionLimits::Due::kTimeUp || due == SessionLimits::Due::kIdle) {
      farewell_ = limits_->Farewell(due);
      throw ProgramExit{kExitNormal, {},
                        due == SessionLimits::Due::kTimeUp ? ExitReason::kTimeUp
                                                           : ExitReason::kIdle};
    }
  }
  if (status == 0 || status == kExitHangUp) {
    status = kExitHangUp;
    gone_ = true;
  }
  throw SignalEnd(status);
}

void TerminalConsole::Present() {
  if (!open_) return;
  std::string question;
  std::string bytes;
  if (!tooSmall_) {
    // The probe's glyphs go where the frame after them clears the screen.
    question = repeatProbe_.TakeQuestion();
    if (!question.empty()) renderer_.Invalidate();
    bytes = renderer_.Frame(Screen());
  }
  const bool beep = std::exchange(beepPending_, false);
  if (bytes.empty() && !beep) return;
  // A printout in progress ends here, before the frame goes out; it may
  // want the whole screen drawn instead of the changes.
  RunBeforeOutput();
  if (!tooSmall_ && std::exchange(redrawWholeScreen_, false)) bytes = renderer_.Frame(Screen());
  SendUnseen((beep ? "\a" : "") + question + bytes);  // the hook has run
}

void TerminalConsole::SoundBeep() {
  if (open_) beepPending_ = true;
}

std::optional<KeyEvent> TerminalConsole::PollKey() {
  // Signals and input are looked at whenever the queue has room. A backlog
  // of keys already read (a paste, a flood) is worked through first, with
  // no system call a key; the ends of the program are watched meanwhile
  // by every write and wait that could take long.
  if (!QueueIsFull()) {
    HandleSignals();
    ReadInput();
  }
  if (!HasDeliverableKey()) return std::nullopt;
  if (tooSmall_) {
    // Only a Break gets through while the screen cannot be shown; it drops
    // the other keys anyway.
    keys_.clear();
    breakWhileTooSmall_ = true;
    return KeyEvent{KeyEvent::Kind::kBreak, {}};
  }
  KeyEvent event = std::move(keys_.front());
  keys_.pop_front();
  return event;
}

void TerminalConsole::TakeInputWhileBusy() {
  HandleSignals();
  // The queue does not drain while the program is busy, yet a Break must
  // still be seen: once it is full, what comes is read for a Break and
  // the rest dropped.
  ReadInput(true);
  const bool breakWaits = std::any_of(keys_.begin(), keys_.end(), [](const KeyEvent& key) {
    return key.kind == KeyEvent::Kind::kBreak;
  });
  // ReadKey reaches the Break and ends the program; the keys before it
  // would be dropped by the Break anyway.
  while (breakWaits) ReadKey();
}

bool TerminalConsole::HasDeliverableKey() const {
  if (!tooSmall_) return !keys_.empty();
  return std::any_of(keys_.begin(), keys_.end(),
                     [](const KeyEvent& key) { return key.kind == KeyEvent::Kind::kBreak; });
}

void TerminalConsole::WaitingForKey() {
  // A frame drawn now would be drawn over by the next key's at once.
  ReadInput();
  if (!HasDeliverableKey()) Present();
}

void TerminalConsole::AwaitInput() {
  if (HasDeliverableKey()) return;
  // Whatever keys were worked through since the last frame, the screen is
  // shown before any wait, the escape key's as well.
  Present();
  // No timeout unless an escape sequence is incomplete: the wait costs no
  // CPU however long the user takes.
  const bool partial = decoder_.HasPartialSequence();
  int timeout = partial ? escapeTimeoutMilliseconds_ : -1;
  const int untilLimit = limits_ != nullptr ? limits_->MillisecondsUntilDue() : -1;
  const bool limitFirst = untilLimit >= 0 && (timeout < 0 || untilLimit < timeout);
  if (limitFirst) timeout = untilLimit;
  const WaitResult result = device_.Wait(timeout);
  if (partial && !limitFirst && result.timedOut) {
    decoder_.TimeoutExpired();
    CollectDecodedKeys();
  }
  KeepToLimits();
}

void TerminalConsole::KeepToLimits() {
  if (limits_ == nullptr) return;
  const SessionLimits::Due due = limits_->TakeDue();
  if (due == SessionLimits::Due::kNothing) return;
  if (due == SessionLimits::Due::kIdleWarning) {
    SoundBeep();
    return;
  }
  farewell_ = limits_->Farewell(due);
  throw ProgramExit{kExitNormal, {},
                    due == SessionLimits::Due::kTimeUp ? ExitReason::kTimeUp : ExitReason::kIdle};
}

void TerminalConsole::DiscardPendingKeys() {
  keys_.clear();
  decoder_.Clear();
  // Keys typed ahead and not read yet go as well.
  for (int reads = 0; reads < kReadsPerPoll; ++reads) {
    std::string bytes;
    if (device_.Read(bytes) != ReadStatus::kData) break;
  }
}

void TerminalConsole::HandleSignals() {
  PendingSignals pending = device_.TakeSignals();
  pending.suspend = pending.suspend || std::exchange(suspendTyped_, false);
  ActOn(pending);
}

void TerminalConsole::ActOn(const PendingSignals& pending) {
  EndOrBreakOn(pending);
  if (pending.suspend) {
    Suspend();
  } else if (pending.resumed) {
    // Stopped and continued from outside: the terminal's settings and
    // content may have been changed meanwhile.
    Resume();
  } else if (pending.resize) {
    CheckSize(false);
  }
}

// A hang-up or SIGTERM ends here; a Break is the first key, so that it ends
// the way Ctrl+C does.
void TerminalConsole::EndOrBreakOn(const PendingSignals& pending) {
  const int ending = signals::WinningEndStatus(pending);
  if (ending == kExitHangUp) gone_ = true;
  if (ending == kExitHangUp || ending == kExitTerminated) throw SignalEnd(ending);
  if (ending == kExitBreak) keys_.push_front(KeyEvent{KeyEvent::Kind::kBreak, {}});
}

bool TerminalConsole::QueueIsFull() const {
  // While the notice is up keys are dropped as they come: nothing queues.
  return !tooSmall_ && keys_.size() >= kQueuedKeys;
}

void TerminalConsole::ReadInput(bool whileBusy) {
  if (!ReadChunks(whileBusy)) {
    gone_ = true;
    throw ProgramExit{kExitHangUp, {}, ExitReason::kHangUp};
  }
}

bool TerminalConsole::ReadChunks(bool beyondTheBound) {
  if (!typedWhileAsking_.empty()) Feed(std::exchange(typedWhileAsking_, {}));
  for (int reads = 0; reads < kReadsPerPoll; ++reads) {
    const bool dropping = QueueIsFull();
    if (dropping && !beyondTheBound) return true;
    std::string bytes;
    switch (device_.Read(bytes)) {
      case ReadStatus::kEnd:
        return false;
      case ReadStatus::kNothing:
        return true;
      case ReadStatus::kData:
        if (limits_ != nullptr) limits_->KeyArrived();
        if (dropping) {
          DropAllButABreak(bytes);
        } else {
          Feed(bytes);
        }
        break;
    }
  }
  return true;
}

void TerminalConsole::TakeInputWhileWriting() {
  if (inputEnding_ != InputEnding::kNone) return;
  takingWhileWriting_ = true;
  const bool more = ReadChunks(true);
  takingWhileWriting_ = false;
  if (!more) {
    gone_ = true;
    inputEnding_ = InputEnding::kEnd;
  } else if (std::any_of(keys_.begin(), keys_.end(), [](const KeyEvent& key) {
               return key.kind == KeyEvent::Kind::kBreak;
             })) {
    inputEnding_ = InputEnding::kBreak;
  }
}

void TerminalConsole::ReadWhileWriting(bool on) {
  if (!on) {
    device_.ReadWhileWriting({});
    return;
  }
  device_.ReadWhileWriting({[this] { TakeInputWhileWriting(); },
                            [this] { return inputEnding_ != InputEnding::kNone; }});
}

void TerminalConsole::Feed(std::string_view bytes) {
  // The suspend character is taken out before decoding: with ISIG off the
  // terminal sends Ctrl+Z as a byte instead of stopping us.
  while (!bytes.empty()) {
    const std::size_t at = suspendCharacter_ != 0 ? bytes.find(static_cast<char>(suspendCharacter_))
                                                  : std::string_view::npos;
    decoder_.Feed(bytes.substr(0, at));
    CollectDecodedKeys();
    if (at == std::string_view::npos) return;
    if (takingWhileWriting_) {
      suspendTyped_ = true;
    } else {
      Suspend();
    }
    bytes.remove_prefix(at + 1);
  }
}

void TerminalConsole::DropAllButABreak(std::string_view bytes) {
  dropping_ = true;
  breakAmongDropped_ = false;
  Feed(bytes);
  dropping_ = false;
  if (breakAmongDropped_) keys_.push_back(KeyEvent{KeyEvent::Kind::kBreak, {}});
}

void TerminalConsole::CollectDecodedKeys() {
  HearPositionReports();
  while (std::optional<KeyEvent> event = decoder_.Next()) {
    const bool isBreak = event->kind == KeyEvent::Kind::kBreak;
    if (dropping_) {
      breakAmongDropped_ = breakAmongDropped_ || isBreak;
      continue;
    }
    // Keys typed while the notice is up would act on a screen nobody sees:
    // they are dropped (the notice says so), all but a Break.
    if (tooSmall_ && !isBreak) continue;
    keys_.push_back(std::move(*event));
  }
}

void TerminalConsole::HearPositionReports() {
  while (const std::optional<CursorPositionReport> report = decoder_.NextPositionReport()) {
    if (repeatProbe_.Hear(*report)) renderer_.SetRepeatable(repeatProbe_.Repeatable());
  }
}

void TerminalConsole::CheckSize(bool forceRedraw) {
  const std::optional<TerminalSize> size =
      answeredSize_ ? device_.Size().value_or(*answeredSize_) : device_.Size();
  const bool changed = size != size_;
  size_ = size;
  if (size) renderer_.SetTerminalSize(size->columns, size->rows);
  if (!size || !IsLargeEnough(*size)) {
    if (changed || forceRedraw || !tooSmall_) {
      Send(renderer_.SizeNotice(size ? size->columns : 0, size ? size->rows : 0));
    }
    tooSmall_ = true;
    return;
  }
  const bool wasTooSmall = tooSmall_;
  tooSmall_ = false;
  // A terminal that grew may have reflowed its lines: everything again.
  if (changed || wasTooSmall || forceRedraw) {
    renderer_.Invalidate();
    Present();
  }
}

void TerminalConsole::Suspend() {
  // The shell gets its terminal back as it was, with its prompt below the
  // screen.
  RunBeforeOutput();
  device_.Write(renderer_.RestoreSequence(true));
  device_.LeaveRawMode();
  device_.StopProcess();
  // What came while the process stood still; SIGCONT and SIGWINCH are
  // covered by the redraw below.
  EndOrBreakOn(device_.TakeSignals());
  Resume();
}

void TerminalConsole::Resume() {
  device_.EnterRawMode();
  Send(renderer_.StartSequence());
  renderer_.Invalidate();
  CheckSize(true);
}

}  // namespace netmeridian
