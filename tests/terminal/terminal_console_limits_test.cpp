#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/program_exit.h"
#include "shell/session_limits.h"
#include "support/program_end.h"
#include "terminal/fake_terminal_device.h"
#include "terminal/terminal_console.h"
#include "vt/vt_screen.h"

namespace netmeridian {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using test_support::EndOf;
using test_support::FakeTerminalDevice;
using test_support::XtermProfile;
using test_support::VtScreen;

// The session's clock, moved by the waits of the script: each wait that
// times out lasted exactly its timeout.
struct ScriptedClock {
  SessionLimits::Clock::time_point now{};
  SessionLimits::Now Function() {
    return [this] { return now; };
  }
  // A wait that sleeps through its whole timeout.
  FakeTerminalDevice::Step Sleep() {
    return [this](FakeTerminalDevice& device) {
      const int timeout = device.waitTimeouts.back();
      if (timeout < 0) throw std::logic_error("a wait without a timeout would sleep forever");
      now += milliseconds(timeout);
      return WaitResult{false, false, true};
    };
  }
  // A wait that ends early with nothing to read, `after` into it.
  FakeTerminalDevice::Step WakeAfter(milliseconds after) {
    return [this, after](FakeTerminalDevice&) {
      now += after;
      return WaitResult{false, false, false};
    };
  }
};

// The last row with text on the terminal after everything written.
std::string LastTextRow(const std::string& written) {
  VtScreen terminal;
  terminal.Feed(written);
  for (int row = 25; row >= 1; --row) {
    std::string text;
    for (int column = 1; column <= 80; ++column) text += terminal.At(row, column).glyph;
    const std::size_t last = text.find_last_not_of(' ');
    if (last != std::string::npos) return text.substr(0, last + 1);
  }
  return {};
}

// The farewell goes on the line under the lowest row that shows anything,
// here row 1.
TEST(TerminalConsoleLimitsTest, TimeUpEndsTheWaitWithTheFarewellOnALineBelowTheScreen) {
  ScriptedClock clock;
  SessionLimits limits({.timeLeft = seconds(60), .idleLimit = {}}, clock.Function());
  FakeTerminalDevice device;
  device.Then(clock.Sleep());
  TerminalConsole console(device, XtermProfile());
  console.LimitSession(limits);
  console.SetColor(7, 1);
  console.ClearScreen();
  console.PrintText("Enter your selection");
  const auto end = EndOf([&] { console.NextKey(); });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->status, kExitNormal);
  EXPECT_EQ(end->message, "");
  EXPECT_EQ(end->reason, ExitReason::kTimeUp);
  EXPECT_EQ(device.waitTimeouts, std::vector<int>{60000});

  console.Finish(TerminalConsole::CursorAtEnd::kWhereTheScreenHasIt);
  const std::string& written = device.written;
  const std::size_t below = written.rfind("\x1b[1;1H\r\n");
  const std::size_t farewell = written.rfind("Your time is up.\r\n");
  ASSERT_NE(below, std::string::npos);
  ASSERT_NE(farewell, std::string::npos);
  EXPECT_LT(below, farewell);
  EXPECT_EQ(farewell + 18, written.size());  // the last thing sent
  EXPECT_EQ(LastTextRow(written), "Your time is up.");
}

TEST(TerminalConsoleLimitsTest, IdleLimitBeepsOnceThenSaysGoodbye) {
  ScriptedClock clock;
  SessionLimits limits({.timeLeft = {}, .idleLimit = seconds(300)}, clock.Function());
  FakeTerminalDevice device;
  device.Then(clock.WakeAfter(seconds(200)))
      .Type("a")             // 200 s in: the count starts again
      .Then(clock.Sleep())   // 270 s later: the beep
      .Then(clock.Sleep());  // 30 s more: goodbye
  TerminalConsole console(device, XtermProfile());
  console.LimitSession(limits);
  EXPECT_EQ(console.NextKey(), "a");
  EXPECT_EQ(device.TakeWritten().find('\a'), std::string::npos);
  const auto end = EndOf([&] { console.NextKey(); });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->status, kExitNormal);
  EXPECT_EQ(end->reason, ExitReason::kIdle);
  EXPECT_EQ(device.waitTimeouts, (std::vector<int>{270000, 70000, 270000, 30000}));
  EXPECT_EQ(device.TakeWritten(), "\a");
  console.Finish(TerminalConsole::CursorAtEnd::kWhereTheScreenHasIt);
  EXPECT_EQ(LastTextRow(device.written), "No key for 5 minutes: goodbye.");
}

TEST(TerminalConsoleLimitsTest, TheTimeLeftCutsTheEscapeTimeoutShort) {
  ScriptedClock clock;
  SessionLimits limits({.timeLeft = seconds(60), .idleLimit = {}}, clock.Function());
  FakeTerminalDevice device;
  // A lone ESC 10 ms before the time is up: the wait for the rest of a
  // sequence ends with the time, not 25 ms later.
  device.Then(clock.WakeAfter(milliseconds(59990))).Type("\x1b").Then(clock.Sleep());
  TerminalConsole console(device, XtermProfile());
  console.LimitSession(limits);
  const auto end = EndOf([&] { console.NextKey(); });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->status, kExitNormal);
  EXPECT_EQ(device.waitTimeouts, (std::vector<int>{60000, 10, 10}));
}

TEST(TerminalConsoleLimitsTest, WithoutLimitsAWaitHasNoTimeout) {
  FakeTerminalDevice device;
  device.Type("x");
  TerminalConsole console(device, XtermProfile());
  EXPECT_EQ(console.NextKey(), "x");
  EXPECT_EQ(device.waitTimeouts, std::vector<int>{-1});
}


// A file transfer's wait: the bytes come as they are (no key decoded); the
// session's limits rule it when asked to, as at a key wait, and not while
// the transfer is under way; a hang-up or SIGTERM end it; SIGINT is told.
TEST(TerminalConsoleLimitsTest, TheTransfersWaitHearsBytesAndKeepsToTheLimitsWhenAsked) {
  using Script = std::function<void(FakeTerminalDevice&, ScriptedClock&)>;
  const std::string receiver = "**\x18" "B01\x03\x1b[A";
  struct Case {
    const char* name;
    Script script;
    bool keepToLimits;
    int timeout;
    std::optional<ExitReason> end;  // empty: the wait returns
    bool interrupted;
    std::string heard;
    int waited;  // the wait's timeout
  };
  const auto sleep = [](FakeTerminalDevice& device, ScriptedClock& clock) {
    device.Then(clock.Sleep());
  };
  const Case cases[] = {
      {"bytes of the receiver",
       [&](FakeTerminalDevice& device, ScriptedClock&) { device.Type(receiver); }, true, 1000,
       std::nullopt, false, receiver, 1000},
      {"the time runs out at the wait", sleep, true, 90000, ExitReason::kTimeUp, false, "", 60000},
      {"the time runs out during the transfer", sleep, false, 90000, std::nullopt, false, "",
       90000},
      {"SIGINT",
       [](FakeTerminalDevice& device, ScriptedClock&) {
         device.Raise(PendingSignals{.interrupt = true});
       },
       false, 1000, std::nullopt, true, "", 1000},
      {"SIGTERM",
       [](FakeTerminalDevice& device, ScriptedClock&) {
         device.Raise(PendingSignals{.terminate = true});
       },
       false, 1000, ExitReason::kTerminated, false, "", 1000},
      {"a hang-up", [](FakeTerminalDevice& device, ScriptedClock&) { device.EndInput(); }, false,
       1000, ExitReason::kHangUp, false, "", 1000},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ScriptedClock clock;
    SessionLimits limits({.timeLeft = seconds(60), .idleLimit = {}}, clock.Function());
    FakeTerminalDevice device;
    test.script(device, clock);
    TerminalConsole console(device, XtermProfile());
    console.LimitSession(limits);
    std::string heard;
    bool interrupted = false;
    const auto end = EndOf([&] {
      interrupted = console.ListenDuringTransfer(test.timeout, test.keepToLimits, heard);
    });
    ASSERT_EQ(end.has_value(), test.end.has_value());
    if (end) {
      EXPECT_EQ(end->reason, *test.end);
    }
    EXPECT_EQ(interrupted, test.interrupted);
    EXPECT_EQ(heard, test.heard);
    ASSERT_FALSE(device.waitTimeouts.empty());
    EXPECT_EQ(device.waitTimeouts.back(), test.waited);
  }
}

}  // namespace
}  // namespace netmeridian
