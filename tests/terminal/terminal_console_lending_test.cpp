// What the console offers the printers that reach the caller through the
// terminal: bytes the screen does not show, a hook before its own output,
// and the terminal lent to another program.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/program_exit.h"
#include "support/program_end.h"
#include "terminal/console_sample.h"
#include "terminal/fake_terminal_device.h"
#include "terminal/terminal_console.h"

namespace netmeridian {
namespace {

using test_support::DrawSample;
using test_support::FakeTerminalDevice;
using test_support::ShownRow;
using test_support::XtermProfile;

TEST(TerminalConsoleLendingTest, HookRunsBeforeEachOwnWriteAndNotBeforeUnseenBytes) {
  FakeTerminalDevice device;
  TerminalConsole console(device, XtermProfile());
  device.TakeWritten();
  console.beforeOutput = [&device] { device.written += "<hook>"; };

  DrawSample(console);
  console.Present();
  const std::string frame = device.TakeWritten();
  EXPECT_EQ(frame.substr(0, 6), "<hook>");
  EXPECT_EQ(ShownRow(frame.substr(6), 3).substr(9, 20), "Enter your selection");

  console.SendUnseen("<printer bytes>");
  console.Present();  // nothing changed: nothing written, no hook
  EXPECT_EQ(device.TakeWritten(), "<printer bytes>");
  console.Beep();  // sounds with the next frame
  console.Present();
  EXPECT_EQ(device.TakeWritten(), "<hook>\a");
  console.Finish(TerminalConsole::CursorAtEnd::kWhereTheScreenHasIt);
  EXPECT_EQ(device.TakeWritten().substr(0, 6), "<hook>");
}

TEST(TerminalConsoleLendingTest, LentTerminalIsAsFoundAndTheScreenIsDrawnAgainAfterwards) {
  FakeTerminalDevice device;
  TerminalConsole console(device, XtermProfile());
  DrawSample(console);
  console.Present();
  device.calls.clear();
  const std::string before = device.TakeWritten();

  std::optional<std::vector<std::string>> callsWhileLent;
  std::string writtenOnLending;
  EXPECT_TRUE(console.HandOver([&] {
    callsWhileLent = device.calls;
    writtenOnLending = device.TakeWritten();
    device.written += "[another program's screen]";
  }));
  // Still raw: no byte from the far end is echoed or raises a signal.
  EXPECT_EQ(callsWhileLent, (std::vector<std::string>{}));
  // Cursor below the screen, visible, auto-wrap on.
  EXPECT_NE(writtenOnLending.find("\x1b[25;1H\r\n"), std::string::npos) << writtenOnLending;
  EXPECT_NE(writtenOnLending.find("\x1b[?25h"), std::string::npos);
  EXPECT_NE(writtenOnLending.find("\x1b[?7h"), std::string::npos);
  EXPECT_EQ(device.calls, (std::vector<std::string>{"raw"}));

  device.TakeWritten();
  console.Present();
  const std::string redraw = device.TakeWritten();
  EXPECT_NE(redraw.find("\x1b[2J"), std::string::npos) << "the whole screen again";
  EXPECT_EQ(ShownRow(redraw, 3).substr(9, 20), "Enter your selection");
}

TEST(TerminalConsoleLendingTest, TerminalThatHasGoneIsNotLent) {
  FakeTerminalDevice device;
  device.Type("x").EndInput();
  TerminalConsole console(device, XtermProfile());
  EXPECT_EQ(console.NextKey(), "x");
  const auto end = [&]() -> std::optional<int> {
    try {
      console.NextKey();
    } catch (const ProgramExit& exit) {
      return exit.status;
    }
    return std::nullopt;
  }();
  EXPECT_EQ(end, kExitHangUp);
  bool ran = false;
  EXPECT_FALSE(console.HandOver([&] { ran = true; }));
  EXPECT_FALSE(ran);
}

// The question for the printer's status goes out as it is; the answer is
// taken out of the input and the keys typed around it stay keys, in order.
TEST(TerminalConsoleLendingTest, PrinterStatusIsAskedAndKeysTypedMeanwhileKept) {
  FakeTerminalDevice device;
  device.Type("1").Type("\x1b[?1").Type("0n2");
  TerminalConsole console(device, XtermProfile());
  device.TakeWritten();
  EXPECT_EQ(console.AskPrinterStatus(2000), 10);
  EXPECT_EQ(device.TakeWritten(), "\x1b[?15n");
  EXPECT_EQ(console.NextKey(), "1");
  EXPECT_EQ(console.NextKey(), "2");

  // No answer in time: none, and the keys all the same.
  FakeTerminalDevice silent;
  silent.Type("y").NothingInTime();
  TerminalConsole quiet(silent, XtermProfile());
  EXPECT_EQ(quiet.AskPrinterStatus(2000), std::nullopt);
  EXPECT_EQ(quiet.NextKey(), "y");

  // A hang-up while waiting ends the program as a key wait would.
  FakeTerminalDevice hungUp;
  hungUp.EndInput();
  TerminalConsole gone(hungUp, XtermProfile());
  const std::optional<ProgramExit> end =
      test_support::EndOf([&] { gone.AskPrinterStatus(2000); });
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, kExitHangUp);
}

// After a printout the next frame draws every cell again, whatever the
// terminal did with the printout; after one it did not confirm, its screen
// and scrollback are cleared first. The printer is switched off before.
TEST(TerminalConsoleLendingTest, WholeScreenDrawnAgainAfterAPrintout) {
  for (const bool clearScrollback : {false, true}) {
    SCOPED_TRACE(clearScrollback);
    FakeTerminalDevice device;
    TerminalConsole console(device, XtermProfile());
    DrawSample(console);
    console.Present();
    device.TakeWritten();
    bool printing = true;
    console.beforeOutput = [&] {
      if (!std::exchange(printing, false)) return;
      console.SendUnseen("<off>");
      console.RedrawAfterPrintout(clearScrollback);
    };
    console.SendUnseen("<printout>");
    console.Locate(5, 1);
    console.PrintText("x");
    console.Present();
    const std::string written = device.TakeWritten();
    const std::string prefix =
        "<printout><off>" + std::string(clearScrollback ? "\x1b[0m\x1b[H\x1b[2J\x1b[3J" : "");
    ASSERT_EQ(written.substr(0, prefix.size()), prefix);
    // Drawn over a terminal that shows rubbish where the model has not
    // changed: every row comes out as the model has it.
    const std::string frame = "\x1b[2;2Hrubbish\x1b[3;12Hrubbish" + written.substr(prefix.size());
    EXPECT_EQ(ShownRow(frame, 2), std::string(80, ' '));
    EXPECT_EQ(ShownRow(frame, 3).substr(9, 20), "Enter your selection");
    EXPECT_EQ(ShownRow(frame, 5).substr(0, 1), "x");
  }
}

}  // namespace
}  // namespace netmeridian
