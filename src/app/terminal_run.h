#pragma once

#include <chrono>
#include <string>

#include "log/run_log.h"
#include "shell/program_exit.h"
#include "shell/session_limits.h"
#include "terminal/terminal_device.h"
#include "vt/terminal_profile.h"

namespace netmeridian {

// What the end of a run leaves for standard error, after the terminal has
// been given back.
struct EndNotes {
  // About a TERM that terminfo does not know.
  std::string terminalNotice;
  // The caller reads standard error (a door on the host's pty): the
  // messages there are the last line, to be held as the screen would be.
  bool holdAfterMessages = false;
};

// The caller's terminal and what the session allows.
struct Caller {
  TerminalDevice& device;
  int input;   // where the keys arrive, for waits outside the console
  int output;  // where the screen goes
  const TerminalProfile& profile;  // learnt once at start
  std::string printerDestination;
  SessionLimits* limits = nullptr;  // a door's time and idle limits
  // How long the last screen stays once the program has ended: a door's
  // host clears the caller's screen as soon as the door ends.
  std::chrono::milliseconds holdAtEnd{0};
  bool door = false;  // run as a BBS door, the caller reached through the host
};

// Runs the program on the terminal and gives the way it ended. The printer
// comes first, so that a printer that cannot be opened is reported before
// the terminal is touched; the console checks the terminal before it
// changes anything. Both report by ProgramExit. `runLog` learns what the
// operator's log tells of the run; `notes.terminalNotice` is the line for
// standard error about a TERM that terminfo does not know.
ProgramExit RunOnTerminal(const Caller& caller, RunLog& runLog, EndNotes& notes);

}  // namespace netmeridian
