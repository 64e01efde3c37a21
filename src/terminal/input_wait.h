#pragma once

#include "terminal/terminal_device.h"

namespace netmeridian {

// Sleeps until `input` has bytes (or has ended), the signal self-pipe
// `wake` (-1: none) is woken, or `timeoutMilliseconds` pass (-1: no limit).
// An interrupted poll counts as a signal.
WaitResult WaitForInputOrSignal(int input, int wake, int timeoutMilliseconds);

}  // namespace netmeridian
