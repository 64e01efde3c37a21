#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "printer/child_process.h"
#include "printer/printer_destination.h"
#include "printer/printer_wait.h"

namespace netmeridian {

// A printer reached through a command such as `lp -o raw`: the printout is
// piped to the command, run as a ChildProcess (/bin/sh -c, a process group
// of its own, so a hang-up of the terminal does not kill a print job
// half-way). The command starts with the first byte sent. Its standard
// output is discarded (lp's "request id is ..." must not land on the
// screen) and the end of its standard error is kept, to quote in a failure
// message; a line of it that holds one of
// the applicant's answers (KeepPrivate) is withheld, and the message says
// so. Close waits for it to end; a
// command that ends, with any status, before it has read the whole
// printout is a failure. The printer timeout covers the command as well: a
// command that takes no byte for it, or has not ended that long after the
// printout's end, is ended (SIGTERM, then SIGKILL after kTimeToEnd) and
// reported as a "Device timeout".
class PipePrinterPort : public ClosablePrinterPort {
 public:
  // How long a command that is given up on has to end after SIGTERM.
  static constexpr std::chrono::seconds kTimeToEnd{1};

  // `command` is the destination without its leading "|"; an empty one
  // ends the program here (ProgramExit, 1).
  PipePrinterPort(std::string command, PrinterWait& wait);
  // Closes the pipe and waits for the command if Close was not called, so
  // the print job still completes; reports nothing.
  ~PipePrinterPort() override;
  PipePrinterPort(const PipePrinterPort&) = delete;
  PipePrinterPort& operator=(const PipePrinterPort&) = delete;

  void Send(std::string_view bytes) override;
  // Ends the printout and waits for the command; a failure of the command
  // is reported here (ProgramExit, 1).
  void Close() override;

  void KeepPrivate(std::vector<std::string> answers) override {
    privateAnswers_ = std::move(answers);
  }

  // "|" and the command, as the messages name it.
  const std::string& Destination() const { return destination_; }

 private:
  void Start();
  // Closes the pipe, waits for the command and returns its failure message.
  std::string Finish(int writeError);
  // What the message quotes of the command's standard error: its last
  // line that is not blank and holds no private answer, and how many lines
  // after it were withheld.
  std::string CommandComplaint();
  long long TimeoutSeconds() const;

  std::string command_;
  std::string destination_;
  ChildProcess child_;
  PrinterWait& wait_;
  std::vector<std::string> privateAnswers_;
  bool finished_ = false;
};

}  // namespace netmeridian
