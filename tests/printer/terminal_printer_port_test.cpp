/*
 * Drives the port that prints through the caller's own terminal, against a fake that writes
 * everything into one string. Bytes sent, questions asked and redraws land there in order, so a
 * single comparison checks both what happened and when. The port switches the printer on with the
 * first byte and off again before the screen is drawn or when it closes; it learns of drawing
 * through a hook it places in the shared PrinterTerminal. Refusals come either from the
 * constructor, for a terminal entry that cannot print, or later, from the status the terminal
 * reports.
 */
#include "printer/terminal_printer_port.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/program_exit.h"

namespace netmeridian {
namespace {

TerminalPrinterEntry Entry(std::string term, bool found, std::string on, std::string off,
                           bool xtermLike) {
  return TerminalPrinterEntry{std::move(term), found, std::move(on), std::move(off), xtermLike};
}

// The terminal as the port sees it: what was sent, in order, with the
// printer's status asked as "[status?]", the caller's question as "[Y/N?]"
// and the redraw after a printout as "[redraw]" or "[clear, redraw]".
struct FakeTerminal {
  // The callbacks set in the constructor capture this, so a FakeTerminal must stay where it was
  // built; a copy would still write into the first one's string.
  PrinterTerminal terminal;
  std::string sent;
  std::optional<int> status = 10;  // what the terminal answers: ready
  bool callerSaysYes = false;
  explicit FakeTerminal(TerminalPrinterEntry entry) {
    terminal.entry = entry;
    terminal.sendUnseen = [this](std::string_view bytes) { sent += bytes; };
    // The status is read when the port asks, not when the fake is built, so a test may still
    // change it after construction.
    terminal.askPrinterStatus = [this] {
      sent += "[status?]";
      return status;
    };
    terminal.askCaller = [this](std::string_view question) {
      EXPECT_EQ(question, kPrinterAttachedQuestion);
      sent += "[Y/N?]";
      return callerSaysYes;
    };
    terminal.redrawScreen = [this](bool clearScrollback) {
      sent += clearScrollback ? "[clear, redraw]" : "[redraw]";
    };
  }
  // What the console does before it draws.
  void Draw(std::string_view frame) {
    // The hook is empty before a port opens and after it has gone, and calling an empty
    // std::function throws.
    if (terminal.beforeScreenOutput) terminal.beforeScreenOutput();
    sent += frame;
  }
};

TEST(TerminalPrinterPortTest, PrinterIsOnFromTheFirstByteUntilTheScreenIsDrawnOrThePortCloses) {
  FakeTerminal fake(Entry("vt220", true, "<on>", "<off>", false));
  {
    TerminalPrinterPort port("terminal:", fake.terminal);
    fake.Draw("[screen]");
    // An empty Send must neither ask for the status nor switch the printer on.
    port.Send("");
    EXPECT_EQ(fake.sent, "[screen]") << "no byte printed: the printer stays off";
    // The first real byte brings [status?] and <on>. The escape ends at 12, since the letter l is
    // no hexadecimal digit.
    port.Send("\x12line 1\r\n");
    port.Send("\f\r\n");
    // Even an empty frame runs the hook, which gives <off>[redraw]; the next Draw finds the
    // printer off and adds only its frame.
    fake.Draw("");
    fake.Draw("[frame]");
    // Switches the printer on a second time, without asking for the status again.
    port.Send("sheet\r\n\f\r\n");
    port.Close();
    // The second Close must add nothing; the expected text has one <off>[redraw] for this sheet.
    port.Close();
    fake.Draw("[last frame]");
  }
  EXPECT_EQ(fake.sent,
            "[screen][status?]<on>\x12line 1\r\n\f\r\n<off>[redraw][frame]<on>sheet\r\n\f\r\n<off>"
            "[redraw][last frame]")
      << "the status asked once, the screen drawn anew after each printout";
  EXPECT_FALSE(fake.terminal.beforeScreenOutput) << "the port takes its hook with it";
}

// The entry is judged in the constructor, before a byte goes out. The last row has working printer
// sequences, so only the text after the prefix can be the reason for its refusal.
TEST(TerminalPrinterPortTest, TerminalWithoutAPrinterIsRefusedWhenThePortOpens) {
  const struct {
    const char* destination;
    TerminalPrinterEntry entry;
    const char* message;
  } cases[] = {
      {"terminal:", Entry("linux", true, "", "", false),
       "Device unavailable (printer terminal: (TERM=linux): its terminfo entry names no printer "
       "(mc5, mc4) and it is not xterm-like)"},
      {"terminal:", Entry("nosuch", false, "", "", false),
       "Device unavailable (printer terminal: (TERM=nosuch): terminfo has no entry for this "
       "terminal)"},
      {"terminal:", Entry("", false, "", "", false),
       "Device unavailable (printer terminal:: TERM is not set, so the terminal's printer "
       "cannot be looked up)"},
      {"terminal:lp0", Entry("xterm", true, "\x1b[5i", "\x1b[4i", true),
       "Device unavailable (printer terminal:lp0: nothing may follow \"terminal:\"; a file of "
       "this name is ./terminal:lp0)"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.message);
    FakeTerminal fake(test.entry);
    try {
      TerminalPrinterPort port(test.destination, fake.terminal);
      ADD_FAILURE() << "opened";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.status, kExitFailure);
      EXPECT_EQ(exit.message, test.message);
    }
    EXPECT_EQ(fake.sent, "");
    // A constructor that throws gets no destructor call, so a hook placed before the refusal would
    // be left behind, pointing at a port that does not exist.
    EXPECT_FALSE(fake.terminal.beforeScreenOutput);
  }
}

// At the check, or before the first byte at the latest, the terminal says
// what its printer can do; where it says nothing, or that it has none, the
// caller is asked. Nothing printed ends the program with status 1; a
// printout the terminal did not confirm is cleared away, with the
// scrollback, before the screen is drawn again.
TEST(TerminalPrinterPortTest, PrinterStatusDecidesWhetherAnythingIsPrinted) {
  // The rows for codes 11 and 18 have a caller who would say yes, yet no [Y/N?] is expected: a
  // printer that reports itself not ready is final. Only code 13 and silence lead to the question.
  const struct {
    const char* name;
    std::optional<int> status;
    bool callerSaysYes;
    const char* sent;
    const char* message;  // empty: printed
  } cases[] = {
      {"ready", 10, false, "[status?]<on>page<off>[redraw]", ""},
      {"no printer, caller has one", 13, true, "[status?][Y/N?]<on>page<off>[clear, redraw]", ""},
      {"no printer, caller has none", 13, false, "[status?][Y/N?]",
       "Device unavailable (printer terminal:: the terminal answers that it has no printer, and "
       "the caller says none is attached)"},
      {"not ready", 11, true, "[status?]",
       "Device unavailable (printer terminal:: the terminal answers that its printer is not "
       "ready (code 11))"},
      {"busy", 18, true, "[status?]",
       "Device unavailable (printer terminal:: the terminal answers that its printer is not "
       "ready (code 18))"},
      {"no answer, caller has a printer", std::nullopt, true,
       "[status?][Y/N?]<on>page<off>[clear, redraw]", ""},
      {"no answer, caller has none", std::nullopt, false, "[status?][Y/N?]",
       "Device unavailable (printer terminal:: no printer is attached to the caller's terminal)"},
  };
  for (const auto& test : cases) {
    // Both rounds expect the same text: an early Check moves the questions forward, and Send must
    // then not repeat them.
    for (const bool checkedFirst : {false, true}) {
      SCOPED_TRACE(std::string(test.name) + (checkedFirst ? ", checked first" : ""));
      FakeTerminal fake(Entry("vt220", true, "<on>", "<off>", false));
      fake.status = test.status;
      fake.callerSaysYes = test.callerSaysYes;
      // Stays empty when nothing is thrown, which matches the empty message of the rows that
      // print.
      std::string message;
      try {
        // The port lives inside the try block, so its destructor has run before sent is compared;
        // after a refusal it must not add an <off> or a redraw.
        TerminalPrinterPort port("terminal:", fake.terminal);
        if (checkedFirst) {
          port.Check();
          // A second Check must rely on the first answer, as each row expects [status?] just once.
          port.Check();
        }
        port.Send("page");
        // An empty Send in the middle of a printout leaves the printer on and adds nothing between
        // page and <off>.
        port.Send("");
        port.Close();
      } catch (const ProgramExit& exit) {
        EXPECT_EQ(exit.status, kExitFailure);
        message = exit.message;
      }
      EXPECT_EQ(message, test.message);
      EXPECT_EQ(fake.sent, test.sent);
    }
  }
}

}  // namespace
}  // namespace netmeridian
