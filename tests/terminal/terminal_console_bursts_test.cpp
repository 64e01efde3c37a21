// The console under bursts of keys (a paste, a flood, a far side that
// writes before it reads): a frame goes out only when no key waits, and
// while a write waits for the terminal to take output the keys are read on,
// so that such a peer cannot hold the program; typing ahead is kept.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/program_exit.h"
#include "support/program_end.h"
#include "terminal/console_sample.h"
#include "terminal/fake_terminal_device.h"
#include "terminal/input_wait.h"
#include "terminal/terminal_console.h"

namespace netmeridian {
namespace {

using test_support::EndOf;
using test_support::DrawSample;
using test_support::FakeTerminalDevice;
using test_support::ShownRow;
using test_support::XtermProfile;

// Keys that came at once are worked through on the model; the terminal gets
// the screen they end on, once, before the wait for the next key.
TEST(TerminalConsoleBurstsTest, KeysTypedAheadGetOneFrameForTheScreenTheyEndOn) {
  FakeTerminalDevice device;
  TerminalConsole console(device, XtermProfile());
  DrawSample(console);
  device.Type("abc").Type("!");
  std::string typed;
  for (int key = 0; key < 3; ++key) {
    typed += console.NextKey();
    console.Locate(5, 1);
    console.PrintText(typed);  // each key changes the screen
  }
  EXPECT_EQ(typed, "abc");
  // The frame before the burst, and none within it.
  EXPECT_EQ(ShownRow(device.written, 3).substr(9, 20), "Enter your selection");
  EXPECT_EQ(ShownRow(device.written, 5).substr(0, 3), "   ");
  EXPECT_EQ(console.NextKey(), "!");
  EXPECT_EQ(ShownRow(device.written, 5).substr(0, 3), "abc");
}

// Typed while the frame waits to go out: all of it when the queue has room
// for it, the first read's worth when a flood overruns the queue. The keys
// kept come in the order typed, and the frame then goes out whole.
TEST(TerminalConsoleBurstsTest, KeysTypedWhileAFrameWaitsAreKeptUpToTheQueueTheRestDropped) {
  const struct {
    const char* name;
    std::size_t typed;
    std::size_t leastKept;
    std::size_t mostKept;
  } cases[] = {
      {"typing ahead", 100, 100, 100},
      {"a flood", 20000, 256, 256 + kReadChunk},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    std::string typed;
    for (std::size_t index = 0; index < test.typed; ++index) typed += static_cast<char>('a' + index % 26);
    FakeTerminalDevice device;
    TerminalConsole console(device, XtermProfile());
    DrawSample(console);
    device.stepsWhileFull = 1;
    device.Type(typed).Type("!");  // "!" after the write, to end the count
    std::string kept;
    for (std::string key = console.NextKey(); key != "!"; key = console.NextKey()) kept += key;
    EXPECT_GE(kept.size(), test.leastKept);
    EXPECT_LE(kept.size(), test.mostKept);
    EXPECT_EQ(kept, typed.substr(0, kept.size()));
    EXPECT_NE(device.written.find("Enter your selection"), std::string::npos);
  }
}

// What ends the run gives up the write at once, however much came before
// it: a Break typed behind a flood, the end of the input.
TEST(TerminalConsoleBurstsTest, ABreakOrTheEndOfInputWhileAFrameWaitsEndsTheRun) {
  const struct {
    const char* name;
    std::function<void(FakeTerminalDevice&)> script;
    int status;
  } cases[] = {
      {"Ctrl+C behind a flood",
       [](FakeTerminalDevice& d) { d.Type(std::string(20000, 'x') + "\x03" + "more"); }, kExitBreak},
      {"the end of input", [](FakeTerminalDevice& d) { d.Type("abc").EndInput(); }, kExitHangUp},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    FakeTerminalDevice device;
    TerminalConsole console(device, XtermProfile());
    DrawSample(console);
    test.script(device);
    device.stepsWhileFull = static_cast<int>(device.StepsLeft());
    const std::optional<ProgramExit> end = EndOf([&] { console.NextKey(); });
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, test.status);
    EXPECT_EQ(device.written.find("Enter your selection"), std::string::npos) << "the frame went out";
  }
}

// Ctrl+Z while the frame waits: the console stops the process only once the
// frame has gone out, not in the middle of writing it.
TEST(TerminalConsoleBurstsTest, CtrlZWhileAFrameWaitsSuspendsOnceItHasGoneOut) {
  FakeTerminalDevice device;
  TerminalConsole console(device, XtermProfile());
  DrawSample(console);
  bool frameOutWhenStopped = false;
  device.whileStopped = [&](FakeTerminalDevice& d) {
    frameOutWhenStopped = d.written.find("Enter your selection") != std::string::npos;
  };
  device.stepsWhileFull = 1;
  device.Type("\x1a" "a");
  EXPECT_EQ(console.NextKey(), "a");
  EXPECT_EQ(std::count(device.calls.begin(), device.calls.end(), "stop"), 1);
  EXPECT_TRUE(frameOutWhenStopped);
}

}  // namespace
}  // namespace netmeridian
