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

// The terminal as the port sees it: what was sent, in order.
struct FakeTerminal {
  PrinterTerminal terminal;
  std::string sent;
  explicit FakeTerminal(TerminalPrinterEntry entry) {
    terminal.entry = entry;
    terminal.sendUnseen = [this](std::string_view bytes) { sent += bytes; };
  }
  // What the console does before it draws.
  void Draw(std::string_view frame) {
    if (terminal.beforeScreenOutput) terminal.beforeScreenOutput();
    sent += frame;
  }
};

TEST(TerminalPrinterPortTest, PrinterIsOnFromTheFirstByteUntilTheScreenIsDrawnOrThePortCloses) {
  FakeTerminal fake(Entry("vt220", true, "<on>", "<off>", false));
  {
    TerminalPrinterPort port("terminal:", fake.terminal);
    fake.Draw("[screen]");
    port.Send("");
    EXPECT_EQ(fake.sent, "[screen]") << "no byte printed: the printer stays off";
    port.Send("\x12line 1\r\n");
    port.Send("\f\r\n");
    fake.Draw("");
    fake.Draw("[frame]");
    port.Send("sheet\r\n\f\r\n");
    port.Close();
    port.Close();
    fake.Draw("[last frame]");
  }
  EXPECT_EQ(fake.sent,
            "[screen]<on>\x12line 1\r\n\f\r\n<off>[frame]<on>sheet\r\n\f\r\n<off>[last frame]");
  EXPECT_FALSE(fake.terminal.beforeScreenOutput) << "the port takes its hook with it";
}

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
    EXPECT_FALSE(fake.terminal.beforeScreenOutput);
  }
}

}  // namespace
}  // namespace netmeridian
