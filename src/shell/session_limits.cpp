/*
 * Works out from a clock when a session must warn the caller or end: the time left counts from
 * construction, the idle limit from the last key. The two wait methods turn the nearest of these
 * moments into milliseconds, and TakeDue, called after the wait, tells which has come. They share
 * warned_: once TakeDue has given the warning, the next wait runs to the end itself, until
 * KeyArrived clears the flag.
 */
#include "shell/session_limits.h"

#include <algorithm>

namespace netmeridian {

namespace {

using std::chrono::milliseconds;

std::string Counted(long count, const std::string& unit) {
  return std::to_string(count) + " " + unit + (count == 1 ? "" : "s");
}

}  // namespace

// Members are initialised in the order the header declares them, so now_ is ready before start_
// calls it.
SessionLimits::SessionLimits(Rules rules, Now now)
    : rules_(rules), now_(std::move(now)), start_(now_()), lastKey_(start_) {
  // A time left past the end of the clock would wrap round to a moment
  // long gone: it is no limit.
  const auto countable =
      std::chrono::duration_cast<milliseconds>(Clock::time_point::max() - start_);
  if (rules_.timeLeft && *rules_.timeLeft > countable) rules_.timeLeft.reset();
}

void SessionLimits::KeyArrived() {
  lastKey_ = now_();
  warned_ = false;
}

std::optional<SessionLimits::Clock::time_point> SessionLimits::WarningAt() const {
  if (!rules_.idleLimit || warned_) return std::nullopt;
  const milliseconds limit = *rules_.idleLimit;
  // A limit of 300 seconds warns after 270; one of 20 seconds is not above 30, so it warns
  // halfway, after 10.
  const milliseconds before = limit > kIdleWarning ? milliseconds(kIdleWarning) : limit / 2;
  return lastKey_ + limit - before;
}

int SessionLimits::MillisecondsUntilDue() const { return MillisecondsUntil(true); }

int SessionLimits::MillisecondsUntilEnd() const { return MillisecondsUntil(false); }

int SessionLimits::MillisecondsUntil(bool withWarning) const {
  std::optional<Clock::time_point> next;
  const auto consider = [&next](Clock::time_point at) {
    if (!next || at < *next) next = at;
  };
  if (rules_.timeLeft) consider(start_ + *rules_.timeLeft);
  if (rules_.idleLimit) consider(lastKey_ + *rules_.idleLimit);
  if (const std::optional<Clock::time_point> warning = WarningAt(); warning && withWarning) {
    consider(*warning);
  }
  if (!next) return -1;
  const Clock::duration left = *next - now_();
  if (left <= Clock::duration::zero()) return 0;
  const auto rounded = std::chrono::ceil<milliseconds>(left).count();
  // The cap of one day, 86,400,000 ms, keeps the cast within int; after a capped wait nothing may
  // be due yet, and the caller asks again.
  return static_cast<int>(std::min<long long>(rounded, 24LL * 60 * 60 * 1000));
}

SessionLimits::Due SessionLimits::TakeDue() {
  const Clock::time_point now = now_();
  // The ends are tested before the warning, so a late call reports the end and skips the beep.
  if (rules_.timeLeft && now >= start_ + *rules_.timeLeft) return Due::kTimeUp;
  if (rules_.idleLimit && now >= lastKey_ + *rules_.idleLimit) return Due::kIdle;
  if (const std::optional<Clock::time_point> warning = WarningAt(); warning && now >= *warning) {
    warned_ = true;
    return Due::kIdleWarning;
  }
  return Due::kNothing;
}

std::string SessionLimits::Farewell(Due due) const {
  if (due == Due::kTimeUp) return "Your time is up.";
  if (due != Due::kIdle || !rules_.idleLimit) return {};
  const long seconds = static_cast<long>(rules_.idleLimit->count());
  // Whole minutes as minutes; a limit set in odd seconds is told in seconds.
  const std::string span =
      seconds % 60 == 0 ? Counted(seconds / 60, "minute") : Counted(seconds, "second");
  return "No key for " + span + ": goodbye.";
}

}  // namespace netmeridian
