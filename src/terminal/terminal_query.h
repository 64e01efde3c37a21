#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "terminal/terminal_device.h"

namespace netmeridian {

// Where a terminal's answer lies in the bytes read so far: its start and
// length; empty while it is not complete.
struct AnswerPlace {
  std::size_t start = 0;
  std::size_t length = 0;
};
using AnswerFinder = std::function<std::optional<AnswerPlace>(std::string_view input)>;

struct TerminalAnswer {
  // The answer's bytes; empty when none came in time.
  std::optional<std::string> answer;
  // What was typed meanwhile, in order, without the answer.
  std::string otherInput;
  // The signals that arrived meanwhile.
  PendingSignals signals;
  // The input ended (hang-up): no answer can come any more.
  bool inputEnded = false;
};

// Reads the terminal's input into `heard` (the bytes in `otherInput`, the
// signals, the input's end) until `done` holds, asked after every wake-up;
// also ends at the timeout, at the end of input, and on a signal that ends
// the program (hang-up, SIGTERM).
void ListenToTerminal(TerminalDevice& device, TerminalAnswer& heard, int timeoutMilliseconds,
                      const std::function<bool()>& done);

// Sends `question` and reads the terminal's input until `find` sees the
// answer in it. The device must be in raw mode. Gives up at the timeout, at
// the end of input, and on a signal that ends the program (hang-up,
// SIGTERM); keys typed meanwhile are kept for the caller.
TerminalAnswer AskTerminal(TerminalDevice& device, std::string_view question,
                           const AnswerFinder& find, int timeoutMilliseconds);

}  // namespace netmeridian
