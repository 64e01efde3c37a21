#include "app/terminal_run.h"

#include <poll.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "app/main_menu.h"
#include "input/input_field.h"
#include "printer/printer_destination.h"
#include "printer/printer_terminal.h"
#include "printer/printer_wait.h"
#include "shell/printer.h"
#include "shell/private_fields.h"
#include "shell/session.h"
#include "terminal/signals.h"
#include "terminal/terminal_console.h"

namespace netmeridian {
namespace {

// How long a terminal has to tell the status of its printer; many give no
// answer at all, and their callers are asked instead.
constexpr int kPrinterStatusTimeoutMilliseconds = 2000;

// The terminal's services for the printers that reach the caller through
// it, once the console exists; taken away again before the console goes.
struct PrinterTerminalAttachment {
  PrinterTerminalAttachment(PrinterTerminal& terminal, TerminalConsole& console)
      : terminal(terminal), console(console) {
    terminal.sendUnseen = [&console](std::string_view bytes) { console.SendUnseen(bytes); };
    terminal.transfer = [&console](const std::function<void(const PrinterTerminal::Line&)>& use) {
      const PrinterTerminal::Line line{
          [&console](std::string_view bytes) { console.SendUnseen(bytes); },
          [&console](int timeoutMilliseconds, bool keepToLimits, std::string& bytes) {
            return console.ListenDuringTransfer(timeoutMilliseconds, keepToLimits, bytes);
          }};
      return console.HandOver([&] { use(line); });
    };
    console.beforeOutput = [&terminal] {
      if (terminal.beforeScreenOutput) terminal.beforeScreenOutput();
    };
    // The screen the check belongs to is in view while the terminal is
    // asked, which may take the whole timeout.
    terminal.askPrinterStatus = [&console] {
      console.Present();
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
    terminal.transfer = nullptr;
    terminal.askPrinterStatus = nullptr;
    terminal.askCaller = nullptr;
    terminal.redrawScreen = nullptr;
  }
  PrinterTerminal& terminal;
  TerminalConsole& console;
};

// The phone list's wait, which may be long (a FIFO that nobody writes yet):
// the screen that the keys typed ahead made is shown before it, as before
// a key wait.
class FileWaitShowingTheScreen : public DescriptorWait {
 public:
  FileWaitShowingTheScreen(DescriptorWait& wait, TerminalConsole& console)
      : wait_(wait), console_(console) {}
  void AwaitReadable(int descriptor) override {
    pollfd ready{descriptor, POLLIN, 0};
    if (::poll(&ready, 1, 0) == 0) console_.Present();
    wait_.AwaitReadable(descriptor);
  }

 private:
  DescriptorWait& wait_;
  TerminalConsole& console_;
};

}  // namespace

ProgramExit RunOnTerminal(const Caller& caller, RunLog& runLog, EndNotes& notes) {
  std::string& terminalNotice = notes.terminalNotice;
  PrinterWait printerWait;
  PrinterTerminal printerTerminal;
  printerTerminal.entry = TerminalPrinterEntryOf(caller.profile);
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
  PrinterTerminalAttachment attachment(printerTerminal, console);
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
  FileWaitShowingTheScreen fileWait(printerWait, console);
  session.fileWait = &fileWait;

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

}  // namespace netmeridian
