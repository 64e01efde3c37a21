/*
 * Checks which control strings switch a terminal's printer on and off, given what its terminfo
 * entry holds, and when there are none to use.
 */
#include "printer/printer_terminal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace netmeridian {
namespace {

// An empty on or off stands for a control the entry does not have.
TerminalPrinterEntry Entry(std::string term, bool found, std::string on, std::string off,
                           bool xtermLike) {
  return TerminalPrinterEntry{std::move(term), found, std::move(on), std::move(off), xtermLike};
}

TEST(TransparentPrintControlsTest, TheEntrysControlsOrTheAnsiOnesForAnXtermLikeTerminal) {
  // An entry with only the "on" control gets the ANSI "off" even when it is not xterm-like; with
  // neither, only an xterm-like terminal gets the ANSI pair. The literal "\x1b" "d#" is split
  // because d is a hex digit and would otherwise become part of the escape.
  const struct {
    const char* name;
    TerminalPrinterEntry entry;
    std::optional<TransparentPrintControls> controls;
  } cases[] = {
      {"both in the entry", Entry("vt100", true, "\x1b[5i", "\x1b[4i", false),
       TransparentPrintControls{"\x1b[5i", "\x1b[4i"}},
      {"the entry's own", Entry("wy", true, "\x1b" "d#", "\x14", false),
       TransparentPrintControls{"\x1b" "d#", "\x14"}},
      {"only mc5", Entry("odd", true, "\x1b[5i", "", false),
       TransparentPrintControls{"\x1b[5i", "\x1b[4i"}},
      {"none, xterm-like", Entry("kitty", true, "", "", true),
       TransparentPrintControls{"\x1b[5i", "\x1b[4i"}},
      {"none, not xterm-like", Entry("linux", true, "", "", false), std::nullopt},
      {"no entry", Entry("nosuch", false, "", "", false), std::nullopt},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(TransparentPrintControlsFor(test.entry), test.controls) << test.name;
  }
}

}  // namespace
}  // namespace netmeridian
