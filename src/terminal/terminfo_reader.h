#pragma once

#include <optional>
#include <string>

#include "vt/terminal_capabilities.h"

namespace netmeridian {

// The capabilities of `termName` from the terminfo database, read through
// ncurses' low-level terminfo interface (no curses screen); empty when the
// database has no such entry. The renderer speaks ANSI: an entry counts as
// having a capability only where its string is the ANSI sequence the
// renderer sends (colours as SGR, the erases and moves as CSI), so that no
// byte goes out that the entry does not offer.
std::optional<TerminalCapabilities> ReadTerminfo(const std::string& termName);

// A terminfo string as it goes to the terminal: its padding ("$<5>") left
// out, which no terminal of today needs.
std::string WithoutPadding(const std::string& text);

}  // namespace netmeridian
