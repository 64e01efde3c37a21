#include "terminal/size_query.h"

#include <chrono>

#include "terminal/input_sequences.h"

namespace netmeridian {

namespace {

using Clock = std::chrono::steady_clock;

void Merge(PendingSignals& into, const PendingSignals& from) {
  into.interrupt |= from.interrupt;
  into.terminate |= from.terminate;
  into.hangUp |= from.hangUp;
  into.resize |= from.resize;
  into.resumed |= from.resumed;
  into.suspend |= from.suspend;
}

// Milliseconds left until `deadline`, rounded up so that a wait never ends
// before it.
int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Collects what the terminal sends and the signals that arrive into
// `answer` until `done` holds (asked after every wake-up), the input ends, a
// signal ends the program (hang-up, SIGTERM) or `timeoutMilliseconds` pass.
template <typename Done>
void Listen(TerminalDevice& device, SizeAnswer& answer, int timeoutMilliseconds, Done done) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  int wait = timeoutMilliseconds;
  while (true) {
    const WaitResult result = device.Wait(wait);
    if (result.signal) {
      Merge(answer.signals, device.TakeSignals());
      if (answer.signals.hangUp || answer.signals.terminate) return;
    }
    if (result.input) {
      // Bounded, as the console's own reads are: a flood of input cannot
      // keep the answer from being looked for.
      for (int reads = 0; reads < 16; ++reads) {
        std::string bytes;
        const ReadStatus status = device.Read(bytes);
        if (status != ReadStatus::kData) {
          answer.inputEnded = status == ReadStatus::kEnd;
          break;
        }
        answer.otherInput += bytes;
      }
    }
    if (done()) return;
    if (answer.inputEnded || result.timedOut) return;
    wait = MillisecondsUntil(deadline);
    if (wait == 0) return;
  }
}

}  // namespace

SizeAnswer AskTerminalSize(TerminalDevice& device, int timeoutMilliseconds,
                           int ptyGraceMilliseconds) {
  SizeAnswer answer;
  // telnetd may start the program before the client's window size has
  // reached it; the size it then sets on the pty raises SIGWINCH.
  std::optional<TerminalSize> ptySize;
  Listen(device, answer, ptyGraceMilliseconds, [&] {
    ptySize = device.Size();
    return ptySize.has_value();
  });
  if (ptySize || answer.inputEnded || answer.signals.hangUp || answer.signals.terminate) {
    return answer;
  }
  if (!device.Write(kSizeQuestion)) return answer;
  Listen(device, answer, timeoutMilliseconds, [&] {
    const std::optional<CursorPositionReport> report = FindCursorPositionReport(answer.otherInput);
    if (!report) return false;
    answer.size = TerminalSize{report->column, report->row};
    answer.otherInput.erase(report->start, report->length);
    return true;
  });
  return answer;
}

}  // namespace netmeridian
