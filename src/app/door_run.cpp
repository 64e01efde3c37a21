#include "app/door_run.h"

#include <unistd.h>

#include "door/caller_terminal.h"
#include "door/door_options.h"
#include "door/drop_file.h"
#include "door/drop_file_reader.h"
#include "printer/printer_destination.h"
#include "shell/session_limits.h"
#include "terminal/last_line_hold.h"
#include "terminal/posix_terminal_device.h"

namespace netmeridian {

ProgramExit RunAsDoor(const std::string& dropFilePath, std::optional<int> node,
                      const TerminalEnvironment& environment, RunLog& runLog, EndNotes& notes) {
  DoorSettings door = ReadDropFile(dropFilePath);
  if (node) door.node = *node;
  runLog.NoteNode(door.node);
  // The caller's time counts from the door's start.
  SessionLimits limits(
      SessionLimits::Rules{.timeLeft = door.timeLeft, .idleLimit = IdleLimitFromEnvironment(true)});
  CallerTerminal terminal(door);
  if (!door.ansi) {
    terminal.TellAnsiIsNeeded();
    return ProgramExit{kExitNormal, {}, ExitReason::kCallerWithoutAnsi};
  }
  // A door is a remote session: DEL is the ANSI-BBS clients' Delete, and a
  // lone Escape waits for the rest of a key the network may have split.
  const TerminalProfile profile = LoadTerminalProfile(environment, TerminalPlace::kDoor);
  const Caller caller{terminal.Device(),
                      terminal.InputDescriptor(),
                      terminal.OutputDescriptor(),
                      profile,
                      WithNodeNumber(PrinterDestinationFromEnvironment(), door.node),
                      &limits,
                      kDoorLastLineHold,
                      true};
  return RunOnTerminal(caller, runLog, notes);
}

void HoldDoorMessage() {
  if (::isatty(STDIN_FILENO) != 1 || ::isatty(STDOUT_FILENO) != 1 ||
      ::isatty(STDERR_FILENO) != 1) {
    return;
  }
  try {
    PosixTerminalDevice device;
    device.Open("");
    HoldLastLine(device, kDoorLastLineHold);
    device.Close();
  } catch (ProgramExit&) {
    // A terminal that cannot be set up is not waited on.
  }
}

}  // namespace netmeridian
