#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "terminal/printer_destination.h"

namespace netmeridian {

// The printer message for how a print command ended, or empty when it took
// the whole printout and ended with status 0. `waitStatus` is as waitpid
// gives it; `writeError` the errno of a write to the command that failed
// (EPIPE: it stopped reading), 0 when every write went through;
// `commandSaid` the last line the command wrote to its standard error.
// Exit statuses 126 and 127 are the shell's "cannot run" and "not found":
// "Device unavailable"; any other failure is a "Device fault".
std::string PrintCommandFailure(std::string_view destination, int waitStatus, int writeError,
                                std::string_view commandSaid);

// A printer reached through a command such as `lp -o raw`: the printout is
// piped to /bin/sh -c command. The command starts with the first byte sent
// and gets its own process group, so a hang-up of the terminal does not
// kill a print job half-way. Its standard output is discarded (lp's
// "request id is ..." must not land on the screen) and its standard error
// is kept, to quote in a failure message. Close waits for it to end.
class PipePrinterPort : public ClosablePrinterPort {
 public:
  // `command` is the destination without its leading "|"; an empty one
  // ends the program here (ProgramExit, 1).
  explicit PipePrinterPort(std::string command);
  // Closes the pipe and waits for the command if Close was not called, so
  // the print job still completes; reports nothing.
  ~PipePrinterPort() override;
  PipePrinterPort(const PipePrinterPort&) = delete;
  PipePrinterPort& operator=(const PipePrinterPort&) = delete;

  void Send(std::string_view bytes) override;
  // Ends the printout and waits for the command; a failure of the command
  // is reported here (ProgramExit, 1).
  void Close() override;

  // "|" and the command, as the messages name it.
  const std::string& Destination() const { return destination_; }

 private:
  void Start();
  // Closes the pipe, waits for the command and returns its failure message.
  std::string Finish(int writeError);
  std::string LastErrorLine() const;

  std::string command_;
  std::string destination_;
  pid_t child_ = -1;
  int input_ = -1;   // our end of the command's standard input
  int errors_ = -1;  // the command's standard error, kept in memory
  bool finished_ = false;
};

}  // namespace netmeridian
