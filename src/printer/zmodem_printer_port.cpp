#include "printer/zmodem_printer_port.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "printer/printer_messages.h"
#include "printer/stale_temporary_files.h"
#include "printer/zmodem_sender.h"
#include "shell/program_exit.h"
#include "terminal/output_writer.h"

namespace netmeridian {

namespace {

constexpr std::string_view kPrefix = "zmodem:";

[[noreturn]] void Unavailable(std::string_view destination, std::string_view detail) {
  throw ProgramExit{kExitFailure, PrinterMessage("Device unavailable", destination, detail),
                    ExitReason::kPrinterFault};
}

// Why `name` cannot be the name of the file the caller receives, or empty.
// A receiver takes the last part of a path only, so a path would arrive
// under another name.
std::string ProblemWithName(std::string_view name) {
  if (name.empty()) return "no file name follows \"zmodem:\"";
  if (name.find('/') != std::string_view::npos) {
    return "the name the caller receives cannot hold a \"/\"";
  }
  if (name == "." || name == "..") return "\"" + std::string(name) + "\" is no file name";
  for (char character : name) {
    const auto code = static_cast<unsigned char>(character);
    if (code < 32 || code == 127) return "the file name holds a control character";
  }
  return "";
}

std::string TemporaryRoot() {
  const char* folder = std::getenv("TMPDIR");
  if (folder != nullptr && folder[0] == '/') return folder;
  return "/tmp";
}

// ZDLE, which begins every ZMODEM header after its pads: once the caller's
// program has sent one, the bytes that follow are its protocol, not keys.
constexpr char kZdle = '\x18';
constexpr char kCtrlC = '\x03';

// The lines under the last screen while the file waits for the caller's
// program: its name as the caller receives it, never a path of this
// machine.
std::string WaitNotice(std::string_view name) {
  return "\r\nYour printout comes to you as the file " + std::string(name) +
         " by ZMODEM.\r\nStart the download in your terminal program if it has not started by "
         "itself.\r\nR offers the file again.  Ctrl+C cancels.\r\n";
}

ZmodemSender::Moment Now() { return std::chrono::steady_clock::now().time_since_epoch(); }

// Milliseconds until `deadline`, rounded up so that the wait ends with it.
int MillisecondsUntil(ZmodemSender::Moment deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Why the caller does not have the file, for the message.
std::string WhyNotDelivered(ZmodemSender::Outcome outcome) {
  switch (outcome) {
    case ZmodemSender::Outcome::kRefused:
      return "the caller's program refused the file";
    case ZmodemSender::Outcome::kCancelledByReceiver:
      return "the caller's program cancelled the transfer";
    case ZmodemSender::Outcome::kReceiverAborted:
      return "the caller's program stopped the transfer";
    case ZmodemSender::Outcome::kNoAnswer:
      return "the caller's program did not answer";
    case ZmodemSender::Outcome::kBadPosition:
      return "the caller's program asked for data past the end of the file";
    case ZmodemSender::Outcome::kTooManyErrors:
      return "too many errors on the line";
    case ZmodemSender::Outcome::kCancelledBySender:
      return "the caller cancelled the transfer with Ctrl+C";
    case ZmodemSender::Outcome::kUnderWay:
    case ZmodemSender::Outcome::kDelivered:
      break;
  }
  return "the transfer did not end";
}

}  // namespace

ZmodemPrinterPort::ZmodemPrinterPort(std::string destination, PrinterTerminal& terminal)
    : destination_(std::move(destination)), terminal_(terminal), temporaryRoot_(TemporaryRoot()) {
  name_ = destination_.substr(std::min(destination_.size(), kPrefix.size()));
  if (const std::string problem = ProblemWithName(name_); !problem.empty()) {
    Unavailable(destination_, problem + "; a file of this name is ./" + destination_);
  }
  RemoveStaleKeptPrintouts(temporaryRoot_);
}

void ZmodemPrinterPort::Send(std::string_view bytes) {
  if (!finished_) printout_ += bytes;
}

void ZmodemPrinterPort::Close() {
  if (finished_) return;
  finished_ = true;
  if (printout_.empty()) return;  // nothing printed: nothing to send
  Offer offer = Offer::kAgain;
  bool lent = false;
  try {
    // R offers the file again, its notice again below, while the terminal
    // stays lent: the screen is drawn once, at the end.
    lent = terminal_.transfer && terminal_.transfer([&](const PrinterTerminal::Line& line) {
      while (offer == Offer::kAgain) offer = OfferFile(line);
    });
  } catch (ProgramExit& exit) {
    // A hang-up, SIGTERM or the end of the caller's time: the program ends
    // as it would anywhere, with the printout kept.
    const std::string kept = KeepPrintout();
    if (exit.message.empty() && exit.status != kExitNormal) {
      exit.message = PrinterMessage(
          "Device fault", destination_,
          exit.status == kExitHangUp   ? "the caller hung up during the transfer"
          : exit.status == kExitBreak  ? "the transfer was stopped by SIGINT"
                                       : "the transfer was stopped by SIGTERM");
    }
    exit.logDetail = kept;
    throw;
  }
  if (!lent) Fail(kExitFailure, "Device fault", "the caller's terminal has gone");
  if (offer == Offer::kCancelled) {
    Fail(kExitBreak, "Device fault", "the caller cancelled the transfer with Ctrl+C");
  }
  const auto outcome = static_cast<ZmodemSender::Outcome>(outcome_);
  if (outcome != ZmodemSender::Outcome::kDelivered) {
    Fail(kExitFailure, "Device fault", WhyNotDelivered(outcome));
  }
  printout_.clear();
}

ZmodemPrinterPort::Offer ZmodemPrinterPort::OfferFile(const PrinterTerminal::Line& line) {
  line.write(WaitNotice(name_));
  ZmodemSender sender(name_, printout_, static_cast<std::int64_t>(std::time(nullptr)), Now());
  bool cancelled = false;
  while (true) {
    if (std::string output = sender.TakeOutput(Now()); !output.empty()) line.write(output);
    if (sender.Finished()) break;
    const int timeout = sender.HasMoreToSend() ? 0 : MillisecondsUntil(*sender.Deadline());
    std::string heard;
    // Until the caller's program answers, the caller's time and idle
    // limits rule the wait; a transfer under way goes on to its end.
    const bool interrupted = line.listen(timeout, !sender.ReceiverAnswered(), heard);
    if (!sender.ReceiverAnswered()) {
      // What comes before the receiver's first header is typed by the
      // caller.
      for (const char byte : std::string_view(heard).substr(0, heard.find(kZdle))) {
        if (byte == kCtrlC) cancelled = true;
        if ((byte == 'R' || byte == 'r') && !cancelled) return Offer::kAgain;
      }
    }
    if (interrupted || cancelled) {
      cancelled = true;
      sender.Cancel();
      continue;  // the cancel goes out
    }
    sender.Receive(heard, Now());
    sender.Tick(Now());
  }
  outcome_ = static_cast<int>(sender.Result());
  return cancelled ? Offer::kCancelled : Offer::kDone;
}

std::string ZmodemPrinterPort::KeepPrintout() const {
  std::string folder = temporaryRoot_ + "/" + std::string(kKeptPrintoutPrefix) + "XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) {
    return "the printout could not be kept: " + std::string(std::strerror(errno));
  }
  const std::string path = folder + "/" + name_;
  const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  int error = file < 0 ? errno : 0;
  if (file >= 0) {
    // A plain file: the write never waits.
    if (const WriteResult result = WriteWatched(file, printout_, {}); !result.Written()) {
      error = result.error;
    }
    if (::close(file) != 0 && error == 0) error = errno;
  }
  if (error != 0) {
    // No part of the printout stays behind.
    ::unlink(path.c_str());
    ::rmdir(folder.c_str());
    return "the printout could not be kept: " + std::string(std::strerror(error));
  }
  return "the printout is kept in " + path;
}

void ZmodemPrinterPort::Fail(int status, std::string_view name, std::string detail) const {
  // The message reaches the caller's screen; the path on this machine goes
  // to the log only.
  throw ProgramExit{.status = status,
                    .message = PrinterMessage(name, destination_, detail),
                    .reason = ExitReason::kPrinterFault,
                    .logDetail = KeepPrintout()};
}

}  // namespace netmeridian
