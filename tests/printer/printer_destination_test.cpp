#include "printer/printer_destination.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#ifdef NETMERIDIAN_PDF
#include "printer/pdf_text.h"
#endif
#include "shell/program_exit.h"
#include "support/temp_folder.h"

namespace netmeridian {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;


TEST(PrinterDestinationTest, TheValueSaysWhichKindOfPrinterItNames) {
  const struct {
    const char* destination;
    PrinterDestinationKind kind;
  } cases[] = {
      {"/dev/usb/lp0", PrinterDestinationKind::kDevice},
      {"printer.txt", PrinterDestinationKind::kDevice},
      {"report.pdf.txt", PrinterDestinationKind::kDevice},
      {"pdf", PrinterDestinationKind::kDevice},
      {"lp|cat", PrinterDestinationKind::kDevice},
      {"|lp -o raw", PrinterDestinationKind::kCommand},
      {"|cat > out.pdf", PrinterDestinationKind::kCommand},
      {"out.pdf", PrinterDestinationKind::kPdf},
      {"/home/callers/Application.PDF", PrinterDestinationKind::kPdf},
      {"dir with spaces/x.Pdf", PrinterDestinationKind::kPdf},
      {"terminal:", PrinterDestinationKind::kTerminal},
      {"terminal:lp0", PrinterDestinationKind::kTerminal},  // refused when opened
      {"zmodem:application.txt", PrinterDestinationKind::kZmodem},
      {"zmodem:forms.pdf", PrinterDestinationKind::kZmodem},
      {"zmodem:", PrinterDestinationKind::kZmodem},
      // Files that are really named so.
      {"./terminal:", PrinterDestinationKind::kDevice},
      {"./zmodem:application.txt", PrinterDestinationKind::kDevice},
      {"Terminal:", PrinterDestinationKind::kDevice},
      {"/srv/zmodem:x", PrinterDestinationKind::kDevice},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(ClassifyPrinterDestination(test.destination), test.kind) << test.destination;
  }
}

#ifdef NETMERIDIAN_PDF
// Each kind, opened through the factory, prints the same bytes where it
// should: appended to a file, through a command, typeset in a PDF.
TEST(PrinterDestinationTest, OpenPrinterPortPrintsToEachKind) {
  PrinterWait printerWait;
  PrinterTerminal printerTerminal;
  TempFolder folder;
  const std::string file = folder.Write("printer.txt", "earlier\r\n");
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  const std::string piped = (folder.Path() / "piped.txt").string();
  const std::string pdf = (folder.Path() / "printout.pdf").string();
  const std::string namedLikeATerminal = (folder.Path() / "terminal:").string();
  for (const std::string& destination :
       {file, "|cat > '" + piped + "'", pdf, namedLikeATerminal}) {
    SCOPED_TRACE(destination);
    std::unique_ptr<ClosablePrinterPort> port =
        OpenPrinterPort(destination, printerWait, printerTerminal);
    port->Send("Thank you for selecting Netmeridian!\r\n\f\r\n");
    port->Close();
    port->Close();  // a second Close does nothing
  }
  EXPECT_EQ(test_support::ReadFileBytes(file), "earlier\r\nThank you for selecting Netmeridian!\r\n\f\r\n");
  EXPECT_EQ(test_support::ReadFileBytes(piped), "Thank you for selecting Netmeridian!\r\n\f\r\n");
  EXPECT_EQ(test_support::ReadFileBytes(namedLikeATerminal),
            "Thank you for selecting Netmeridian!\r\n\f\r\n");
  EXPECT_EQ(test_support::PdfPages(pdf),
            (std::vector<std::vector<std::string>>{{"     Thank you for selecting Netmeridian!"}}));
}

#else
// A build without PDF output refuses a PDF destination at start, saying why.
TEST(PrinterDestinationTest, APdfIsRefusedByABuildWithoutPdfOutput) {
  PrinterWait printerWait;
  PrinterTerminal printerTerminal;
  try {
    OpenPrinterPort("printout.pdf", printerWait, printerTerminal);
    ADD_FAILURE() << "a PDF destination was accepted";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, kExitFailure);
    EXPECT_EQ(exit.message,
              "Device unavailable (printer printout.pdf: this build has no PDF output)");
  }
}
#endif

TEST(PrinterDestinationTest, TheTimeoutIsAWholeNumberOfSeconds) {
  using std::chrono::seconds;
  const struct {
    const char* value;
    std::optional<seconds> timeout;
  } cases[] = {
      {nullptr, seconds(60)}, {"", seconds(60)},   {"1", seconds(1)},
      {"90", seconds(90)},    {"0", seconds(0)},   {"86400", seconds(86400)},
      {"86401", std::nullopt}, {"-5", std::nullopt}, {"1.5", std::nullopt},
      {"10s", std::nullopt},  {" 10", std::nullopt}, {"99999999999999999999", std::nullopt},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.value != nullptr ? test.value : "(unset)");
    EXPECT_EQ(ParsePrinterTimeout(test.value), test.timeout);
  }
}

}  // namespace
}  // namespace netmeridian
