#pragma once

#include <string>
#include <string_view>

#include "printer/printer_wait.h"
#include "shell/printer.h"

namespace netmeridian {

// A printer reached as a character device or a file. A file is appended
// to, never truncated, and created readable and writable by its owner only,
// since a printout holds a social security number, a card number and a
// password; an existing file that others may read or write is refused. Every
// Send is written out at once, so whatever the program has sent is on the
// device when it ends, whichever way it ends.
//
// The destination is checked when the port is made: a device or file that
// exists is opened then (a FIFO that no program reads is refused at once
// instead of blocking); one that does not exist yet is created with the
// first byte, in a folder checked to be writable, so that a run that prints
// nothing leaves no file behind.
//
// The printout is one job: from its first byte until Close, the port holds
// an exclusive lock on the file or device (PrinterWait::AwaitLock), so runs
// that print to the same one append whole printouts one after another.
class DevicePrinterPort : public PrinterPort {
 public:
  // Checks or opens the destination; a failure ends the program
  // (ProgramExit, 1).
  DevicePrinterPort(std::string destination, PrinterWait& wait);
  ~DevicePrinterPort() override;
  DevicePrinterPort(const DevicePrinterPort&) = delete;
  DevicePrinterPort& operator=(const DevicePrinterPort&) = delete;

  void Send(std::string_view bytes) override;
  // Ends the job: the descriptor and with it the lock are given up. Later
  // Sends do nothing.
  void Close();

  const std::string& Destination() const { return destination_; }

 private:
  // Opens the destination, throwing the message of a failure; `create`
  // makes a file that is not there yet.
  void Open(bool create);
  // The first byte's work: the file created if need be, the lock taken.
  void StartJob();

  std::string destination_;
  PrinterWait& wait_;
  int descriptor_ = -1;
  bool jobStarted_ = false;
  bool closed_ = false;
};

}  // namespace netmeridian
