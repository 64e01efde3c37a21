#include "app/program.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "app/command_line.h"
#include "app/door_run.h"
#include "app/local_run.h"
#include "log/run_log.h"
#include "shell/program_exit.h"
#include "shell/text_helpers.h"
#include "terminal/signals.h"
#include "terminal/terminal_profile_loader.h"

namespace netmeridian {

int RunProgram(int argumentCount, const char* const* arguments) {
  // The applicant's social security number, card number and password pass
  // through this process's memory: no core dump may keep them, and no other
  // process of the same user may read that memory (ptrace, /proc/PID/mem),
  // as ssh-agent and gpg-agent do for their keys.
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  signals::ResetInheritedSignals();
  const CommandLineRequest request = ParseCommandLine(argumentCount, arguments);
  switch (request.action) {
    case CommandLineRequest::Action::kShowHelp:
    case CommandLineRequest::Action::kShowVersion:
      std::fputs(request.text.c_str(), stdout);
      return std::fflush(stdout) == 0 ? kExitNormal : kExitFailure;
    case CommandLineRequest::Action::kReject:
      std::fputs(request.text.c_str(), stderr);
      return kExitUsage;
    case CommandLineRequest::Action::kRun:
    case CommandLineRequest::Action::kRunDoor:
      break;
  }

  // What the environment says about the terminal, read once; the log
  // names TERM however early the run ends.
  const TerminalEnvironment environment = TerminalEnvironmentFromProcess();
  RunLog runLog;
  runLog.NoteTerm(environment.term);
  ProgramExit end;
  EndNotes notes;
  const std::string& terminalNotice = notes.terminalNotice;
  const bool door = request.action == CommandLineRequest::Action::kRunDoor;
  bool startError = false;
  try {
    end = door ? RunAsDoor(request.dropFile, request.node, environment, runLog, notes)
               : RunLocally(environment, runLog, notes);
  } catch (ProgramExit& exit) {
    end = std::move(exit);  // before the terminal was taken
    startError = !end.message.empty();
  } catch (const std::exception& error) {
    end = ProgramExit{kExitFailure, error.what(), ExitReason::kSystemError};
    startError = true;
  }
  // A door's caller who would read a start error gets one plain line; the
  // message itself goes to the system log (when the log is off, the caller
  // reads it, as nothing else would keep it).
  if (door && startError && ::isatty(STDERR_FILENO) == 1) {
    if (runLog.Wanted()) {
      std::fprintf(stderr, "%s\n", std::string(kDoorCannotStart).c_str());
      runLog.NoteMessageOnlyHere();
    } else {
      std::fprintf(stderr, "netmeridian: %s\n", WithoutControlCharacters(end.message, '?').c_str());
    }
    runLog.WriteEnd(end);
    HoldDoorMessage();
    return end.status;
  }
  if (!terminalNotice.empty()) {
    std::fprintf(stderr, "netmeridian: %s\n",
                 WithoutControlCharacters(terminalNotice, '?').c_str());
  }
  if (!end.message.empty()) {
    // A message may quote a path from the environment: no control character
    // of it reaches the terminal.
    std::fprintf(stderr, "netmeridian: %s\n", WithoutControlCharacters(end.message, '?').c_str());
  }
  runLog.WriteEnd(end);
  if (notes.holdAfterMessages) HoldDoorMessage();
  return end.status;
}

}  // namespace netmeridian
