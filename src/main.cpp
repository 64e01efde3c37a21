#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "door/caller_terminal.h"
#include "door/door_options.h"
#include "door/drop_file.h"
#include "door/drop_file_reader.h"
#include "printer/printer_destination.h"
#include "printer/printer_wait.h"
#include "shell/command_line.h"
#include "shell/main_menu.h"
#include "shell/printer.h"
#include "shell/program_exit.h"
#include "shell/session.h"
#include "shell/session_limits.h"
#include "shell/text_helpers.h"
#include "terminal/posix_terminal_device.h"
#include "terminal/signals.h"
#include "terminal/terminal_console.h"

namespace netmeridian {
namespace {

// Runs the program on the terminal and gives the way it ended. The printer
// comes first, so that a printer that cannot be opened is reported before
// the terminal is touched; the console checks the terminal before it
// changes anything. Both report by ProgramExit. `keyboardDescriptor` is
// where the device's keys arrive.
ProgramExit RunOnTerminal(TerminalDevice& device, int keyboardDescriptor,
                          const std::string& printerDestination, SessionLimits* limits) {
  PrinterWait printerWait;
  const std::unique_ptr<ClosablePrinterPort> printerPort =
      OpenPrinterPort(printerDestination, printerWait);
  Printer printer(*printerPort);
  TerminalConsole console(device);
  if (limits != nullptr) console.LimitSession(*limits);
  printer.beforeOutput = [&console] { console.Present(); };
  // A printer that takes no more must not make Ctrl+C, SIGTERM or a
  // hang-up useless.
  printerWait.Watch(PrinterWaitSources{
      .keyboardDescriptor = keyboardDescriptor,
      .onKeyboardInput = [&console] { console.TakeInputWhileBusy(); },
      .signalDescriptor = signals::WakeDescriptor(),
      .drainSignalDescriptor = signals::DrainWake,
      .pendingEndStatus = signals::PendingEndStatus,
  });
  // The console and the signal pipe go before the printer port, which may
  // still wait for a print command as it is destroyed.
  struct StopWatching {
    PrinterWait& wait;
    ~StopWatching() { wait.Watch({}); }
  } stopWatching{printerWait};
  Session session{console, printer};

  ProgramExit end;
  try {
    RunMainMenu(session);
  } catch (ProgramExit& exit) {
    end = std::move(exit);
  } catch (const std::exception& error) {
    end = ProgramExit{kExitFailure, error.what()};
  } catch (...) {
    end = ProgramExit{kExitFailure, "unexpected error"};
  }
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
  // A caller's time that ran out while the printout went on is told once
  // it has finished.
  if (limits != nullptr && end.status == kExitNormal && end.message.empty() &&
      limits->TakeDue() == SessionLimits::Due::kTimeUp) {
    console.SayAtTheEnd(limits->Farewell(SessionLimits::Due::kTimeUp));
  }
  // A message needs a line below the screen; an ordinary end leaves the
  // cursor where the last screen has it.
  console.Finish(end.message.empty() ? TerminalConsole::CursorAtEnd::kWhereTheScreenHasIt
                                     : TerminalConsole::CursorAtEnd::kBelowTheScreen);
  return end;
}

ProgramExit RunLocally() {
  std::optional<SessionLimits> limits;
  if (const std::optional<std::chrono::seconds> idle = IdleLimitFromEnvironment(false)) {
    limits.emplace(SessionLimits::Rules{.timeLeft = {}, .idleLimit = idle});
  }
  PosixTerminalDevice device;
  return RunOnTerminal(device, device.InputDescriptor(), PrinterDestinationFromEnvironment(),
                       limits ? &*limits : nullptr);
}

// As a BBS door: everything the drop file and the settings say is checked
// before the first byte goes to the caller.
ProgramExit RunAsDoor(const std::string& dropFilePath, std::optional<int> node) {
  DoorSettings door = ReadDropFile(dropFilePath);
  if (node) door.node = *node;
  // The caller's time counts from the door's start.
  SessionLimits limits(
      SessionLimits::Rules{.timeLeft = door.timeLeft, .idleLimit = IdleLimitFromEnvironment(true)});
  CallerTerminal caller(door, DoorProfileFromEnvironment());
  if (!door.ansi) {
    caller.TellAnsiIsNeeded();
    return ProgramExit{kExitNormal, {}};
  }
  return RunOnTerminal(caller.Device(), caller.InputDescriptor(),
                       WithNodeNumber(PrinterDestinationFromEnvironment(), door.node), &limits);
}

int Run(int argumentCount, const char* const* arguments) {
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

  ProgramExit end;
  try {
    end = request.action == CommandLineRequest::Action::kRunDoor
              ? RunAsDoor(request.dropFile, request.node)
              : RunLocally();
  } catch (ProgramExit& exit) {
    end = std::move(exit);  // before the terminal was taken
  } catch (const std::exception& error) {
    end = ProgramExit{kExitFailure, error.what()};
  }
  if (!end.message.empty()) {
    // A message may quote a path from the environment: no control character
    // of it reaches the terminal.
    std::fprintf(stderr, "netmeridian: %s\n", WithoutControlCharacters(end.message, '?').c_str());
  }
  return end.status;
}

}  // namespace
}  // namespace netmeridian

int main(int argc, char** argv) { return netmeridian::Run(argc, argv); }
