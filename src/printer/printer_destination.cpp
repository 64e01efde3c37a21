#include "printer/printer_destination.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "printer/device_printer_port.h"
#include "printer/pipe_printer_port.h"
#include "printer/printer_messages.h"
#include "printer/terminal_printer_port.h"
#include "printer/zmodem_printer_port.h"
#include "shell/program_exit.h"
#ifdef NETMERIDIAN_PDF
#include "printer/pdf_printer_port.h"
#endif

namespace netmeridian {

namespace {

// A device or file needs no end of its own: every Send has been written out
// by the time it returns.
class DeviceDestination : public ClosablePrinterPort {
 public:
  DeviceDestination(const std::string& destination, PrinterWait& wait)
      : device_(destination, wait) {}

  void Send(std::string_view bytes) override { device_.Send(bytes); }
  void Close() override {}

 private:
  DevicePrinterPort device_;
};

bool EndsWithPdf(std::string_view destination) {
  constexpr std::string_view kSuffix = ".pdf";
  if (destination.size() < kSuffix.size()) return false;
  const std::string_view end = destination.substr(destination.size() - kSuffix.size());
  return std::equal(end.begin(), end.end(), kSuffix.begin(), [](char left, char right) {
    return std::tolower(static_cast<unsigned char>(left)) == right;
  });
}

}  // namespace

PrinterDestinationKind ClassifyPrinterDestination(std::string_view destination) {
  if (!destination.empty() && destination.front() == '|') return PrinterDestinationKind::kCommand;
  if (destination.starts_with("terminal:")) return PrinterDestinationKind::kTerminal;
  if (destination.starts_with("zmodem:")) return PrinterDestinationKind::kZmodem;
  if (EndsWithPdf(destination)) return PrinterDestinationKind::kPdf;
  return PrinterDestinationKind::kDevice;
}

std::unique_ptr<ClosablePrinterPort> OpenPrinterPort(const std::string& destination,
                                                     PrinterWait& wait,
                                                     PrinterTerminal& terminal) {
  switch (ClassifyPrinterDestination(destination)) {
    case PrinterDestinationKind::kTerminal:
      return std::make_unique<TerminalPrinterPort>(destination, terminal);
    case PrinterDestinationKind::kZmodem:
      return std::make_unique<ZmodemPrinterPort>(destination, terminal, wait);
    case PrinterDestinationKind::kCommand:
      return std::make_unique<PipePrinterPort>(destination.substr(1), wait);
    case PrinterDestinationKind::kPdf:
#ifdef NETMERIDIAN_PDF
      return std::make_unique<PdfPrinterPort>(destination);
#else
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

std::string PrinterDestinationFromEnvironment() {
  const char* value = std::getenv("NETMERIDIAN_PRINTER");
  if (value != nullptr && *value != '\0') return value;
  return "printer.txt";
}

}  // namespace netmeridian
