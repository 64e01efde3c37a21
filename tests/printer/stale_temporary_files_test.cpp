/*
 * Checks how temporary PDF files are named and which leftovers are removed from a folder. The
 * first test covers the name pattern alone; the second fills a real folder with files that each
 * differ in one respect, runs the removal once and compares what is left.
 */
#include "printer/stale_temporary_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace netmeridian {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

TEST(StaleTemporaryFilesTest, TheNamingIsADotTheDocumentsNameAndSixCharacters) {
  // The folder stays in front and only the last part of the path gets the dot. The name grows by 8
  // characters: a leading dot, a second dot and the six X, the form mkstemp takes.
  EXPECT_EQ(TemporaryTemplateFor("printouts/application.pdf"), "printouts/.application.pdf.XXXXXX");
  EXPECT_EQ(TemporaryTemplateFor("x.PDF"), ".x.PDF.XXXXXX");
  // The ending takes letters and digits only, exactly six of them. ".pdf" matches in any case and
  // needs at least one character of a name before it, so "..pdf.Ab12Cd" does not match.
  const struct {
    const char* name;
    bool matches;
  } cases[] = {
      {".application.pdf.Ab12Cd", true}, {".20261224-101500-77.PDF.zzzzzz", true},
      {".a.pdf.000000", true},           {"application.pdf.Ab12Cd", false},
      {".application.pdf.Ab12C", false}, {".application.pdf.Ab12Cde", false},
      {".application.txt.Ab12Cd", false}, {"..pdf.Ab12Cd", false},
      {".application.pdf.Ab-2Cd", false}, {".application.pdfAb12Cd", false},
  };
  for (const auto& test : cases) EXPECT_EQ(IsPdfTemporaryName(test.name), test.matches) << test.name;
}

// Sorted, because a directory iterator gives its entries in no specified order.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Only what a killed run of this program leaves is taken: its naming, its
// user, private, empty or a PDF's start, and locked by nobody.
TEST(StaleTemporaryFilesTest, OnlyUnlockedPrivateTemporaryPdfsAreRemoved) {
  TempFolder folder;
  const auto make = [&](const std::string& name, const std::string& content, mode_t mode) {
    const std::string path = folder.Write(name, content);
    ::chmod(path.c_str(), mode);
    return path;
  };
  // This file and the next meet every condition and must go. Each later entry misses one: a lock,
  // private permissions, a PDF's start, the name pattern, or being a regular file.
  make(".killed.pdf.Ab12Cd", "%PDF-1.5\n%partial", 0600);
  make(".killed-early.pdf.Zz99Yy", "", 0600);
  const std::string held = make(".printing.pdf.Qq11Ww", "%PDF-1.5\n", 0600);
  make(".shared.pdf.Rr22Tt", "%PDF-1.5\n", 0644);
  make(".notes.pdf.Ss33Uu", "not a PDF", 0600);
  make(".notes.txt.Tt44Vv", "", 0600);
  make("kept.pdf", "%PDF-1.5\n", 0600);
  fs::create_directory(folder.Path() / ".folder.pdf.Uu55Xx");

  // Another run writing its document holds the lock.
  const int writer = ::open(held.c_str(), O_RDONLY);
  ASSERT_GE(writer, 0);
  // A flock lock belongs to the open file description, so one taken here conflicts with a second
  // open of the same file even within this process. It must be held until the removal has run.
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  RemoveStaleTemporaryFiles(folder.Path().string());
  ::close(writer);

  EXPECT_EQ(Entries(folder.Path()),
            (std::vector<std::string>{".folder.pdf.Uu55Xx", ".notes.pdf.Ss33Uu", ".notes.txt.Tt44Vv",
                                      ".printing.pdf.Qq11Ww", ".shared.pdf.Rr22Tt", "kept.pdf"}));
}

}  // namespace
}  // namespace netmeridian
