/*
 * Prints through the caller's terminal by sending the printout between the terminal's printer-on
 * and printer-off controls. The constructor settles those controls or throws; the first Send
 * checks the printer if nothing has yet, then switches it on. Switching off happens in one place,
 * reached from Close and from the hook that the port leaves in the shared PrinterTerminal.
 */
#include "printer/terminal_printer_port.h"

#include "printer/printer_messages.h"
#include "shell/program_exit.h"
#include "vt/input_sequences.h"

namespace netmeridian {

namespace {

constexpr std::string_view kPrefix = "terminal:";

[[noreturn]] void Unavailable(std::string_view destination, std::string_view detail) {
  throw ProgramExit{kExitFailure, PrinterMessage("Device unavailable", destination, detail),
                    ExitReason::kPrinterFault};
}

TransparentPrintControls ControlsOf(const std::string& destination, PrinterTerminal& terminal) {
  // Only the length is compared, so the destination must already be known to start with the
  // prefix.
  if (destination.size() > kPrefix.size()) {
    Unavailable(destination, "nothing may follow \"terminal:\"; a file of this name is ./" +
                                 destination);
  }
  // Each test guards the next step; since Unavailable does not return, the entry can be
  // dereferenced afterwards.
  if (!terminal.entry) Unavailable(destination, "this program has no terminal");
  const TerminalPrinterEntry& entry = *terminal.entry;
  if (entry.termName.empty()) {
    Unavailable(destination, "TERM is not set, so the terminal's printer cannot be looked up");
  }
  const std::string shown = destination + " (TERM=" + entry.termName + ")";
  if (!entry.found) Unavailable(shown, "terminfo has no entry for this terminal");
  std::optional<TransparentPrintControls> controls = TransparentPrintControlsFor(entry);
  if (!controls) {
    Unavailable(shown, "its terminfo entry names no printer (mc5, mc4) and it is not xterm-like");
  }
  return *controls;
}

}  // namespace

// The controls are looked up from destination_, not from the parameter, which has been moved from;
// this relies on destination_ being declared before controls_.
TerminalPrinterPort::TerminalPrinterPort(std::string destination, PrinterTerminal& terminal)
    : destination_(std::move(destination)),
      terminal_(terminal),
      controls_(ControlsOf(destination_, terminal)) {
  // Installed only once ControlsOf has succeeded, so a constructor that throws leaves no hook to a
  // dead object.
  terminal_.beforeScreenOutput = [this] { SwitchOff(); };
}

TerminalPrinterPort::~TerminalPrinterPort() { terminal_.beforeScreenOutput = nullptr; }

void TerminalPrinterPort::Send(std::string_view bytes) {
  if (bytes.empty()) return;
  if (!terminal_.sendUnseen) Unavailable(destination_, "the terminal is not open");
  // Comes before the on control, so that neither the status request nor the question to the caller
  // falls inside the printer's span.
  Check();
  if (!on_) {
    terminal_.sendUnseen(controls_.printerOn);
    on_ = true;
  }
  terminal_.sendUnseen(bytes);
}

void TerminalPrinterPort::Close() { SwitchOff(); }

void TerminalPrinterPort::Check() {
  if (checked_) return;
  checked_ = true;
  const std::optional<int> status =
      terminal_.askPrinterStatus ? terminal_.askPrinterStatus() : std::nullopt;
  // An empty optional equals no code, so a terminal that gave no answer goes on to the question
  // below.
  if (status == kPrinterReady) {
    confirmed_ = true;
    return;
  }
  const bool saysNone = status == kNoPrinter;
  if (status && !saysNone) {
    Unavailable(destination_, "the terminal answers that its printer is not ready (code " +
                                  std::to_string(*status) + ")");
  }
  // With no way to ask the caller, the answer counts as no.
  if (!terminal_.askCaller || !terminal_.askCaller(kPrinterAttachedQuestion)) {
    Unavailable(destination_, saysNone ? "the terminal answers that it has no printer, and the "
                                         "caller says none is attached"
                                       : "no printer is attached to the caller's terminal");
  }
}

void TerminalPrinterPort::SwitchOff() {
  if (!on_) return;
  // Off first: should the terminal have gone, nothing more is sent anyway.
  on_ = false;
  // Needs no test for an empty function: on_ becomes true only in Send, after sendUnseen was found
  // set.
  terminal_.sendUnseen(controls_.printerOff);
  // If the redraw runs the hook, SwitchOff is entered again and returns at once, as on_ is already
  // false.
  if (terminal_.redrawScreen) terminal_.redrawScreen(!confirmed_);
}

}  // namespace netmeridian
