#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "printer/printer_destination.h"
#include "printer/printer_wait.h"
#include "shell/command_line.h"
#include "shell/main_menu.h"
#include "shell/printer.h"
#include "shell/program_exit.h"
#include "shell/session.h"
#include "shell/text_helpers.h"
#include "terminal/posix_terminal_device.h"
#include "terminal/signals.h"
#include "terminal/terminal_console.h"

namespace netmeridian {
namespace {

// Runs the program on the terminal and gives the way it ended. The printer
// comes first, so that a printer that cannot be opened is reported before
// the terminal is touched; the console checks the terminal before it
// changes anything. Both report by ProgramExit.
ProgramExit RunOnTerminal(std::string& terminalNotice) {
  PrinterWait printerWait;
  const std::unique_ptr<ClosablePrinterPort> printerPort =
      OpenPrinterPort(PrinterDestinationFromEnvironment(), printerWait);
  Printer printer(*printerPort);
  PosixTerminalDevice device;
  TerminalConsole console(device);
  printer.beforeOutput = [&console] { console.Present(); };
  // A printer that takes no more must not make Ctrl+C, SIGTERM or a
  // hang-up useless.
  printerWait.Watch(PrinterWaitSources{
      .keyboardDescriptor = device.InputDescriptor(),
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
  terminalNotice = console.UnknownTerminalNotice().value_or("");
  // A message needs a line below the screen; an ordinary end leaves the
  // cursor where the last screen has it.
  console.Finish(end.message.empty() && terminalNotice.empty()
                     ? TerminalConsole::CursorAtEnd::kWhereTheScreenHasIt
                     : TerminalConsole::CursorAtEnd::kBelowTheScreen);
  return end;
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
      break;
  }

  ProgramExit end;
  std::string terminalNotice;
  try {
    end = RunOnTerminal(terminalNotice);
  } catch (ProgramExit& exit) {
    end = std::move(exit);  // before the terminal was taken
  } catch (const std::exception& error) {
    end = ProgramExit{kExitFailure, error.what()};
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
  return end.status;
}

}  // namespace
}  // namespace netmeridian

int main(int argc, char** argv) { return netmeridian::Run(argc, argv); }
