/*
 * Collects what a run on the program's own terminal needs, the optional idle limit, the profile,
 * the device and the printer destination, and passes it to RunOnTerminal as one Caller.
 */
#include "app/local_run.h"

#include <chrono>
#include <optional>

#include "door/door_options.h"
#include "printer/printer_destination.h"
#include "terminal/posix_terminal_device.h"

namespace netmeridian {

ProgramExit RunLocally(const TerminalEnvironment& environment, RunLog& runLog, EndNotes& notes) {
  std::optional<SessionLimits> limits;
  if (const std::optional<std::chrono::seconds> idle = IdleLimitFromEnvironment(false)) {
    limits.emplace(SessionLimits::Rules{.timeLeft = {}, .idleLimit = idle});
  }
  const TerminalProfile profile = LoadTerminalProfile(environment, TerminalPlace::kLocal);
  PosixTerminalDevice device;
  // Caller refers to device, profile and limits, so these locals must outlive the run; without an
  // idle setting the limits pointer is null.
  const Caller caller{device,
                      device.InputDescriptor(),
                      device.OutputDescriptor(),
                      profile,
                      PrinterDestinationFromEnvironment(),
                      limits ? &*limits : nullptr};
  return RunOnTerminal(caller, runLog, notes);
}

}  // namespace netmeridian
