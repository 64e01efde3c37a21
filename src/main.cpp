#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "door/caller_terminal.h"
#include "door/door_options.h"
#include "door/drop_file.h"
#include "door/drop_file_reader.h"
#include "log/run_log.h"
#include "printer/printer_destination.h"
#include "printer/printer_terminal.h"
#include "printer/printer_wait.h"
#include "app/command_line.h"
#include "app/main_menu.h"
#include "shell/printer.h"
#include "shell/private_fields.h"
#include "shell/program_exit.h"
#include "shell/session.h"
#include "shell/session_limits.h"
#include "shell/text_helpers.h"
#include "terminal/last_line_hold.h"
#include "terminal/posix_terminal_device.h"
#include "terminal/signals.h"
#include "terminal/terminal_console.h"
#include "terminal/terminal_profile_loader.h"

namespace netmeridian {
namespace {

// The terminal's services for the printers that reach the caller through
// it, once the console exists; taken away again before the console goes.
struct PrinterTerminalAttachment {
  PrinterTerminalAttachment(PrinterTerminal& terminal, TerminalConsole& console, int input,
                            int output)
      : terminal(terminal), console(console) {
    terminal.sendUnseen = [&console](std::string_view bytes) { console.SendUnseen(bytes); };
    const PrinterTerminal::Lent lent{input, output};
    terminal.lend = [&console, lent](const std::function<void(PrinterTerminal::Lent)>& use) {
      return console.HandOver([&] { use(lent); });
    };
    console.beforeOutput = [&terminal] {
      if (terminal.beforeScreenOutput) terminal.beforeScreenOutput();
    };
  }
  ~PrinterTerminalAttachment() {
    console.beforeOutput = nullptr;
    terminal.sendUnseen = nullptr;
    terminal.lend = nullptr;
  }
  PrinterTerminal& terminal;
  TerminalConsole& console;
};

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
  int output;  // where the screen goes, for a program the terminal is lent to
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
ProgramExit RunOnTerminal(const Caller& caller, RunLog& runLog, EndNotes& notes) {
  std::string& terminalNotice = notes.terminalNotice;
  PrinterWait printerWait;
  PrinterTerminal printerTerminal;
  printerTerminal.entry = TerminalPrinterEntryOf(caller.profile);
  printerTerminal.throughBbsHost = caller.door;
  const std::string& printerDestination = caller.printerDestination;
  runLog.NotePrinterDestination(printerDestination);
  printerWait.SetTimeout(PrinterTimeoutFromEnvironment());
  const std::unique_ptr<ClosablePrinterPort> printerPort =
      OpenPrinterPort(printerDestination, printerWait, printerTerminal);
  PrintoutWatch printoutWatch(*printerPort, runLog);
  Printer printer(printoutWatch);
  TerminalDevice& device = caller.device;
  TerminalConsole console(device, caller.profile);
  if (caller.limits != nullptr) console.LimitSession(*caller.limits);
  PrinterTerminalAttachment attachment(printerTerminal, console, caller.input, caller.output);
  // A printer that takes no more must not make Ctrl+C, SIGTERM or a
  // hang-up useless.
  printerWait.Watch(PrinterWaitSources{
      .keyboardDescriptor = caller.input,
      .onKeyboardInput = [&console] { console.TakeInputWhileBusy(); },
      .signalDescriptor = signals::WakeDescriptor(),
      .drainSignalDescriptor = signals::DrainWake,
      .pendingEndStatus = signals::PendingEndStatus,
      .removeWhenKilled = signals::RemoveWhenKilled,
  });
  // The console and the signal pipe go before the printer port, which may
  // still wait for a print command as it is destroyed.
  struct StopWatching {
    PrinterWait& wait;
    ~StopWatching() { wait.Watch({}); }
  } stopWatching{printerWait};
  Session session{console, printer};
  // By the printout's first byte every answer is in: from then on no message
  // of the port may quote one.
  printer.beforeOutput = [&console, &printerPort, &session, kept = false]() mutable {
    if (!kept) printerPort->KeepPrivate(PrivateAnswers(session.record));
    kept = true;
    console.Present();
  };
  // The phone list is waited for as a printer is: a FIFO with no writer, or
  // a list that never ends, must not keep the program from ending.
  session.fileWait = &printerWait;

  ProgramExit end;
  try {
    RunMainMenu(session);
  } catch (ProgramExit& exit) {
    end = std::move(exit);
  } catch (const std::exception& error) {
    end = ProgramExit{kExitFailure, error.what(), ExitReason::kSystemError};
  } catch (...) {
    end = ProgramExit{kExitFailure, "unexpected error", ExitReason::kSystemError};
  }
  runLog.Withhold(session.record);
  // The last screen stays in view while the printout is finished (a print
  // command is waited for, a PDF file is put in place); a failure there is
  // the end's message unless the program ended with one already.
  try {
    console.Present();
  } catch (ProgramExit&) {
    // The terminal has gone; the printout is finished all the same.
  }
  try {
    printerPort->Close();
  } catch (ProgramExit& exit) {
    if (end.message.empty()) end = std::move(exit);
  }
  // A door's caller must not read about the host's terminfo: the notice
  // goes to the operator's log there.
  if (caller.door) {
    runLog.NoteTerminalNotice(caller.profile.unknownTerminalNotice);
  } else {
    terminalNotice = caller.profile.unknownTerminalNotice.value_or("");
  }
  // A message for standard error comes after the terminal is given back;
  // where the caller reads it, it is the last line, held there instead.
  const bool messages = !end.message.empty() || !terminalNotice.empty();
  notes.holdAfterMessages = messages && caller.holdAtEnd.count() > 0 &&
                            caller.output == STDOUT_FILENO && ::isatty(STDOUT_FILENO) == 1 &&
                            ::isatty(STDERR_FILENO) == 1;
  if (!notes.holdAfterMessages) console.HoldAtEnd(caller.holdAtEnd);
  // A caller's time that ran out while the printout went on is told once
  // it has finished.
  if (caller.limits != nullptr && end.status == kExitNormal && end.message.empty() &&
      caller.limits->TakeDue() == SessionLimits::Due::kTimeUp) {
    console.SayAtTheEnd(caller.limits->Farewell(SessionLimits::Due::kTimeUp));
    end.reason = ExitReason::kTimeUp;
  }
  // The shell's prompt, or a message, starts on a fresh line under the last
  // screen, unless the ending placed the cursor for it.
  console.Finish(end.cursorPlaced && end.message.empty() && terminalNotice.empty()
                     ? TerminalConsole::CursorAtEnd::kWhereTheScreenHasIt
                     : TerminalConsole::CursorAtEnd::kBelowTheLastText);
  return end;
}

ProgramExit RunLocally(const TerminalEnvironment& environment, RunLog& runLog, EndNotes& notes) {
  std::optional<SessionLimits> limits;
  if (const std::optional<std::chrono::seconds> idle = IdleLimitFromEnvironment(false)) {
    limits.emplace(SessionLimits::Rules{.timeLeft = {}, .idleLimit = idle});
  }
  const TerminalProfile profile = LoadTerminalProfile(environment, TerminalPlace::kLocal);
  PosixTerminalDevice device;
  const Caller caller{device,
                      device.InputDescriptor(),
                      device.OutputDescriptor(),
                      profile,
                      PrinterDestinationFromEnvironment(),
                      limits ? &*limits : nullptr};
  return RunOnTerminal(caller, runLog, notes);
}

// As a BBS door: everything the drop file and the settings say is checked
// before the first byte goes to the caller.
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
    return ProgramExit{kExitNormal, {}};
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

// The one line a door's caller reads when the door cannot start and
// standard error is the caller's terminal (a host that runs its doors on a
// pty, as ENiGMA does, puts all three descriptors on it).
constexpr std::string_view kDoorCannotStart =
    "Netmeridian cannot start just now; the sysop's system log tells why.";

// Keeps a door's message on standard error in view as a door's last line
// is, when the caller reads standard error: the host clears the caller's
// screen as soon as the door has ended.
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

int Run(int argumentCount, const char* const* arguments) {
  // The applicant's social security number, card number and password pass
  // through this process's memory: no core dump may keep them, and no other
  // process of the same user may read that memory (ptrace, /proc/PID/mem),
  // as ssh-agent and gpg-agent do for their keys.
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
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
    if (RunLogWanted(std::getenv("NETMERIDIAN_LOG"))) {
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

}  // namespace
}  // namespace netmeridian

int main(int argc, char** argv) { return netmeridian::Run(argc, argv); }
