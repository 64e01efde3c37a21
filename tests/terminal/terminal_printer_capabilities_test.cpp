#include "terminal/terminal_printer_capabilities.h"

#include <gtest/gtest.h>

#include <string>

namespace netmeridian {
namespace {

// The entries of Debian's ncurses-base, which every system has.
TEST(TerminalPrinterCapabilitiesTest, PrinterAndXtermLikenessComeFromTheEntry) {
  const struct {
    const char* term;
    bool found;
    const char* printerOn;
    const char* printerOff;
    bool xtermLike;
  } cases[] = {
      {"xterm-256color", true, "\x1b[5i", "\x1b[4i", true},
      {"vt100", true, "\x1b[5i", "\x1b[4i", false},
      // The Linux console has no printer; its kmous is the X10 mouse
      // report, which is not what makes a terminal xterm-like.
      {"linux", true, "", "", false},
      {"screen", true, "", "", false},
      {"no-such-terminal", false, "", "", false},
      {"", false, "", "", false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.term);
    const TerminalPrinterCapabilities capabilities = ReadTerminalPrinterCapabilities(test.term);
    EXPECT_EQ(capabilities.entryFound, test.found);
    EXPECT_EQ(capabilities.printerOn, test.printerOn);
    EXPECT_EQ(capabilities.printerOff, test.printerOff);
    EXPECT_EQ(capabilities.xtermLike, test.xtermLike);
  }
  // Looked up one after another, each entry is its own.
  EXPECT_EQ(ReadTerminalPrinterCapabilities("xterm-256color").printerOn, "\x1b[5i");
}

}  // namespace
}  // namespace netmeridian
