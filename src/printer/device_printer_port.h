#pragma once

#include <string>
#include <string_view>

#include "printer/printer_wait.h"
#include "shell/file_descriptor.h"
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
// exists is opened then, through the links that lead to it (a FIFO that no
// program reads is refused at once instead of blocking); one that does not
// exist yet (at the end of its links) is created with the first byte, in
// the folder checked to be writable and held open since, so that a run that
// prints nothing leaves no file behind. It is created new and never through
// a link: a link or another user's file put at its name meanwhile is a
// "Device unavailable" that gets no byte.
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
  // Opens the destination that exists at start, throwing the message of a
  // failure.
  void Open();
  // Makes the file that was not there at start, in `folder_`.
  void Create();
  // The first byte's work: the file created if need be, the lock taken.
  void StartJob();

  std::string destination_;
  PrinterWait& wait_;
  FileDescriptor descriptor_;
  FileDescriptor folder_;   // the folder of a file still to be made (O_PATH)
  std::string name_;  // that file's name in it
  bool jobStarted_ = false;
  bool closed_ = false;
};

}  // namespace netmeridian
