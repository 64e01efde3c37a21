#pragma once

#include "shell/console.h"

namespace netmeridian {

// Leaves the cursor at row 13, column 1; never waits.
void ShowLeisureTimeAccountInfo(Console& console);
// Offers to stop so the applicant can look up an access number first: "Y"
// ends the program (ProgramExit, status 0) with the screen unchanged.
void ShowRegularAccountInfo(Console& console);

}  // namespace netmeridian
