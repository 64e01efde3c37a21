/*
 * Pins down how the text of the printer setting becomes a working printer port, or a refusal at
 * start. The text alone decides the kind, and the factory then opens the matching port, which
 * takes bytes through Send and must be closed before its output is read back. Refusals arrive as a
 * ProgramExit, whose status and message are compared. The timeout setting is read separately and
 * gets the same treatment, with its accepted range tried at both ends.
 */
#include "printer/printer_destination.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#ifdef NETMERIDIAN_PDF
#include "printer/pdf_text.h"
#endif
#include <climits>

#include "shell/program_exit.h"
#include "support/program_end.h"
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
  // The single quotes around this path in the command below keep it one word for the shell.
  const std::string piped = (folder.Path() / "piped.txt").string();
  const std::string pdf = (folder.Path() / "printout.pdf").string();
  // The full path starts with the folder, not with the prefix, so this is an ordinary file despite
  // its last part.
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
  // The earlier line must survive, which shows that the port appends instead of truncating.
  EXPECT_EQ(test_support::ReadFileBytes(file), "earlier\r\nThank you for selecting Netmeridian!\r\n\f\r\n");
  EXPECT_EQ(test_support::ReadFileBytes(piped), "Thank you for selecting Netmeridian!\r\n\f\r\n");
  EXPECT_EQ(test_support::ReadFileBytes(namedLikeATerminal),
            "Thank you for selecting Netmeridian!\r\n\f\r\n");
  // One page is expected: the form feed at the end, with only a line end after it, must not start
  // a second, blank page.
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
    // Reached only when the call above returns instead of throwing.
    ADD_FAILURE() << "a PDF destination was accepted";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, kExitFailure);
    EXPECT_EQ(exit.message,
              "Device unavailable (printer printout.pdf: this build has no PDF output)");
  }
}
#endif

// A name that no file system here takes is refused at start, naming the
// setting, instead of failing with the first byte printed. A PDF's name
// must leave room for its temporary file's eight more characters.
TEST(PrinterDestinationTest, NamesLongerThanTheSystemAllowsAreRefusedAtStart) {
  PrinterWait printerWait;
  PrinterTerminal printerTerminal;
  TempFolder folder;
  const std::string in = folder.Path().string() + "/";
  // Each folder name has 200 characters, below the limit of 255 for one name, so only the whole
  // path can be at fault. With a start of 20 characters and a PATH_MAX of 4096, 21 rounds give 20
  // + 21 * 201 = 4241 characters before the file name is added.
  const std::string deep = [&] {
    std::string path = in;
    while (path.size() < PATH_MAX) path += std::string(200, 'd') + "/";
    return path + "printer.txt";
  }();
  struct Case {
    std::string destination;
    const char* problem;  // empty: accepted
  };
  // The limit is tried on both sides: 255 characters pass, 256 do not, and a folder's name counts
  // like a file's. For a PDF, 250 + 4 = 254 would fit alone, but 254 + 8 = 262 does not. For
  // zmodem: only the part after the prefix is counted.
  const Case cases[] = {
      {in + std::string(300, 'p'), "(300 characters) is longer than the 255 characters a name"},
      {in + std::string(256, 'p'), "(256 characters) is longer than the 255 characters a name"},
      {in + std::string(255, 'p'), ""},
      {in + std::string(256, 'f') + "/printer.txt", "(256 characters) is longer than the 255"},
      {deep, "the path ("},
      {in + std::string(250, 'a') + ".pdf",
       "(254 characters) and the 8 characters its temporary file adds are longer than the 255"},
      {in + std::string(300, 'a') + ".pdf", "(304 characters) and the 8 characters"},
      {"zmodem:" + std::string(256, 'z'),
       "the name the caller receives (256 characters) is longer than the 255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination.substr(0, 80));
    const std::optional<ProgramExit> end =
        test_support::EndOf([&] { OpenPrinterPort(c.destination, printerWait, printerTerminal); });
    // The message is streamed only when the expectation fails, and then end holds a value, so
    // reading it here is sound.
    if (*c.problem == '\0') {
      EXPECT_FALSE(end.has_value()) << end->message;
      continue;
    }
    // Must be an ASSERT, since the lines below read through end.
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, kExitUsage);
    EXPECT_TRUE(end->message.starts_with("NETMERIDIAN_PRINTER: ")) << end->message;
    // Only a part is compared, because the length of the temporary folder's path differs between
    // machines; the row for the deep path therefore stops before its number.
    EXPECT_NE(end->message.find(c.problem), std::string::npos) << end->message;
  }
}

// Unset and empty both mean 60 seconds. Zero is a valid value, 86400 (24 * 60 * 60) is the last
// one accepted, and a number too big for an integer is refused with the same message as 86401.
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
    // A string_view must not be built from a null pointer, so the unset case becomes nullopt
    // first.
    const std::optional<std::string_view> value =
        test.value != nullptr ? std::optional<std::string_view>(test.value) : std::nullopt;
    // Stays empty when PrinterTimeoutFrom throws, as the assignment is then never made; one
    // comparison below thus serves accepted and refused values.
    std::optional<seconds> timeout;
    const std::optional<ProgramExit> end =
        test_support::EndOf([&] { timeout = PrinterTimeoutFrom(value); });
    EXPECT_EQ(timeout, test.timeout);
    // This asks whether a timeout is expected, not whether it is above zero, so the row for 0
    // seconds also ends here.
    if (test.timeout) continue;
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(end->status, kExitUsage);
    EXPECT_EQ(end->reason, ExitReason::kBadSetting);
    // The value cannot be null at this point: the unset row expects a timeout and has already
    // moved on.
    EXPECT_EQ(end->message, "NETMERIDIAN_PRINTER_TIMEOUT=" + std::string(test.value) +
                                ": not a whole number of seconds from 0 (no limit) to 86400");
  }
}

}  // namespace
}  // namespace netmeridian
