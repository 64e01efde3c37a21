/*
 * Turns the text of a printer setting into an open port. The form of the text alone decides its
 * kind, and both the check for over-long names and the choice of port class go by that same
 * classification, so they cannot disagree. OpenPrinterPort runs the check first, then builds the
 * port and hands its ownership to the caller. The remaining functions read the destination and the
 * timeout from the environment, filling in defaults.
 */
#include "printer/printer_destination.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "printer/device_printer_port.h"
#include "printer/pipe_printer_port.h"
#include "printer/printer_folder.h"
#include "printer/printer_messages.h"
#include "printer/stale_temporary_files.h"
#include "printer/terminal_printer_port.h"
#include "printer/zmodem_printer_port.h"
#include "shell/environment.h"
#include "shell/program_exit.h"
#ifdef NETMERIDIAN_PDF
#include "printer/pdf_printer_port.h"
#endif

namespace netmeridian {

namespace {

// A device or file: every Send has been written out by the time it
// returns; Close ends the job and gives up its lock.
class DeviceDestination : public ClosablePrinterPort {
 public:
  DeviceDestination(const std::string& destination, PrinterWait& wait)
      : device_(destination, wait) {}

  void Send(std::string_view bytes) override { device_.Send(bytes); }
  void Close() override { device_.Close(); }

 private:
  DevicePrinterPort device_;
};


// A name longer than the system allows could only fail with the first byte
// printed: refused at start, as a setting that cannot work (status 2).
void RefuseOverLongNames(const std::string& destination) {
  // Stays empty while the name fits; each case only fills it in, so the one throw below serves
  // them all.
  std::string problem;
  switch (ClassifyPrinterDestination(destination)) {
    case PrinterDestinationKind::kDevice:
      problem = OverLongNameProblem(destination);
      break;
    case PrinterDestinationKind::kPdf:
      // The document is first written beside its final place as ".<name>.XXXXXX", so a name that
      // fits by itself can still be refused for its temporary file.
      problem = OverLongNameProblem(destination, kTemporaryNameExtra);
      break;
    case PrinterDestinationKind::kZmodem: {
      // The caller's receiver makes a file of that name, and so does the
      // program beside it: a name no file system of either side takes.
      const std::size_t length = destination.size() - std::string_view("zmodem:").size();
      // The subtraction cannot wrap, since this kind is only given to text that starts with the
      // prefix. With a NAME_MAX of 255, a destination of 263 characters leaves a name of 256 and
      // is refused.
      if (length > NAME_MAX) {
        problem = "the name the caller receives (" + std::to_string(length) +
                  " characters) is longer than the " + std::to_string(NAME_MAX) +
                  " characters a file name may have";
      }
      break;
    }
    // Neither kind names a file, so there is no length to check.
    case PrinterDestinationKind::kCommand:
    case PrinterDestinationKind::kTerminal:
      break;
  }
  if (!problem.empty()) {
    throw ProgramExit{kExitUsage, "NETMERIDIAN_PRINTER: " + problem, ExitReason::kBadSetting};
  }
}

}  // namespace

bool HasPdfSuffix(std::string_view name) {
  constexpr std::string_view kSuffix = ".pdf";
  // Without this, a shorter name would wrap the subtraction below and make substr throw.
  if (name.size() < kSuffix.size()) return false;
  const std::string_view end = name.substr(name.size() - kSuffix.size());
  return std::equal(end.begin(), end.end(), kSuffix.begin(), [](char left, char right) {
    // The cast matters for bytes of 128 and more: tolower is undefined for a negative char.
    return std::tolower(static_cast<unsigned char>(left)) == right;
  });
}

PrinterDestinationKind ClassifyPrinterDestination(std::string_view destination) {
  // The prefixes are tested before the suffix, so "|cat > out.pdf" is a command and
  // "zmodem:report.pdf" a transfer, not PDFs. An empty text falls through to kDevice.
  if (!destination.empty() && destination.front() == '|') return PrinterDestinationKind::kCommand;
  if (destination.starts_with("terminal:")) return PrinterDestinationKind::kTerminal;
  if (destination.starts_with("zmodem:")) return PrinterDestinationKind::kZmodem;
  if (HasPdfSuffix(destination)) return PrinterDestinationKind::kPdf;
  return PrinterDestinationKind::kDevice;
}

std::unique_ptr<ClosablePrinterPort> OpenPrinterPort(const std::string& destination,
                                                     PrinterWait& wait,
                                                     PrinterTerminal& terminal) {
  RefuseOverLongNames(destination);
  switch (ClassifyPrinterDestination(destination)) {
    case PrinterDestinationKind::kTerminal:
      return std::make_unique<TerminalPrinterPort>(destination, terminal);
    case PrinterDestinationKind::kZmodem:
      return std::make_unique<ZmodemPrinterPort>(destination, terminal);
    case PrinterDestinationKind::kCommand:
      // Drops the "|", which the port puts back for its messages. A lone "|" leaves an empty
      // command, which the port's constructor refuses.
      return std::make_unique<PipePrinterPort>(destination.substr(1), wait);
    case PrinterDestinationKind::kPdf:
#ifdef NETMERIDIAN_PDF
      return std::make_unique<PdfPrinterPort>(destination, &wait);
#else
      // The name is still classified as a PDF in such a build, so it is refused here instead of
      // receiving plain printer bytes as a device or file.
      throw ProgramExit{
          kExitFailure,
          PrinterMessage("Device unavailable", destination, "this build has no PDF output"),
          ExitReason::kPrinterFault};
#endif
    case PrinterDestinationKind::kDevice:
      break;
  }
  return std::make_unique<DeviceDestination>(destination, wait);
}

std::chrono::seconds PrinterTimeoutFrom(std::optional<std::string_view> value) {
  return SecondsSetting("NETMERIDIAN_PRINTER_TIMEOUT", value, PrinterWait::kDefaultTimeout);
}

std::chrono::seconds PrinterTimeoutFromEnvironment() {
  const std::optional<std::string> value = EnvironmentValue("NETMERIDIAN_PRINTER_TIMEOUT");
  // The view points into the local string, which outlives the call; only a number of seconds is
  // returned.
  return PrinterTimeoutFrom(value ? std::optional<std::string_view>(*value) : std::nullopt);
}

std::string PrinterDestinationFromEnvironment() {
  const char* value = std::getenv("NETMERIDIAN_PRINTER");
  if (value != nullptr && *value != '\0') return value;
  return "printer.txt";
}

}  // namespace netmeridian
