#include "terminal/terminal_console.h"

#include <algorithm>

#include "shell/program_exit.h"

namespace netmeridian {

namespace {

// A paste or a key held down may fill several reads; a poll takes a bounded
// share so that a flood of input cannot keep the program from its work.
constexpr int kReadsPerPoll = 16;

// Runs before any member is built, so an unsuitable terminal is reported
// with nothing about it changed.
TerminalProfile CheckedProfile(TerminalDevice& device) {
  TerminalFacts facts;
  facts.inputIsTerminal = device.InputIsTerminal();
  facts.outputIsTerminal = device.OutputIsTerminal();
  facts.termName = device.TerminalName();
  if (facts.inputIsTerminal && facts.outputIsTerminal) facts.size = device.Size();
  if (std::optional<std::string> problem = DescribeUnsuitableTerminal(facts)) {
    throw ProgramExit{kExitUsage, *problem};
  }
  return ProfileFor(*facts.termName, device.LocaleIsUtf8());
}

}  // namespace

TerminalConsole::TerminalConsole(TerminalDevice& device)
    : device_(device),
      renderer_(CheckedProfile(device)),
      decoder_(device.EraseCharacter(), renderer_.Profile().utf8),
      suspendCharacter_(device.SuspendCharacter()) {
  // A crash moves the cursor below the screen, so that whatever the dying
  // process prints does not land in the middle of it.
  device_.Open(renderer_.RestoreSequence(true));
  open_ = true;
  size_ = device_.Size();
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
}

TerminalConsole::~TerminalConsole() { Finish(CursorAtEnd::kWhereTheScreenHasIt); }

void TerminalConsole::Finish(CursorAtEnd cursorAtEnd) {
  if (!open_) return;
  open_ = false;
  try {
    std::string bytes;
    if (!tooSmall_) bytes = renderer_.Frame(Screen());
    const bool below = cursorAtEnd == CursorAtEnd::kBelowTheScreen || !farewell_.empty();
    bytes += renderer_.RestoreSequence(below);
    if (!farewell_.empty()) bytes += farewell_ + "\r\n";
    device_.Write(bytes);  // a terminal that has gone cannot be helped
  } catch (...) {
    // Out of memory while building the bytes: the settings still go back.
  }
  device_.Close();
}

void TerminalConsole::Send(std::string_view bytes) {
  if (!device_.Write(bytes)) throw ProgramExit{kExitHangUp, {}};
}

void TerminalConsole::Present() {
  if (!open_ || tooSmall_) return;
  const std::string bytes = renderer_.Frame(Screen());
  if (!bytes.empty()) Send(bytes);
}

void TerminalConsole::SoundBeep() {
  if (open_) Send("\a");
}

std::optional<KeyEvent> TerminalConsole::PollKey() {
  HandleSignals();
  ReadInput();
  if (!HasDeliverableKey()) return std::nullopt;
  if (tooSmall_) {
    // Only a Break gets through while the screen cannot be shown; it drops
    // the other keys anyway.
    keys_.clear();
    return KeyEvent{KeyEvent::Kind::kBreak, {}};
  }
  KeyEvent event = std::move(keys_.front());
  keys_.pop_front();
  return event;
}

void TerminalConsole::TakeInputWhileBusy() {
  HandleSignals();
  ReadInput();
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

void TerminalConsole::AwaitInput() {
  if (HasDeliverableKey()) return;
  // No timeout unless an escape sequence is incomplete: the wait costs no
  // CPU however long the user takes.
  const bool partial = decoder_.HasPartialSequence();
  int timeout = partial ? kEscapeTimeoutMilliseconds : -1;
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
  throw ProgramExit{kExitNormal, {}};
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
  const PendingSignals pending = device_.TakeSignals();
  if (pending.hangUp) throw ProgramExit{kExitHangUp, {}};
  if (pending.terminate) throw ProgramExit{kExitTerminated, {}};
  if (pending.interrupt) keys_.push_front(KeyEvent{KeyEvent::Kind::kBreak, {}});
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

void TerminalConsole::ReadInput() {
  for (int reads = 0; reads < kReadsPerPoll; ++reads) {
    std::string bytes;
    switch (device_.Read(bytes)) {
      case ReadStatus::kEnd:
        throw ProgramExit{kExitHangUp, {}};
      case ReadStatus::kNothing:
        return;
      case ReadStatus::kData:
        if (limits_ != nullptr) limits_->KeyArrived();
        Feed(bytes);
        break;
    }
  }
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
    Suspend();
    bytes.remove_prefix(at + 1);
  }
}

void TerminalConsole::CollectDecodedKeys() {
  while (std::optional<KeyEvent> event = decoder_.Next()) keys_.push_back(std::move(*event));
}

void TerminalConsole::CheckSize(bool forceRedraw) {
  const std::optional<TerminalSize> size = device_.Size();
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
  device_.Write(renderer_.RestoreSequence(true));
  device_.LeaveRawMode();
  device_.StopProcess();
  // What came while the process stood still; SIGCONT and SIGWINCH are
  // covered by the redraw below.
  const PendingSignals meanwhile = device_.TakeSignals();
  if (meanwhile.hangUp) throw ProgramExit{kExitHangUp, {}};
  if (meanwhile.terminate) throw ProgramExit{kExitTerminated, {}};
  if (meanwhile.interrupt) keys_.push_front(KeyEvent{KeyEvent::Kind::kBreak, {}});
  Resume();
}

void TerminalConsole::Resume() {
  device_.EnterRawMode();
  Send(renderer_.StartSequence());
  renderer_.Invalidate();
  CheckSize(true);
}

}  // namespace netmeridian
