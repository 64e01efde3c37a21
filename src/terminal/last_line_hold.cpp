/*
 * Waits in a loop against one fixed deadline, so a signal that does not end the hold cannot
 * lengthen it either.
 */
#include "terminal/last_line_hold.h"

namespace netmeridian {

void HoldLastLine(TerminalDevice& device, std::chrono::milliseconds hold) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point until = Clock::now() + hold;
  for (;;) {
    // Rounded up: 0.4 ms left becomes a wait of 1 ms, where truncating to 0 would end the hold
    // early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    if (left.count() <= 0) return;
    const WaitResult result = device.Wait(static_cast<int>(left.count()));
    if (result.input || result.timedOut) return;
    if (result.signal) {
      const PendingSignals pending = device.TakeSignals();
      if (pending.interrupt || pending.terminate || pending.hangUp) return;
    }
  }
}

}  // namespace netmeridian
