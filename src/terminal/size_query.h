#pragma once

#include <optional>
#include <string>

#include "terminal/terminal_device.h"

namespace netmeridian {

// How long the terminal has to answer.
inline constexpr int kSizeAnswerTimeoutMilliseconds = 1500;

// How long a pty without a size is given to get one before its terminal is
// asked: telnetd may start the program a moment before the client's window
// size (NAWS) reaches it. A caller whose client tells none waits this long.
inline constexpr int kPtySizeGraceMilliseconds = 500;

// The bytes that ask: the cursor saved, sent as far down and right as it
// goes, its position reported, and put back.
inline constexpr char kSizeQuestion[] = "\x1b" "7" "\x1b[999;999H" "\x1b[6n" "\x1b" "8";

struct SizeAnswer {
  // The terminal's size as its answer gives it; empty when none came.
  std::optional<TerminalSize> size;
  // What was typed meanwhile, in order, without the answer.
  std::string otherInput;
  // The signals that arrived meanwhile.
  PendingSignals signals;
  // The input ended (hang-up): no answer can come any more.
  bool inputEnded = false;
};

// Asks the terminal behind a pty that reports no size (telnet without
// window-size negotiation) how large it is, unless the pty gets a size
// within `ptyGraceMilliseconds`: then nothing is asked, `size` stays empty
// and the device's Size() tells it. The device must be in raw mode. Gives
// up at the timeout, at the end of input, and on a signal that ends the
// program (hang-up, SIGTERM).
SizeAnswer AskTerminalSize(TerminalDevice& device,
                           int timeoutMilliseconds = kSizeAnswerTimeoutMilliseconds,
                           int ptyGraceMilliseconds = kPtySizeGraceMilliseconds);

}  // namespace netmeridian
