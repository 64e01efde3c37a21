#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "printer/printer_terminal.h"
#include "printer/printer_wait.h"
#include "shell/printer.h"

namespace netmeridian {

// A printer port that is closed once, at the end of the program. Closing is
// where a print command's exit status and the last bytes of a PDF become
// known, so it can fail: Close reports that as ProgramExit{kExitFailure,
// message}, like Send. After a Send or Close that failed, Close does
// nothing. A port that is destroyed without Close still finishes its
// printout, but can report nothing.
class ClosablePrinterPort : public PrinterPort {
 public:
  virtual void Close() = 0;
  // The applicant's private answers (PrivateAnswers), which no message of
  // the port may quote from what a print command said; given once they are
  // all in, before the printout's first byte.
  virtual void KeepPrivate(std::vector<std::string> answers) { (void)answers; }
};

enum class PrinterDestinationKind {
  kDevice,   // a character device or a file, appended to
  kCommand,  // "|command ...": the printout is piped to /bin/sh -c command
  kPdf,      // "name.pdf": the printout typeset as a PDF document
  kTerminal,  // "terminal:": the printer attached to the caller's terminal
  kZmodem,    // "zmodem:NAME": sent to the caller as the file NAME
};

// Whether `name` ends in ".pdf", in any case.
bool HasPdfSuffix(std::string_view name);

// "|..." names a command, "terminal:" the terminal's printer and
// "zmodem:NAME" a file sent to the caller; otherwise a value ending in
// ".pdf" (any case) a PDF; anything else a device or file. A file that is
// really named "terminal:" or "zmodem:..." is reached as "./terminal:".
PrinterDestinationKind ClassifyPrinterDestination(std::string_view destination);

// NETMERIDIAN_PRINTER if set and not empty, otherwise "printer.txt".
std::string PrinterDestinationFromEnvironment();

// The printer timeout that `value` (NETMERIDIAN_PRINTER_TIMEOUT's value,
// nullopt: not set) sets: whole seconds, 0 for no limit;
// PrinterWait::kDefaultTimeout when unset or empty. A value that is not such
// a number ends the program (SecondsSetting).
std::chrono::seconds PrinterTimeoutFrom(std::optional<std::string_view> value);
// The same, read from the environment.
std::chrono::seconds PrinterTimeoutFromEnvironment();

// Opens the printer that `destination` (NETMERIDIAN_PRINTER's value, see
// PrinterDestinationFromEnvironment) names. A name longer than the system
// allows (see OverLongNameProblem) ends the program here with kExitUsage,
// naming the setting. A device or PDF file that
// cannot be created, or a PDF when cairo cannot be loaded, ends the
// program here (ProgramExit, 1); a command is started with the first byte
// printed, so a run that prints nothing never runs it. Only a PDF
// destination loads cairo.
// A device or a print command waits through `wait`, which must outlive the
// port; the terminal's printer and a file sent to the caller reach the
// caller through `terminal`, which must outlive it as well.
std::unique_ptr<ClosablePrinterPort> OpenPrinterPort(const std::string& destination,
                                                     PrinterWait& wait,
                                                     PrinterTerminal& terminal);

}  // namespace netmeridian
