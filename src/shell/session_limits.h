#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace netmeridian {

// The limits of a caller's session: the time left that the BBS granted, and
// how long the program waits for a key before it gives up on the caller.
// No I/O and no timer of its own: the console asks how long it may wait and,
// after each wait, what has come due.
class SessionLimits {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;

  struct Rules {
    // Counted from the moment the limits are made; none, or more than the
    // clock can count: no end.
    std::optional<std::chrono::milliseconds> timeLeft;
    // No key for this long ends the session; none: no limit.
    std::optional<std::chrono::seconds> idleLimit;
  };

  // The warning beep comes this long before the idle limit ends the session
  // (halfway through a limit no longer than this).
  static constexpr std::chrono::seconds kIdleWarning{30};

  enum class Due {
    kNothing,
    kIdleWarning,  // beep once: the idle limit is near
    kTimeUp,       // the time left has run out
    kIdle,         // the idle limit has passed
  };

  explicit SessionLimits(Rules rules, Now now = &Clock::now);

  // A key (any byte from the caller) restarts the idle count.
  void KeyArrived();
  // How long a wait may last before something comes due: 0 when something
  // is due now, -1 when nothing ever will. Rounded up, so that a wait of
  // this length ends with the thing due.
  int MillisecondsUntilDue() const;
  // The same for the end alone (time up or idle), without the warning: how
  // long a write to a caller who takes nothing may wait.
  int MillisecondsUntilEnd() const;
  // What is due now. The time up and the idle end stay due; the warning is
  // given once per stretch without a key.
  Due TakeDue();

  // The line the caller reads at the end: "Your time is up." or
  // "No key for 5 minutes: goodbye.".
  std::string Farewell(Due due) const;

 private:
  std::optional<Clock::time_point> WarningAt() const;
  int MillisecondsUntil(bool withWarning) const;

  Rules rules_;
  Now now_;
  Clock::time_point start_;
  Clock::time_point lastKey_;
  bool warned_ = false;
};

}  // namespace netmeridian
