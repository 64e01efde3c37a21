#include "shell/session_limits.h"

#include <gtest/gtest.h>

namespace netmeridian {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using Due = SessionLimits::Due;

// A clock the test moves by hand.
struct ManualClock {
  SessionLimits::Clock::time_point now{};
  SessionLimits::Now Function() {
    return [this] { return now; };
  }
  void Advance(milliseconds by) { now += by; }
};

TEST(SessionLimitsTest, TimeLeftRunsOutOnceAndStaysDue) {
  ManualClock clock;
  SessionLimits limits({.timeLeft = seconds(60), .idleLimit = {}}, clock.Function());
  EXPECT_EQ(limits.MillisecondsUntilDue(), 60000);
  clock.Advance(milliseconds(59999));
  EXPECT_EQ(limits.TakeDue(), Due::kNothing);
  EXPECT_EQ(limits.MillisecondsUntilDue(), 1);
  limits.KeyArrived();  // keys do not buy time
  clock.Advance(milliseconds(1));
  EXPECT_EQ(limits.MillisecondsUntilDue(), 0);
  EXPECT_EQ(limits.TakeDue(), Due::kTimeUp);
  EXPECT_EQ(limits.TakeDue(), Due::kTimeUp);
  EXPECT_EQ(limits.Farewell(Due::kTimeUp), "Your time is up.");
}

TEST(SessionLimitsTest, IdleLimitBeepsOnce30SecondsBeforeAndKeysStartItAgain) {
  ManualClock clock;
  SessionLimits limits({.timeLeft = {}, .idleLimit = seconds(300)}, clock.Function());
  EXPECT_EQ(limits.MillisecondsUntilDue(), 270000);
  clock.Advance(seconds(270));
  EXPECT_EQ(limits.TakeDue(), Due::kIdleWarning);
  EXPECT_EQ(limits.TakeDue(), Due::kNothing);  // one beep only
  EXPECT_EQ(limits.MillisecondsUntilDue(), 30000);

  // A key: the whole limit again, with its warning.
  clock.Advance(seconds(20));
  limits.KeyArrived();
  EXPECT_EQ(limits.MillisecondsUntilDue(), 270000);
  clock.Advance(seconds(270));
  EXPECT_EQ(limits.TakeDue(), Due::kIdleWarning);
  clock.Advance(milliseconds(29999));
  EXPECT_EQ(limits.TakeDue(), Due::kNothing);
  clock.Advance(milliseconds(1));
  EXPECT_EQ(limits.TakeDue(), Due::kIdle);
  EXPECT_EQ(limits.Farewell(Due::kIdle), "No key for 5 minutes: goodbye.");
}

// A write to a caller who takes nothing waits for the end alone: the
// warning beep could not be heard anyway.
TEST(SessionLimitsTest, TheEndLeavesTheWarningOut) {
  ManualClock clock;
  SessionLimits limits({.timeLeft = seconds(400), .idleLimit = seconds(300)}, clock.Function());
  EXPECT_EQ(limits.MillisecondsUntilDue(), 270000);
  EXPECT_EQ(limits.MillisecondsUntilEnd(), 300000);
  clock.Advance(seconds(280));
  limits.KeyArrived();
  EXPECT_EQ(limits.MillisecondsUntilEnd(), 120000);  // the time left, now
  clock.Advance(seconds(120));
  EXPECT_EQ(limits.MillisecondsUntilEnd(), 0);
  SessionLimits none({.timeLeft = {}, .idleLimit = {}}, clock.Function());
  EXPECT_EQ(none.MillisecondsUntilEnd(), -1);
}

TEST(SessionLimitsTest, TheEarlierLimitComesFirst) {
  ManualClock clock;
  SessionLimits limits({.timeLeft = seconds(100), .idleLimit = seconds(300)}, clock.Function());
  EXPECT_EQ(limits.MillisecondsUntilDue(), 100000);
  clock.Advance(seconds(100));
  EXPECT_EQ(limits.TakeDue(), Due::kTimeUp);

  // Time up and idle at the same moment: the time is up.
  ManualClock same;
  SessionLimits both({.timeLeft = seconds(60), .idleLimit = seconds(60)}, same.Function());
  same.Advance(seconds(61));
  EXPECT_EQ(both.TakeDue(), Due::kTimeUp);
}

TEST(SessionLimitsTest, ShortLimitsWarnHalfwayAndNameTheirSpan) {
  struct Case {
    int seconds;
    int warningAfterMilliseconds;
    const char* farewell;
  };
  const Case cases[] = {
      {3, 1500, "No key for 3 seconds: goodbye."},
      {1, 500, "No key for 1 second: goodbye."},
      {30, 15000, "No key for 30 seconds: goodbye."},
      {60, 30000, "No key for 1 minute: goodbye."},
      {90, 60000, "No key for 90 seconds: goodbye."},
      {600, 570000, "No key for 10 minutes: goodbye."},
  };
  for (const Case& c : cases) {
    ManualClock clock;
    SessionLimits limits({.timeLeft = {}, .idleLimit = seconds(c.seconds)}, clock.Function());
    EXPECT_EQ(limits.MillisecondsUntilDue(), c.warningAfterMilliseconds) << c.seconds;
    EXPECT_EQ(limits.Farewell(Due::kIdle), c.farewell);
  }
}

TEST(SessionLimitsTest, NoLimitMeansAnEndlessWaitAndAWaitRoundsUp) {
  ManualClock clock;
  SessionLimits none({.timeLeft = {}, .idleLimit = {}}, clock.Function());
  EXPECT_EQ(none.MillisecondsUntilDue(), -1);
  clock.Advance(seconds(100000));
  EXPECT_EQ(none.TakeDue(), Due::kNothing);

  // A time left past the end of the clock is no end either, even once the
  // clock has run a long way.
  ManualClock late;
  late.Advance(std::chrono::duration_cast<milliseconds>(std::chrono::hours(24 * 365 * 200)));
  SessionLimits endless({.timeLeft = std::chrono::duration_cast<milliseconds>(
                             std::chrono::hours(24 * 365 * 100)),
                         .idleLimit = {}},
                        late.Function());
  EXPECT_EQ(endless.MillisecondsUntilDue(), -1);
  EXPECT_EQ(endless.TakeDue(), Due::kNothing);

  ManualClock fine;
  SessionLimits limits({.timeLeft = milliseconds(1000), .idleLimit = {}}, fine.Function());
  fine.now += std::chrono::microseconds(1);
  // 999.999 ms left: a wait of 999 would end before the time is up.
  EXPECT_EQ(limits.MillisecondsUntilDue(), 1000);
}

}  // namespace
}  // namespace netmeridian
