#include "terminal/terminal_console.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/program_exit.h"
#include "support/program_end.h"
#include "terminal/console_sample.h"
#include "terminal/fake_terminal_device.h"
#include "terminal/input_wait.h"
#include "terminal/size_query.h"
#include "vt/vt_screen.h"

namespace netmeridian {
namespace {

using test_support::EndOf;
using test_support::DrawSample;
using test_support::FakeTerminalDevice;
using test_support::XtermProfile;
using test_support::VtScreen;

// Cursor visible, default cursor shape, auto-wrap on. Tests compare this with the very end of the
// output, so the order of the three sequences counts and nothing may be written after them.
constexpr const char* kRestoreTail = "\x1b[?25h\x1b[0 q\x1b[?7h";

bool EndsWith(const std::string& text, std::string_view tail) {
  // The sizes are compared first because they are unsigned: with a text of 3 bytes and a tail of
  // 16, the subtraction would wrap round to a huge position and compare would throw
  // std::out_of_range.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Draws something recognisable: blue screen, a line of text, a thin cursor.
// The terminal as a user sees it after everything the console wrote.
std::string ShownRow(const FakeTerminalDevice& device, int row) {
  return test_support::ShownRow(device.written, row);
}

TEST(TerminalConsoleTest, UnsuitableTerminalIsRefusedUntouched) {
  struct Case {
    const char* name;
    // Takes both objects, since the first two causes lie in the device and the others in the
    // profile.
    std::function<void(FakeTerminalDevice&, TerminalProfile&)> setUp;
    const char* messagePart;
  };
  const Case cases[] = {
      {"input", [](FakeTerminalDevice& d, TerminalProfile&) { d.inputIsTerminal = false; },
       "standard input is not a terminal"},
      {"output", [](FakeTerminalDevice& d, TerminalProfile&) { d.outputIsTerminal = false; },
       "standard output is not a terminal"},
      {"no TERM", [](FakeTerminalDevice&, TerminalProfile& p) { p.termName.reset(); },
       "TERM is not set"},
      {"empty TERM", [](FakeTerminalDevice&, TerminalProfile& p) { p.termName = ""; },
       "TERM is not set"},
      {"dumb",
       [](FakeTerminalDevice&, TerminalProfile& p) {
         // The profile is built by hand, so changing the name does not change the capabilities.
         // The missing cursor addressing has to be set along with it.
         p.termName = "dumb";
         p.capabilities.canAddressCursor = false;
       },
       "TERM=dumb"},
  };
  for (const Case& c : cases) {
    FakeTerminalDevice device;
    TerminalProfile profile = XtermProfile();
    c.setUp(device, profile);
    const auto end = EndOf([&] { TerminalConsole console(device, profile); });
    // ASSERT rather than EXPECT, because the checks below dereference end.
    ASSERT_TRUE(end.has_value()) << c.name;
    EXPECT_EQ(end->status, kExitUsage) << c.name;
    EXPECT_NE(end->message.find(c.messagePart), std::string::npos) << c.name << ": " << end->message;
    EXPECT_EQ(end->message.find('\n'), std::string::npos) << c.name;
    // The refusal comes before the device is even opened, so there is nothing to give back.
    EXPECT_TRUE(device.calls.empty()) << c.name;
    EXPECT_EQ(device.written, "") << c.name;
  }
  // Larger than needed is fine.
  FakeTerminalDevice large;
  // Columns come first: 200 wide and 60 high. The empty result of EndOf shows that the console was
  // built and destroyed without ending the program.
  large.size = TerminalSize{200, 60};
  EXPECT_FALSE(EndOf([&] { TerminalConsole console(large, XtermProfile()); }).has_value());
}

TEST(TerminalConsoleTest, KeysInTypingOrderAndTheScreenShownAtTheWait) {
  FakeTerminalDevice device;
  // The first step brings three keys at once: two letters and the whole sequence for Up. They are
  // handed out one per call, and as the sequence is complete, no wait with the escape timeout is
  // needed to tell it from a lone Escape.
  device.Type("ab\x1b[A").Type("c");
  TerminalConsole console(device, XtermProfile());
  DrawSample(console);
  EXPECT_EQ(console.NextKey(), "a");
  // The wait showed the screen before the first key was taken.
  EXPECT_EQ(ShownRow(device, 3).substr(9, 20), "Enter your selection");
  EXPECT_EQ(console.NextKey(), "b");
  EXPECT_EQ(console.NextKey(), keys::Extended(keys::kScanUp));
  EXPECT_EQ(console.NextKey(), "c");
  // The script is used up, and ReadKey answers with an empty string instead of waiting for a key
  // as NextKey does.
  EXPECT_EQ(console.ReadKey(), "");
  // Every wait slept without a timeout: no CPU while nobody types.
  for (int timeout : device.waitTimeouts) EXPECT_EQ(timeout, -1);
}

// A flood of keys is read only as fast as the program takes keys: after the
// first key the terminal still holds nearly all of it. While the program is
// busy (a printer that takes no more), a Break behind a full queue still
// ends it.
TEST(TerminalConsoleTest, AFloodOfKeysWaitsInTheTerminalAndABreakStillGetsThrough) {
  FakeTerminalDevice device;
  const std::string flood(1 << 20, 'x');
  device.Type(flood + "\x03");
  TerminalConsole console(device, XtermProfile());
  for (int key = 0; key < 300; ++key) ASSERT_EQ(console.NextKey(), "x");
  // The script is one byte longer than flood, because of the Ctrl+C. Having read exactly 2 *
  // kReadChunk bytes would leave flood.size() + 1 - 2 * kReadChunk, just above this limit, so the
  // console may have read two chunks at most.
  EXPECT_GT(device.UnreadInput(), flood.size() - 2 * kReadChunk);
  const std::optional<ProgramExit> end = EndOf([&] {
    // No key is taken in this loop, so the queue fills up and stays full. The loop has no exit of
    // its own; it is left when the Ctrl+C behind the flood ends the program.
    for (;;) console.TakeInputWhileBusy();
  });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->status, kExitBreak);
}

TEST(TerminalConsoleTest, LoneEscapeAfterTheEscapeTimeoutOfTheSettings) {
  for (const int timeout : {kLocalEscapeTimeoutMilliseconds, kRemoteEscapeTimeoutMilliseconds, 0}) {
    SCOPED_TRACE(timeout);
    FakeTerminalDevice device;
    device.Type("\x1b").NothingFor(timeout).Type("\x1b").Type("[B");
    TerminalProfile profile = XtermProfile();
    profile.keyboard.escapeTimeoutMilliseconds = timeout;
    TerminalConsole console(device, profile);
    EXPECT_EQ(console.NextKey(), std::string(1, keys::kEscape));
    // The rest of a sequence within the timeout completes it.
    EXPECT_EQ(console.NextKey(), keys::Extended(keys::kScanDown));
    // Two pairs of waits. The first ESC arrives in an unlimited wait, and silence for the timeout
    // makes it the Escape key. The second ESC arrives in an unlimited wait, and "[B" within the
    // timeout makes it Down. With a timeout of 0 the second wait of a pair still takes place, as a
    // mere poll.
    EXPECT_EQ(device.waitTimeouts, (std::vector<int>{-1, timeout, -1, timeout}));
  }
}

TEST(TerminalConsoleTest, ByteDelFollowsTheKeyboardSettings) {
  FakeTerminalDevice device;
  device.Type("\x08\x7f");
  TerminalConsole console(device, XtermProfile());
  EXPECT_EQ(console.NextKey(), std::string(1, keys::kBackspace));
  EXPECT_EQ(console.NextKey(), std::string(1, keys::kBackspace));

  FakeTerminalDevice bbs;
  bbs.Type("\x08\x7f");
  TerminalProfile bbsProfile = XtermProfile();
  // The setting changes the meaning of byte 0x7f alone, which becomes the extended Delete key.
  // Byte 0x08 stays Backspace under both settings.
  bbsProfile.keyboard.deleteByte = KeyDecoder::DeleteByte::kDelete;
  TerminalConsole bbsConsole(bbs, bbsProfile);
  EXPECT_EQ(bbsConsole.NextKey(), std::string(1, keys::kBackspace));
  EXPECT_EQ(bbsConsole.NextKey(), keys::Extended(keys::kScanDelete));
}

TEST(TerminalConsoleTest, EndsOfTheProgramFromTheTerminal) {
  struct Case {
    const char* name;
    std::function<void(FakeTerminalDevice&)> script;
    int status;
  };
  const Case cases[] = {
      {"Ctrl+C", [](FakeTerminalDevice& d) { d.Type("x\x03y"); }, kExitBreak},
      {"SIGINT", [](FakeTerminalDevice& d) { d.Type("x").Raise({.interrupt = true}); }, kExitBreak},
      {"SIGTERM", [](FakeTerminalDevice& d) { d.Type("x").Raise({.terminate = true}); },
       kExitTerminated},
      {"SIGHUP", [](FakeTerminalDevice& d) { d.Type("x").Raise({.hangUp = true}); }, kExitHangUp},
      {"end of input", [](FakeTerminalDevice& d) { d.Type("x").EndInput(); }, kExitHangUp},
      {"SIGHUP and SIGINT",
       [](FakeTerminalDevice& d) { d.Type("x").Raise({.interrupt = true, .hangUp = true}); },
       kExitHangUp},
      {"SIGTERM and SIGINT",
       [](FakeTerminalDevice& d) { d.Type("x").Raise({.interrupt = true, .terminate = true}); },
       kExitTerminated},
  };
  for (const Case& c : cases) {
    FakeTerminalDevice device;
    c.script(device);
    std::optional<ProgramExit> end;
    {
      TerminalConsole console(device, XtermProfile());
      DrawSample(console);
      EXPECT_EQ(console.NextKey(), "x") << c.name;
      end = EndOf([&] {
        for (;;) console.NextKey();
      });
      ASSERT_TRUE(end.has_value()) << c.name;
      if (c.status == kExitBreak) {
        EXPECT_EQ(console.Screen().RowText(13).substr(47, 7), "*Break*") << c.name;
      }
    }
    EXPECT_EQ(end->status, c.status) << c.name;
    EXPECT_EQ(end->reason, SignalExitReason(c.status)) << c.name;
    EXPECT_EQ(device.StepsLeft(), 0u) << c.name;
    // The destructor gave the terminal back, the last screen drawn first.
    EXPECT_EQ(device.calls.back(), "close") << c.name;
    EXPECT_TRUE(EndsWith(device.written, kRestoreTail)) << c.name;
    if (c.status == kExitBreak) {
      EXPECT_EQ(ShownRow(device, 13).substr(47, 7), "*Break*") << c.name;
    }
  }
}

TEST(TerminalConsoleTest, FinishBelowTheScreenForAMessage) {
  FakeTerminalDevice device;
  {
    TerminalConsole console(device, XtermProfile());
    DrawSample(console);
    // Finish gives the terminal back at once, while the console object still exists, so the checks
    // inside the block already see "close".
    console.Finish(TerminalConsole::CursorAtEnd::kBelowTheScreen);
    EXPECT_EQ(device.calls.back(), "close");
    const std::string after = device.TakeWritten();
    // The cursor goes to the start of row 25 first. On a terminal of 25 rows the line feed there
    // scrolls the picture up by one, and a message printed next starts on the line below it.
    EXPECT_NE(after.find("\x1b[25;1H\r\n"), std::string::npos);
    EXPECT_TRUE(EndsWith(after, kRestoreTail));
  }
  // The destructor does not restore a second time.
  EXPECT_EQ(device.TakeWritten(), "");
  EXPECT_EQ(std::count(device.calls.begin(), device.calls.end(), "close"), 1);
}

TEST(TerminalConsoleTest, OrdinaryEndLeavesTheCursorWhereTheScreenHasIt) {
  FakeTerminalDevice device;
  {
    TerminalConsole console(device, XtermProfile());
    DrawSample(console);
    // No Present follows, so the destructor has to draw the waiting text and cursor position
    // before it restores the terminal.
    console.Locate(20, 1);
  }
  VtScreen terminal;
  terminal.Feed(device.written);
  EXPECT_EQ(terminal.Row(), 20);
  EXPECT_EQ(terminal.Column(), 1);
  // The console turns auto-wrap off while it holds the terminal, so finding it on here shows that
  // it was restored.
  EXPECT_TRUE(terminal.AutoWrap());
  EXPECT_TRUE(terminal.Errors().empty());
  EXPECT_EQ(ShownRow(device, 3).substr(9, 20), "Enter your selection");
}

TEST(TerminalConsoleTest, PresentSendsOnlyWhatChanged) {
  FakeTerminalDevice device;
  TerminalConsole console(device, XtermProfile());
  DrawSample(console);
  console.Present();
  // The first frame clears the terminal and draws what differs from blank.
  const std::string first = device.TakeWritten();
  EXPECT_NE(first.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(first.find("Enter your selection"), std::string::npos);
  console.Present();
  // The model has not changed since the last frame, so not a single byte goes out, not even a
  // cursor move.
  EXPECT_EQ(device.TakeWritten(), "");
  console.PrintText("7");
  EXPECT_LE(device.TakeWritten().size(), 16u);
}

TEST(TerminalConsoleTest, TooSmallShowsANoticeDropsKeysAndRedrawsWhenLargeAgain) {
  FakeTerminalDevice device;
  device.Type("a").Resize(78, 22).Type("k\r").Resize(80, 25).Type("m");
  TerminalConsole console(device, XtermProfile());
  DrawSample(console);
  console.Present();
  device.TakeWritten();

  // A key typed ahead before the terminal shrank is kept; those typed while
  // the notice was up act on nothing: the next key is the one after.
  EXPECT_EQ(console.NextKey(), "a");
  EXPECT_EQ(console.NextKey(), "m");
  EXPECT_EQ(device.StepsLeft(), 0u);
  const std::string written = device.TakeWritten();
  const std::size_t notice =
      written.find("Netmeridian needs an 80x24 terminal; this one is 78x22. Please enlarge it.");
  // The rest of the notice on its second line.
  EXPECT_NE(written.find("Keys typed now are ignored.", notice), std::string::npos);
  ASSERT_NE(notice, std::string::npos);
  // Afterwards the whole screen again, exactly as the model has it.
  EXPECT_NE(written.find("\x1b[2J", notice), std::string::npos);
  EXPECT_EQ(ShownRow(device, 3).substr(9, 20), "Enter your selection");
  VtScreen terminal;
  terminal.Feed(device.written);
  EXPECT_EQ(terminal.Row(), 13);
  EXPECT_EQ(terminal.Column(), 48);
}

TEST(TerminalConsoleTest, TooSmallAtStartWaitsWithANoticeAndStartsWhenEnlarged) {
  for (const TerminalSize small : {TerminalSize{80, 23}, TerminalSize{79, 25}}) {
    const std::string found = std::to_string(small.columns) + "x" + std::to_string(small.rows);
    SCOPED_TRACE(found);
    FakeTerminalDevice device;
    device.size = small;
    device.Type("k").Resize(80, 25).Type("m");
    TerminalConsole console(device, XtermProfile());
    const std::string atStart = device.TakeWritten();
    EXPECT_NE(atStart.find("Netmeridian needs an 80x24 terminal; this one is " + found),
              std::string::npos)
        << atStart;
    DrawSample(console);
    // "k" came while the notice was up: dropped.
    EXPECT_EQ(console.NextKey(), "m");
    EXPECT_EQ(ShownRow(device, 3).substr(9, 20), "Enter your selection");
  }
}

TEST(TerminalConsoleTest, BreakStillWorksWhileTooSmall) {
  FakeTerminalDevice device;
  // If the "a" counted as a key, NextKey would return it and there would be no end to find. It is
  // dropped, and the Ctrl+C behind it is still acted on.
  device.Resize(60, 20).Type("a\x03");
  TerminalConsole console(device, XtermProfile());
  const auto end = EndOf([&] { console.NextKey(); });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->status, kExitBreak);
}

TEST(TerminalConsoleTest, GrowingRedrawsEverything) {
  FakeTerminalDevice device;
  device.Resize(120, 40).Type("z");
  TerminalConsole console(device, XtermProfile());
  DrawSample(console);
  console.Present();
  // Takes away the first frame with its clear, so the clear found below comes from the resize. The
  // terminal was large enough before it too, so a change of size is reason enough for a full
  // redraw.
  device.TakeWritten();
  EXPECT_EQ(console.NextKey(), "z");
  EXPECT_NE(device.TakeWritten().find("\x1b[2J"), std::string::npos);
}

TEST(TerminalConsoleTest, CtrlZSuspendsAndResumesWithAFullRedraw) {
  FakeTerminalDevice device;
  device.Type("\x1a").Type("q");
  TerminalConsole console(device, XtermProfile());
  DrawSample(console);
  console.Present();
  // Forgets the "open" of the start, so that the list checked below holds only the calls made for
  // the suspension.
  device.calls.clear();
  device.TakeWritten();

  EXPECT_EQ(console.NextKey(), "q");  // Ctrl+Z itself is no key
  // The order matters: cooked mode comes before the stop, so that the shell finds a usable
  // terminal, and raw mode comes back only once the program runs again.
  EXPECT_EQ(device.calls, (std::vector<std::string>{"cooked", "stop", "raw"}));
  const std::string written = device.TakeWritten();
  // Auto-wrap on marks the restore before the stop. Searching onwards from there shows that
  // auto-wrap off and the clear were sent on resuming.
  const std::size_t restored = written.find("\x1b[?7h");
  ASSERT_NE(restored, std::string::npos);
  EXPECT_NE(written.find("\x1b[?7l", restored), std::string::npos);
  EXPECT_NE(written.find("\x1b[2J", restored), std::string::npos);
  EXPECT_EQ(ShownRow(device, 3).substr(9, 20), "Enter your selection");
}

TEST(TerminalConsoleTest, StopAndContinueFromOutside) {
  struct Case {
    const char* name;
    PendingSignals signal;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      // kill -TSTP: stopped like Ctrl+Z, the terminal given back first.
      {"SIGTSTP", {.suspend = true}, {"cooked", "stop", "raw"}},
      // kill -STOP, then kill -CONT: raw mode again, the settings may have
      // been changed meanwhile.
      {"SIGCONT", {.resumed = true}, {"raw"}},
  };
  for (const Case& c : cases) {
    FakeTerminalDevice device;
    device.Raise(c.signal).Type("q");
    TerminalConsole console(device, XtermProfile());
    DrawSample(console);
    console.Present();
    device.calls.clear();
    device.TakeWritten();
    // The signal itself gives no key: NextKey deals with it, goes on waiting and returns the "q"
    // typed afterwards.
    EXPECT_EQ(console.NextKey(), "q") << c.name;
    EXPECT_EQ(device.calls, c.calls) << c.name;
    EXPECT_NE(device.TakeWritten().find("\x1b[2J"), std::string::npos) << c.name;
    EXPECT_EQ(ShownRow(device, 3).substr(9, 20), "Enter your selection") << c.name;
  }
}

TEST(TerminalConsoleTest, TerminateWhileStoppedEndsOnResume) {
  FakeTerminalDevice device;
  // Runs in the middle of the fake stop. The script has no step after Ctrl+Z, so the end has to
  // come from this flag, which the console finds once it runs again.
  device.whileStopped = [](FakeTerminalDevice& d) { d.pendingSignals.terminate = true; };
  device.Type("\x1a");
  TerminalConsole console(device, XtermProfile());
  const auto end = EndOf([&] { console.NextKey(); });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->status, kExitTerminated);
}

TEST(TerminalConsoleTest, TerminalGoneWhileDrawingEndsTheProgram) {
  FakeTerminalDevice device;
  TerminalConsole console(device, XtermProfile());
  DrawSample(console);
  // Set only now, so that the constructor's writes succeed. It stays on to the end of the test, so
  // the destructor also runs with failing writes and must not let an exception out.
  device.writesFail = true;
  const auto end = EndOf([&] { console.Present(); });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->status, kExitHangUp);
}

TEST(TerminalConsoleTest, TakesTheTerminalWithAutoWrapOffAndACrashRestore) {
  FakeTerminalDevice device;
  TerminalConsole console(device, XtermProfile());
  EXPECT_EQ(device.calls, (std::vector<std::string>{"open"}));
  EXPECT_EQ(device.written, "\x1b[?7l");
  EXPECT_NE(device.crashRestore.find("\x1b[25;1H\r\n"), std::string::npos);
  EXPECT_TRUE(EndsWith(device.crashRestore, kRestoreTail));
  console.Beep();
  console.Present();
  EXPECT_EQ(device.TakeWritten().substr(0, 6), "\x1b[?7l\a");
}

// A pty without a size (telnet without window-size negotiation): the
// terminal behind it is asked before the first screen.
TEST(TerminalConsoleTest, PtyWithoutSizeAsksTheTerminal) {
  FakeTerminalDevice device;
  device.size.reset();
  // A moment for a late window size, then the answer in two reads, with
  // keys typed around it.
  device.NothingFor(kPtySizeGraceMilliseconds)
      .Type("a\x1b[25;")
      .Type("80Rb")
      .Raise({.resize = true})
      .Type("c");
  TerminalConsole console(device, XtermProfile());
  EXPECT_EQ(device.calls, (std::vector<std::string>{"open"}));
  ASSERT_GE(device.waitTimeouts.size(), 2u);
  EXPECT_EQ(device.waitTimeouts[1], kSizeAnswerTimeoutMilliseconds);
  const std::string written = device.TakeWritten();
  // The question comes first, before anything else is written.
  EXPECT_EQ(written.rfind(kSizeQuestion, 0), 0u) << ::testing::PrintToString(written);
  DrawSample(console);
  EXPECT_EQ(console.NextKey(), "a");
  EXPECT_EQ(console.NextKey(), "b");
  // A resize signal while the pty still has no size keeps the answer: no
  // size notice. The screen went out before that wait, the first with no
  // key typed ahead.
  EXPECT_EQ(console.NextKey(), "c");
  EXPECT_EQ(ShownRow(device, 3).substr(9, 20), "Enter your selection");
  EXPECT_EQ(device.TakeWritten().find("Netmeridian needs"), std::string::npos);
}

TEST(TerminalConsoleTest, ASizeThePtyGetsWhileAskingWinsOverTheAnswer) {
  // Window-size negotiation that comes late: the pty's size, which later
  // resizes follow, is the one shown, here too small for the screen.
  FakeTerminalDevice device;
  device.size.reset();
  // The answer, 80x25, would fit, so a notice can only come from the pty's own 70x20.
  device.NothingFor(kPtySizeGraceMilliseconds).Resize(70, 20).Type("\x1b[25;80R");
  TerminalConsole console(device, XtermProfile());
  EXPECT_NE(device.TakeWritten().find("this one is 70x20"), std::string::npos);
}

TEST(TerminalConsoleTest, ASizeThePtyGetsSoonAfterTheStartIsNotAskedFor) {
  // telnetd may start the program a moment before the client's window size
  // reaches the pty: the program waits for it, keeping what is typed, and
  // asks nothing.
  struct Case {
    const char* name;
    std::function<void(FakeTerminalDevice&)> script;
  };
  const Case cases[] = {
      {"at once", [](FakeTerminalDevice& d) { d.Resize(100, 30).Type("x"); }},
      {"after a key and a stray signal",
       [](FakeTerminalDevice& d) { d.Type("x").Raise({.resumed = true}).Resize(100, 30); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTerminalDevice device;
    device.size.reset();
    c.script(device);
    TerminalConsole console(device, XtermProfile());
    EXPECT_EQ(device.waitTimeouts.front(), kPtySizeGraceMilliseconds);
    DrawSample(console);
    EXPECT_EQ(console.NextKey(), "x");
    EXPECT_EQ(device.StepsLeft(), 0u);
    console.Present();  // the key was typed ahead: no frame went out for it
    const std::string written = device.TakeWritten();
    EXPECT_EQ(written.find("\x1b[6n"), std::string::npos) << ::testing::PrintToString(written);
    EXPECT_EQ(written.find("Netmeridian needs"), std::string::npos);
    EXPECT_EQ(ShownRow(device, 3).substr(9, 20), "Enter your selection");
  }
}

TEST(TerminalConsoleTest, AnEndBeforeTheSizeComesAsksNothing) {
  const std::function<void(FakeTerminalDevice&)> scripts[] = {
      [](FakeTerminalDevice& d) { d.Raise({.hangUp = true}); },
      [](FakeTerminalDevice& d) { d.EndInput(); },
  };
  for (const auto& script : scripts) {
    FakeTerminalDevice device;
    device.size.reset();
    script(device);
    // The end comes out of the constructor, so the console's destructor does not run. The "close"
    // expected below has to happen on the constructor's own way out.
    const auto end = EndOf([&] { TerminalConsole console(device, XtermProfile()); });
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, kExitHangUp);
    EXPECT_EQ(device.calls, (std::vector<std::string>{"open", "close"}));
    // Even auto-wrap off is missing, as it is not written before the size is settled.
    EXPECT_EQ(device.written, "");
  }
}

TEST(TerminalConsoleTest, PtyWithoutSizeIsRefusedWithoutAFittingAnswer) {
  struct Case {
    const char* name;
    std::function<void(FakeTerminalDevice&)> script;
    int status;
    const char* messagePart;
    const char* shownAfterTheQuestion = "";
  };
  const Case cases[] = {
      {"no answer", [](FakeTerminalDevice& d) { d.NothingFor(kSizeAnswerTimeoutMilliseconds); },
       kExitUsage, "the size of this terminal cannot be read"},
      {"keys but no answer",
       [](FakeTerminalDevice& d) { d.Type("x\x1b[1;5R").NothingInTime(); },
       kExitUsage, "the size of this terminal cannot be read"},
      {"a status line takes a row of 80x24", [](FakeTerminalDevice& d) { d.Type("\x1b[23;80R"); },
       kExitUsage, "the terminal answered that it is 80x23"},
      {"SIGTERM meanwhile", [](FakeTerminalDevice& d) { d.Raise({.terminate = true}); },
       kExitTerminated, ""},
      {"end of input", [](FakeTerminalDevice& d) { d.EndInput(); }, kExitHangUp, ""},
      // Ctrl+C ends with a Break's status, not as an unsuitable terminal.
      {"Ctrl+C and no answer", [](FakeTerminalDevice& d) { d.Type("x\x03").NothingInTime(); },
       kExitBreak, "", "*Break*\r\n"},
      {"SIGINT and no answer",
       [](FakeTerminalDevice& d) { d.Raise({.interrupt = true}).NothingInTime(); }, kExitBreak,
       "", "*Break*\r\n"},
      {"Ctrl+C and too small an answer", [](FakeTerminalDevice& d) { d.Type("\x03\x1b[23;80R"); },
       kExitBreak, "", "*Break*\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTerminalDevice device;
    device.size.reset();
    device.NothingFor(kPtySizeGraceMilliseconds);
    c.script(device);
    const auto end = EndOf([&] { TerminalConsole console(device, XtermProfile()); });
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, c.status);
    EXPECT_NE(end->message.find(c.messagePart), std::string::npos) << end->message;
    // Given back as found: only the question was written.
    EXPECT_EQ(device.calls, (std::vector<std::string>{"open", "close"}));
    EXPECT_EQ(device.written, std::string(kSizeQuestion) + c.shownAfterTheQuestion);
  }
}

TEST(TerminalConsoleTest, BreakWhileAskingForTheSizeEndsAtTheFirstKeyWait) {
  FakeTerminalDevice device;
  device.size.reset();
  // The answer, 100x30, fits, so the constructor returns normally and keeps the Break for later.
  // It is called outside EndOf, so an end at that point would fail the test. Without a fitting
  // answer the same Break ends the program in the constructor.
  device.NothingFor(kPtySizeGraceMilliseconds).Raise({.interrupt = true}).Type("\x1b[30;100R");
  TerminalConsole console(device, XtermProfile());
  const auto end = EndOf([&] { console.NextKey(); });
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->status, kExitBreak);
}

}  // namespace
}  // namespace netmeridian
