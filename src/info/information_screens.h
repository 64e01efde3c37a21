#pragma once

#include "shell/console.h"

namespace netmeridian {

// Fixed information screens. Each of the first four expects a cleared
// screen (cursor at row 1, column 1) and writes from there; none waits.
void ShowServiceDescription(Console& console);
void ShowConnectedBoards(Console& console);
void ShowOutdialCities(Console& console);
void ShowCustomerServiceHours(Console& console);
// Clears the screen itself, writes rows 1 to 11, leaves the cursor at row 12.
void ShowLeisureTimeEligibility(Console& console);

}  // namespace netmeridian
