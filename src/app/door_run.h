#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/terminal_run.h"
#include "log/run_log.h"
#include "shell/program_exit.h"
#include "terminal/terminal_profile_loader.h"

namespace netmeridian {

// As a BBS door: everything the drop file and the settings say is checked
// before the first byte goes to the caller.
ProgramExit RunAsDoor(const std::string& dropFilePath, std::optional<int> node,
                      const TerminalEnvironment& environment, RunLog& runLog, EndNotes& notes);

// The one line a door's caller reads when the door cannot start and
// standard error is the caller's terminal (a host that runs its doors on a
// pty, as ENiGMA does, puts all three descriptors on it).
constexpr std::string_view kDoorCannotStart =
    "Netmeridian cannot start just now; the sysop's system log tells why.";

// Keeps a door's message on standard error in view as a door's last line
// is, when the caller reads standard error: the host clears the caller's
// screen as soon as the door has ended.
void HoldDoorMessage();

}  // namespace netmeridian
