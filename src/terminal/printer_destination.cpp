/*
 * Turns a destination string into a printer port that the caller owns, sends to and closes. The
 * kind is chosen from the text alone, without a look at the file system, and OpenPrinterPort
 * builds the port that matches it.
 */
#include "terminal/printer_destination.h"

#include <algorithm>
#include <cctype>

#include "terminal/device_printer_port.h"
#include "terminal/pdf_printer_port.h"
#include "terminal/pipe_printer_port.h"

namespace netmeridian {

namespace {

// A device or file needs no end of its own: every Send has been written out
// by the time it returns.
class DeviceDestination : public ClosablePrinterPort {
 public:
  explicit DeviceDestination(const std::string& destination) : device_(destination) {}

  void Send(std::string_view bytes) override { device_.Send(bytes); }
  void Close() override {}

 private:
  DevicePrinterPort device_;
};

bool EndsWithPdf(std::string_view destination) {
  constexpr std::string_view kSuffix = ".pdf";
  // For "lp" the subtraction below would be 2 - 4, which wraps around and makes substr throw.
  if (destination.size() < kSuffix.size()) return false;
  const std::string_view end = destination.substr(destination.size() - kSuffix.size());
  // Only the destination's letters are lowered, so "OUT.PDF" matches as long as kSuffix itself
  // stays in lower case.
  return std::equal(end.begin(), end.end(), kSuffix.begin(), [](char left, char right) {
    return std::tolower(static_cast<unsigned char>(left)) == right;
  });
}

}  // namespace

PrinterDestinationKind ClassifyPrinterDestination(std::string_view destination) {
  // Tested before the suffix, so "|cat > out.pdf" is a command and not a PDF file.
  if (!destination.empty() && destination.front() == '|') return PrinterDestinationKind::kCommand;
  if (EndsWithPdf(destination)) return PrinterDestinationKind::kPdf;
  return PrinterDestinationKind::kDevice;
}

std::unique_ptr<ClosablePrinterPort> OpenPrinterPort(const std::string& destination) {
  switch (ClassifyPrinterDestination(destination)) {
    case PrinterDestinationKind::kCommand:
      return std::make_unique<PipePrinterPort>(destination.substr(1));
    case PrinterDestinationKind::kPdf:
      return std::make_unique<PdfPrinterPort>(destination);
    case PrinterDestinationKind::kDevice:
      break;
  }
  return std::make_unique<DeviceDestination>(destination);
}

}  // namespace netmeridian
