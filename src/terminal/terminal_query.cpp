/*
 * Waits for a terminal's reply under one deadline. AskTerminal writes the question, then gives
 * ListenToTerminal a callback that searches the bytes gathered in otherInput and moves a match
 * into answer. Signals and the end of input land in the same TerminalAnswer.
 */
#include "terminal/terminal_query.h"

#include <chrono>

namespace netmeridian {

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, rounded up so that a wait never ends
// before it.
int MillisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

void ListenToTerminal(TerminalDevice& device, TerminalAnswer& heard, int timeoutMilliseconds,
                      const std::function<bool()>& done) {
  // Fixed once, so input arriving in pieces cannot restart the timeout: with 500 ms allowed and
  // 200 gone, the next wait is 300.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
  int wait = timeoutMilliseconds;
  while (true) {
    const WaitResult result = device.Wait(wait);
    if (result.signal) {
      heard.signals |= device.TakeSignals();
      // Leaves before reading, so pending input stays in the device.
      if (heard.signals.hangUp || heard.signals.terminate) return;
    }
    if (result.input) {
      // Bounded, as the console's own reads are: a flood of input cannot
      // keep the answer from being looked for.
      for (int reads = 0; reads < 16; ++reads) {
        std::string bytes;
        const ReadStatus status = device.Read(bytes);
        if (status != ReadStatus::kData) {
          heard.inputEnded = status == ReadStatus::kEnd;
          break;
        }
        heard.otherInput += bytes;
      }
    }
    // Asked before the end and timeout checks, so an answer in the last bytes still counts.
    if (done()) return;
    if (heard.inputEnded || result.timedOut) return;
    wait = MillisecondsUntil(deadline);
    if (wait == 0) return;
  }
}

TerminalAnswer AskTerminal(TerminalDevice& device, std::string_view question,
                           const AnswerFinder& find, int timeoutMilliseconds) {
  TerminalAnswer answer;
  if (!device.Write(question)) return answer;
  ListenToTerminal(device, answer, timeoutMilliseconds, [&] {
    const std::optional<AnswerPlace> place = find(answer.otherInput);
    if (!place) return false;
    // Copied before the erase: from "aXYb" with start 1 and length 2, "XY" is taken and "ab"
    // stays.
    answer.answer = answer.otherInput.substr(place->start, place->length);
    answer.otherInput.erase(place->start, place->length);
    return true;
  });
  return answer;
}

}  // namespace netmeridian
