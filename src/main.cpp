#include <sys/prctl.h>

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
#include "input/input_field.h"
#include "shell/printer.h"
#include "shell/program_exit.h"
#include "shell/session.h"
#include "shell/session_limits.h"
#include "shell/text_helpers.h"
#include "vt/keyboard_settings.h"
#include "terminal/posix_terminal_device.h"
#include "terminal/signals.h"
#include "terminal/terminal_console.h"
#include "terminal/terminal_printer_capabilities.h"

namespace netmeridian {
namespace {

// What terminfo says about the printer of the terminal named by TERM.
TerminalPrinterEntry TerminalPrinterEntryFromTerminfo() {
  const char* term = std::getenv("TERM");
  TerminalPrinterEntry entry;
  entry.termName = term != nullptr ? term : "";
  const TerminalPrinterCapabilities capabilities = ReadTerminalPrinterCapabilities(entry.termName);
  entry.found = capabilities.entryFound;
  entry.printerOn = capabilities.printerOn;
  entry.printerOff = capabilities.printerOff;
  entry.xtermLike = capabilities.xtermLike;
  return entry;
}

// How long a terminal has to tell the status of its printer; many give no
// answer at all, and their callers are asked instead.
constexpr int kPrinterStatusTimeoutMilliseconds = 2000;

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
    terminal.askPrinterStatus = [&console] {
      return console.AskPrinterStatus(kPrinterStatusTimeoutMilliseconds);
    };
    terminal.askCaller = [&console](std::string_view question) {
      return AskYesNoOverScreen(console, question);
    };
    terminal.redrawScreen = [&console](bool clearScrollback) {
      console.RedrawAfterPrintout(clearScrollback);
    };
  }
  ~PrinterTerminalAttachment() {
    console.beforeOutput = nullptr;
    terminal.sendUnseen = nullptr;
    terminal.lend = nullptr;
    terminal.askPrinterStatus = nullptr;
    terminal.askCaller = nullptr;
    terminal.redrawScreen = nullptr;
  }
  PrinterTerminal& terminal;
  TerminalConsole& console;
};

// The caller's terminal and what the session allows.
struct Caller {
  TerminalDevice& device;
  int input;   // where the keys arrive, for waits outside the console
  int output;  // where the screen goes, for a program the terminal is lent to
  KeyboardSettings keyboard;
  std::string printerDestination;
  SessionLimits* limits = nullptr;  // a door's time and idle limits
};

// The environment as the keyboard settings read it.
std::optional<std::string> EnvironmentVariable(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// Runs the program on the terminal and gives the way it ended. The printer
// comes first, so that a printer that cannot be opened is reported before
// the terminal is touched; the console checks the terminal before it
// changes anything. Both report by ProgramExit. `runLog` learns what the
// operator's log tells of the run; `terminalNotice` is the line for
// standard error about a TERM that terminfo does not know.
ProgramExit RunOnTerminal(const Caller& caller, RunLog& runLog, std::string& terminalNotice) {
  PrinterWait printerWait;
  PrinterTerminal printerTerminal;
  printerTerminal.readEntry = TerminalPrinterEntryFromTerminfo;
  const std::string& printerDestination = caller.printerDestination;
  runLog.NotePrinterDestination(printerDestination);
  printerWait.SetTimeout(PrinterTimeoutFromEnvironment());
  const std::unique_ptr<ClosablePrinterPort> printerPort =
      OpenPrinterPort(printerDestination, printerWait, printerTerminal);
  PrintoutWatch printoutWatch(*printerPort, runLog);
  Printer printer(printoutWatch);
  TerminalDevice& device = caller.device;
  TerminalConsole console(device, caller.keyboard);
  if (caller.limits != nullptr) console.LimitSession(*caller.limits);
  PrinterTerminalAttachment attachment(printerTerminal, console, caller.input, caller.output);
  printer.beforeOutput = [&console] { console.Present(); };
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
  terminalNotice = console.UnknownTerminalNotice().value_or("");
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

ProgramExit RunLocally(RunLog& runLog, std::string& terminalNotice) {
  std::optional<SessionLimits> limits;
  if (const std::optional<std::chrono::seconds> idle = IdleLimitFromEnvironment(false)) {
    limits.emplace(SessionLimits::Rules{.timeLeft = {}, .idleLimit = idle});
  }
  PosixTerminalDevice device;
  const Caller caller{device,
                      device.InputDescriptor(),
                      device.OutputDescriptor(),
                      KeyboardSettingsFor(EnvironmentVariable),
                      PrinterDestinationFromEnvironment(),
                      limits ? &*limits : nullptr};
  return RunOnTerminal(caller, runLog, terminalNotice);
}

// As a BBS door: everything the drop file and the settings say is checked
// before the first byte goes to the caller.
ProgramExit RunAsDoor(const std::string& dropFilePath, std::optional<int> node, RunLog& runLog,
                      std::string& terminalNotice) {
  DoorSettings door = ReadDropFile(dropFilePath);
  if (node) door.node = *node;
  runLog.NoteNode(door.node);
  // The caller's time counts from the door's start.
  SessionLimits limits(
      SessionLimits::Rules{.timeLeft = door.timeLeft, .idleLimit = IdleLimitFromEnvironment(true)});
  CallerTerminal terminal(door, DoorProfileFromEnvironment());
  if (!door.ansi) {
    terminal.TellAnsiIsNeeded();
    return ProgramExit{kExitNormal, {}};
  }
  // A door is a remote session: DEL is the ANSI-BBS clients' Delete, and a
  // lone Escape waits for the rest of a key the network may have split.
  const Caller caller{terminal.Device(),
                      terminal.InputDescriptor(),
                      terminal.OutputDescriptor(),
                      KeyboardSettingsFor(EnvironmentVariable, true),
                      WithNodeNumber(PrinterDestinationFromEnvironment(), door.node),
                      &limits};
  return RunOnTerminal(caller, runLog, terminalNotice);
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

  RunLog runLog;
  ProgramExit end;
  std::string terminalNotice;
  try {
    end = request.action == CommandLineRequest::Action::kRunDoor
              ? RunAsDoor(request.dropFile, request.node, runLog, terminalNotice)
              : RunLocally(runLog, terminalNotice);
  } catch (ProgramExit& exit) {
    end = std::move(exit);  // before the terminal was taken
  } catch (const std::exception& error) {
    end = ProgramExit{kExitFailure, error.what(), ExitReason::kSystemError};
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
  return end.status;
}

}  // namespace
}  // namespace netmeridian

int main(int argc, char** argv) { return netmeridian::Run(argc, argv); }
