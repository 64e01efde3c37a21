#pragma once

#include <chrono>

#include "terminal/terminal_device.h"

namespace netmeridian {

// How long a door keeps its last line in view: a BBS clears the caller's
// screen the moment the door ends, which would take "Your time is up." or
// the thank-you line away before anyone could read it.
inline constexpr std::chrono::milliseconds kDoorLastLineHold{2000};

// Waits on the open `device`, after the last line has been written, until
// `hold` has passed, a key comes (or the input ends), or an ending signal
// (SIGINT, SIGTERM, SIGHUP) arrives. Nothing is read: a key pressed here
// ends the wait and is left to whatever reads the line next. Other signals
// (a resize) are taken and the wait goes on.
void HoldLastLine(TerminalDevice& device, std::chrono::milliseconds hold);

}  // namespace netmeridian
