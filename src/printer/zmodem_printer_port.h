#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "printer/printer_destination.h"
#include "printer/printer_terminal.h"
#include "printer/printer_wait.h"

namespace netmeridian {

// The printout sent to the caller as a file ("zmodem:NAME"), the way
// bulletin board callers receive files: collected in a file of its own,
// then sent at Close by ZMODEM with lrzsz's sz over the terminal, which is
// lent to sz for the transfer. The file, readable and writable by its owner
// only, is made with the first byte printed in a private folder under
// TMPDIR (or /tmp), under the name the caller is to receive; it goes once
// the caller has the whole file. A transfer that fails or is refused keeps
// it, and the failure message names it.
class ZmodemPrinterPort : public ClosablePrinterPort {
 public:
  // `destination` is the whole value, "zmodem:NAME". A NAME that is no
  // plain file name, no sz to be found, or a temporary folder that cannot
  // be written end the program here ("Device unavailable", 1). `sender` is
  // the program to run, sz from PATH when empty. `terminal` and `wait` must
  // outlive the port.
  ZmodemPrinterPort(std::string destination, PrinterTerminal& terminal, PrinterWait& wait,
                    std::string sender = {});
  // Closes the file; a printout that was never sent stays where it is.
  ~ZmodemPrinterPort() override;
  ZmodemPrinterPort(const ZmodemPrinterPort&) = delete;
  ZmodemPrinterPort& operator=(const ZmodemPrinterPort&) = delete;

  void Send(std::string_view bytes) override;
  // Sends the file when something was printed, under a notice that names it
  // and the keys of the wait: until the caller's program answers, R offers
  // the file again and Ctrl+C calls the transfer off (the ZMODEM cancel
  // goes to the caller's program; status 130). A failure ends the program
  // ("Device fault", status 1, or the status of a signal that stopped the
  // transfer); where the file is kept is told to the system log only.
  void Close() override;

 private:
  void Create();
  // A key of the wait that the caller pressed.
  enum class Request { kNone, kRetry, kCancel };
  // Runs the sender on the lent terminal and returns its wait status, or
  // -1 with `spawnError_` set. The caller's bytes pass through to it; a
  // key of the wait before the caller's program has answered stops it and
  // sets `request_`.
  int RunSender(const PrinterTerminal::Lent& lent);
  // Reads what the caller sent and passes it on to the sender at
  // `toSender`; false once the input is not to be watched any more.
  bool PassOnInput(const PrinterTerminal::Lent& lent, int toSender, pid_t child);
  [[noreturn]] void Fail(int status, std::string_view name, std::string detail) const;

  std::string destination_;
  std::string name_;
  PrinterTerminal& terminal_;
  PrinterWait& wait_;
  std::string sender_;
  std::string temporaryRoot_;
  std::string folder_;  // empty until the first byte
  std::string path_;
  int descriptor_ = -1;
  int spawnError_ = 0;
  int endStatus_ = 0;  // the exit status of an ending signal passed on to the sender
  Request request_ = Request::kNone;
  bool callerAnswered_ = false;  // the caller's program has begun to speak ZMODEM
  bool finished_ = false;
};

}  // namespace netmeridian
