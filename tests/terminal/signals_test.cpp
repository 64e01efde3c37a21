#include "terminal/signals.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "shell/program_exit.h"

namespace netmeridian {
namespace {

// One rule for every place that ends on signals: the terminal gone first,
// then the host's SIGTERM, then the user's Break.
TEST(SignalsTest, OneEndingWinsWhenSeveralArePending) {
  struct Case {
    PendingSignals pending;
    int status;
  };
  const Case cases[] = {
      {{}, 0},
      {{.resize = true, .resumed = true, .suspend = true}, 0},
      {{.interrupt = true}, kExitBreak},
      {{.terminate = true}, kExitTerminated},
      {{.hangUp = true}, kExitHangUp},
      {{.interrupt = true, .hangUp = true}, kExitHangUp},
      {{.interrupt = true, .terminate = true}, kExitTerminated},
      {{.terminate = true, .hangUp = true}, kExitHangUp},
      {{.interrupt = true, .terminate = true, .hangUp = true, .suspend = true}, kExitHangUp},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(signals::WinningEndStatus(c.pending), c.status)
        << c.pending.interrupt << c.pending.terminate << c.pending.hangUp;
  }
}

// The printer's waits ask the noted signals by the same rule as the console
// asks the signals it takes.
TEST(SignalsTest, TheNotedSignalsEndByTheSameRule) {
  ASSERT_GE(signals::Install(), 0);
  EXPECT_EQ(signals::PendingEndStatus(), 0);
  ::raise(SIGINT);
  EXPECT_EQ(signals::PendingEndStatus(), kExitBreak);
  ::raise(SIGHUP);
  EXPECT_EQ(signals::PendingEndStatus(), kExitHangUp);
  const PendingSignals taken = signals::Take();
  EXPECT_EQ(signals::WinningEndStatus(taken), kExitHangUp);
  EXPECT_EQ(signals::PendingEndStatus(), 0);
  signals::Uninstall();
}

}  // namespace
}  // namespace netmeridian
