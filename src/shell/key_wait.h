#pragma once

#include "shell/console.h"

namespace netmeridian {

// Returns once any key has been read; the key is dropped. Keys typed ahead
// are not flushed, so a waiting key ends the wait at once.
void WaitForKey(Console& console);

// "[ Press A Key To Continue ]" on row 23, a key, then the prompt erased.
void PressAnyKeyPrompt(Console& console);

}  // namespace netmeridian
