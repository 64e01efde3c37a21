#pragma once

#include "app/terminal_run.h"
#include "log/run_log.h"
#include "shell/program_exit.h"
#include "terminal/terminal_profile_loader.h"

namespace netmeridian {

// On the terminal the program was started on, with the idle limit of the
// settings, if any.
ProgramExit RunLocally(const TerminalEnvironment& environment, RunLog& runLog, EndNotes& notes);

}  // namespace netmeridian
