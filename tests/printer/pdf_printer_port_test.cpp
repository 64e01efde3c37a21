/*
 * Prints byte strings through PdfPrinterPort and reads the finished PDFs back with pdftotext,
 * pdfinfo and pdffonts. Layout tests compare the extracted pages with pages spelled out by hand or
 * worked out by ExpectedPages. The others follow the file itself: a hidden pending file from the
 * first byte on, the final name once the port is closed or destroyed, and a ProgramExit when
 * printing fails. A PDF can be read only after that point, so the port is closed or out of scope
 * before a test opens its document. Tests work in a TempFolder, where a listing shows whatever a
 * port left behind.
 */
#include "printer/pdf_printer_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "forms/agreement_printout.h"
#include "printer/pdf_text.h"
#include "shell/printer.h"
#include "shell/program_exit.h"
#include "support/temp_folder.h"

namespace netmeridian {
namespace {

namespace fs = std::filesystem;
using test_support::ExpectedPages;
using test_support::PdfPages;
using test_support::PdfWordLines;
using test_support::RunCommand;
using test_support::TempFolder;

using Pages = std::vector<std::vector<std::string>>;

// Column 1 stands half an inch from the left edge: five 10-pitch columns.
constexpr int kMargin = 5;

// Close comes before the return, so a caller can hand the returned path straight to a PDF reader.
std::string Print(const std::string& path, const std::string& printout) {
  PdfPrinterPort port(path);
  port.Send(printout);
  port.Close();
  return path;
}

// Names come in directory order, unsorted, so comparing the whole list is reliable for at most one
// entry. Hidden files are listed too, which is how a pending file is seen.
std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(PdfPrinterPortTest, TypesetsEachFormFeedPageWithItsLinesAndColumns) {
  TempFolder folder;
  const std::string path = (folder.Path() / "printout.pdf").string();
  // DC2 takes no room, so the title's two spaces start in column 1.
  const std::string printout =
      "\x12  N E T M E R I D I A N\r\n"
      "\r\n"
      "Name: JANE Q PUBLIC\r\n"
      "      indented by six\r\n"
      "\r\n\r\n"
      "at column 41:                           X\r\n"
      "\f\r\n"
      "Second page, after the empty line that follows a form feed.\r\n"
      "\f\r\n"
      "Third page \xC9\xCD\xBB box corners\r\n";
  Print(path, printout);

  // Each text line gains the five margin columns: the title's two spaces become seven blanks, the
  // six of the indented line eleven. The empty line at the top of pages 2 and 3 does not show in
  // extracted text, so the word positions further down check it. Bytes C9 CD BB are box corners
  // and a bar in code page 437 and must come out as their Unicode characters.
  const Pages expected = {
      {"       N E T M E R I D I A N", "", "     Name: JANE Q PUBLIC", "           indented by six",
       "", "", "     at column 41:                           X"},
      {"     Second page, after the empty line that follows a form feed."},
      {"     Third page \u2554\u2550\u2557 box corners"},
  };
  EXPECT_EQ(PdfPages(path), expected);

  // The first line of a page stands at its top; a form feed's line end
  // leaves one empty line above the next page's text.
  const std::vector<std::string> words = PdfWordLines(path);
  // Stops here when no word was found, as front() on an empty vector is undefined.
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(words.front(), "1:0:N");
  EXPECT_NE(std::find(words.begin(), words.end(), "1:6:X"), words.end());
  EXPECT_NE(std::find(words.begin(), words.end(), "2:1:Second"), words.end());
  EXPECT_NE(std::find(words.begin(), words.end(), "3:1:Third"), words.end());
}

TEST(PdfPrinterPortTest, IsUsLetterWithTheMonospaceFontEmbedded) {
  TempFolder folder;
  const std::string path = Print((folder.Path() / "letter.pdf").string(), "Hello\r\n");
  const test_support::CommandResult info = RunCommand("pdfinfo '" + path + "'");
  ASSERT_EQ(info.status, 0);
  EXPECT_NE(info.output.find("Pages:           1\n"), std::string::npos) << info.output;
  // 8.5 by 11 inches at 72 points each.
  EXPECT_NE(info.output.find("Page size:       612 x 792 pts (letter)"), std::string::npos)
      << info.output;
  const test_support::CommandResult fonts = RunCommand("pdffonts '" + path + "'");
  ASSERT_EQ(fonts.status, 0);
  // An embedded subset can carry a prefix before the font's name, so the name is looked for
  // anywhere in the output.
  EXPECT_NE(fonts.output.find("DejaVuSansMono"), std::string::npos) << fonts.output;
}

TEST(PdfPrinterPortTest, StartsANewPageAfterSixtySixLines) {
  TempFolder folder;
  const std::string path = (folder.Path() / "long.pdf").string();
  std::string printout;
  // No form feed is sent, so the page break must come from the port's own line count: 792 points
  // at 12 per line hold 66 lines, which leaves 4 of the 70 for page 2.
  for (int line = 1; line <= 70; ++line) printout += "line " + std::to_string(line) + "\r\n";
  Print(path, printout);

  const Pages pages = PdfPages(path);
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[0].size(), 66u);
  EXPECT_EQ(pages[0].back(), "     line 66");
  EXPECT_EQ(pages[1], (std::vector<std::string>{"     line 67", "     line 68", "     line 69",
                                                "     line 70"}));
}

TEST(PdfPrinterPortTest, TheServiceAgreementComesOutPageForPage) {
  for (const char* accountType : {"LT", "REG"}) {
    SCOPED_TRACE(accountType);
    MemoryPrinterPort memory;
    Printer printer(memory);
    printer.PrinterSetWidth(75);
    PrintAgreementClauses(printer, accountType);
    // DC2 goes in front and a form feed with its line end behind. Only an empty line follows that
    // last form feed, so ExpectedPages drops the page, and the comparison fails if the PDF has an
    // extra blank sheet.
    const std::string printout = "\x12" + memory.Bytes() + "\f\r\n";

    const Pages expected = ExpectedPages(printout, kMargin);
    ASSERT_GE(expected.size(), 2u) << "the agreement has form feeds";
    // The port would break a longer page by itself, while ExpectedPages splits at form feeds
    // alone, so the two could no longer agree.
    for (const auto& page : expected) ASSERT_LE(page.size(), 66u);

    TempFolder folder;
    const std::string path = (folder.Path() / "agreement.pdf").string();
    Print(path, printout);
    EXPECT_EQ(PdfPages(path), expected);
  }
}

TEST(PdfPrinterPortTest, NothingStandsUnderTheNameUntilCloseAndTheFileIsPrivate) {
  TempFolder folder;
  const fs::path path = folder.Path() / "private.pdf";
  {
    PdfPrinterPort port(path.string());
    EXPECT_TRUE(FolderEntries(folder.Path()).empty()) << "no file before the first byte";
    port.Send("Password selected: SECRET\r\n");
    EXPECT_FALSE(fs::exists(path));
    const std::vector<std::string> pending = FolderEntries(folder.Path());
    ASSERT_EQ(pending.size(), 1u);
    // rfind with position 0 tests for a prefix; what follows the last dot is left open.
    EXPECT_EQ(pending[0].rfind(".private.pdf.", 0), 0u) << pending[0];
    struct stat status {};
    ASSERT_EQ(::stat((folder.Path() / pending[0]).c_str(), &status), 0);
    // The mask drops the file type bits. Owner-only access matters before Close as well, since the
    // password is already in the printout.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // Locked while it is written, so no other run takes it for a stale one.
    const int other = ::open((folder.Path() / pending[0]).c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    // flock locks belong to the open file description, so a second open conflicts even within this
    // process. LOCK_NB makes the call fail instead of waiting forever for the port's lock.
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
    port.Close();
  }
  // Checked after the port's destructor has run as well, so neither Close nor destruction may
  // leave the hidden file behind.
  EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"private.pdf"});
  struct stat status {};
  ASSERT_EQ(::stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_EQ(PdfPages(path.string()), (Pages{{"     Password selected: SECRET"}}));
}

TEST(PdfPrinterPortTest, ADestroyedPortStillCompletesTheDocument) {
  TempFolder folder;
  const fs::path path = folder.Path() / "unwound.pdf";
  try {
    PdfPrinterPort port(path.string());
    port.Send("Printed before the program ended\r\n");
    // Unwinding destroys the port without a call to Close, so the destructor alone has to finish
    // the document before the handler is reached.
    throw ProgramExit{kExitBreak, ""};
  } catch (const ProgramExit&) {
  }
  EXPECT_EQ(PdfPages(path.string()), (Pages{{"     Printed before the program ended"}}));
  EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"unwound.pdf"});
}

TEST(PdfPrinterPortTest, ARunThatPrintsNothingLeavesAnEarlierFileAlone) {
  TempFolder folder;
  const std::string earlier = folder.Write("old.pdf", "an earlier printout");
  // Nothing is sent, once with an explicit Close and once with the destructor alone; neither may
  // replace or truncate the file.
  PdfPrinterPort(earlier).Close();
  { PdfPrinterPort unused(earlier); }
  EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>{"old.pdf"});
  EXPECT_EQ(fs::file_size(earlier), std::string("an earlier printout").size());
}

// The message a ProgramExit of status 1 carries, or a failure.
template <typename Body>
std::string FailureOf(Body body) {
  try {
    body();
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, kExitFailure);
    return exit.message;
  }
  // ADD_FAILURE records the failure and carries on, which a function returning a string needs; the
  // ASSERT macros return without a value.
  ADD_FAILURE() << "no printer failure was reported";
  return "";
}

TEST(PdfPrinterPortTest, AFolderOrNameThatCannotHoldThePdfEndsTheProgramAtOnce) {
  TempFolder folder;
  fs::create_directory(folder.Path() / "taken.pdf");
  const std::string missing = (folder.Path() / "no-such-folder" / "out.pdf").string();
  const std::string directory = (folder.Path() / "taken.pdf").string();
  // Nothing is sent, so the constructor itself has to find the problem.
  EXPECT_EQ(FailureOf([&] { PdfPrinterPort port(missing); }),
            "Device unavailable (printer " + missing + ": No such file or directory)");
  EXPECT_EQ(FailureOf([&] { PdfPrinterPort port(directory); }),
            "Device unavailable (printer " + directory + ": Is a directory)");
}

// Cairo is loaded when the port is created: one that is missing, or a
// library that is not cairo, is a printer that cannot be used, reported
// at once and leaving no file.
TEST(PdfPrinterPortTest, ACairoThatCannotBeLoadedIsAnUnavailablePrinter) {
  // The first library does not exist, so loading fails. The second is the C math library, which
  // loads but lacks cairo's functions, so the symbol lookup fails.
  const struct {
    const char* library;
    const char* loaderSays;  // part of the dynamic loader's own words
  } cases[] = {
      {"libnetmeridian-no-such-cairo.so.2", "libnetmeridian-no-such-cairo.so.2: cannot open"},
      {"libm.so.6", "undefined symbol: cairo_"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.library);
    TempFolder folder;
    const std::string path = (folder.Path() / "out.pdf").string();
    const std::string message = FailureOf([&] { PdfPrinterPort port(path, nullptr, test.library); });
    const std::string start =
        "Device unavailable (printer " + path + ": cannot load " + test.library + ": ";
    EXPECT_EQ(message.rfind(start, 0), 0u) << message;
    // The search starts behind the port's own prefix, so only the loader's words can match.
    EXPECT_NE(message.find(test.loaderSays, start.size()), std::string::npos) << message;
    EXPECT_EQ(message.back(), ')') << message;
    EXPECT_TRUE(FolderEntries(folder.Path()).empty());
  }
}

// A file size limit makes the writes fail as a full disk would.
class FileSizeLimit {
 public:
  // Only the soft limit is lowered; the hard limit stays, so the destructor may raise it again
  // without privileges. The limit holds for the whole process, so the object should live briefly.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    // By default SIGXFSZ ends the process. Once ignored, the write returns EFBIG, "File too
    // large". This is set before the limit takes effect.
    previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  sighandler_t previousHandler_ = SIG_DFL;
};

TEST(PdfPrinterPortTest, AWriteThatFailsIsReportedAndLeavesNoFile) {
  TempFolder folder;
  const std::string path = (folder.Path() / "full.pdf").string();
  std::string page;
  for (int line = 0; line < 60; ++line) page += "A line of printout that takes up room\r\n";
  const std::string message = FailureOf([&] {
    // Declared before the port so that it is destroyed after it: the port's cleanup still runs
    // under the limit, which is lifted before the message is checked.
    FileSizeLimit limit(4096);
    PdfPrinterPort port(path);
    // Each sheet is 60 lines of 39 bytes and a form feed, 2341 bytes, so 46820 in all. The failure
    // may surface in a Send or in Close; both are inside the lambda.
    for (int sheet = 0; sheet < 20; ++sheet) port.Send(page + "\f");
    port.Close();
  });
  EXPECT_EQ(message, "Out of paper (printer " + path + ": File too large)");
  EXPECT_TRUE(FolderEntries(folder.Path()).empty());
}

}  // namespace
}  // namespace netmeridian
