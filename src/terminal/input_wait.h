#pragma once

#include <cstddef>
#include <string>

#include "terminal/terminal_device.h"

namespace netmeridian {

// Sleeps until `input` has bytes (or has ended), the signal self-pipe
// `wake` (-1: none) is woken, or `timeoutMilliseconds` pass (-1: no limit).
// An interrupted poll counts as a signal.
WaitResult WaitForInputOrSignal(int input, int wake, int timeoutMilliseconds);

// The most bytes one read takes from the caller. What the console has not
// taken yet stays in the kernel and on the caller's side, so a flood of
// keys costs the program no more than this much at a time.
inline constexpr std::size_t kReadChunk = 4096;

// Reads whatever `input` has waiting, at most kReadChunk bytes, without
// blocking. `hangUpFirst`: a hang-up (POLLHUP) ends the input at once,
// even with bytes still unread, as a terminal that has gone does; without
// it, what a pipe or a connection still holds is read before its end.
ReadStatus ReadAvailable(int input, std::string& bytes, bool hangUpFirst);

}  // namespace netmeridian
