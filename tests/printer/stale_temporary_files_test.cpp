/*
 * Checks which leftovers of earlier runs are cleared from a folder and, above all, which are left
 * alone. Two cleanups are covered: temporary PDF files that a killed run did not finish, and
 * folders with printouts kept for a week. Each test fills a scratch folder with entries that
 * qualify and near misses, runs the cleanup once over the whole folder and then looks at what
 * remains. File modes, locks and modification times count as much as names, so they are set before
 * the cleanup runs.
 */
#include "printer/stale_temporary_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace netmeridian {
namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

// The template adds a dot in front, a dot behind and six characters, eight in all, and leaves the
// folder part as it is. The matcher wants exactly six letters or digits after the last dot, so
// five, seven or a hyphen fail, and it wants a name before .pdf, so "..pdf.Ab12Cd" fails too.
TEST(StaleTemporaryFilesTest, TheNamingIsADotTheDocumentsNameAndSixCharacters) {
  EXPECT_EQ(TemporaryTemplateFor("printouts/application.pdf"), "printouts/.application.pdf.XXXXXX");
  EXPECT_EQ(TemporaryTemplateFor("x.PDF"), ".x.PDF.XXXXXX");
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

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no fixed order, so the names are sorted to be comparable with a
  // literal list.
  std::sort(names.begin(), names.end());
  return names;
}

// Only what a killed run of this program leaves is taken: its naming, its
// user, private, empty or a PDF's start, and locked by nobody.
TEST(StaleTemporaryFilesTest, OnlyUnlockedPrivateTemporaryPdfsAreRemoved) {
  TempFolder folder;
  // The mode is set by chmod after writing, so the umask of whoever runs the tests has no
  // influence on it.
  const auto make = [&](const std::string& name, const std::string& content, mode_t mode) {
    const std::string path = folder.Write(name, content);
    ::chmod(path.c_str(), mode);
    return path;
  };
  make(".killed.pdf.Ab12Cd", "%PDF-1.5\n%partial", 0600);
  make(".killed-early.pdf.Zz99Yy", "", 0600);
  const std::string held = make(".printing.pdf.Qq11Ww", "%PDF-1.5\n", 0600);
  // From here on each entry misses a condition: readable by others, content that is no PDF,
  // another ending, no temporary name, and a folder instead of a file.
  make(".shared.pdf.Rr22Tt", "%PDF-1.5\n", 0644);
  make(".notes.pdf.Ss33Uu", "not a PDF", 0600);
  make(".notes.txt.Tt44Vv", "", 0600);
  make("kept.pdf", "%PDF-1.5\n", 0600);
  fs::create_directory(folder.Path() / ".folder.pdf.Uu55Xx");

  // Another run writing its document holds the lock.
  const int writer = ::open(held.c_str(), O_RDONLY);
  ASSERT_GE(writer, 0);
  // A flock belongs to the opening of the file, not to the process. The cleanup opens the file
  // anew, so this lock stops it even though both run in the same process. The descriptor must stay
  // open until the cleanup has returned, as closing it gives up the lock.
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  RemoveStaleTemporaryFiles(folder.Path().string());
  ::close(writer);

  EXPECT_EQ(Entries(folder.Path()),
            (std::vector<std::string>{".folder.pdf.Uu55Xx", ".notes.pdf.Ss33Uu", ".notes.txt.Tt44Vv",
                                      ".printing.pdf.Qq11Ww", ".shared.pdf.Rr22Tt", "kept.pdf"}));
}


// A printout that did not reach the caller by ZMODEM stays a week in its
// private folder; a later run removes it then, and nothing else.
TEST(StaleTemporaryFilesTest, KeptPrintoutsGoOnceAWeekOld) {
  constexpr auto kWeek = std::chrono::hours(7 * 24);
  struct Case {
    const char* folder;
    std::chrono::hours age;
    fs::perms folderMode;
    fs::perms fileMode;
    bool otherFile;  // a second entry, a folder, besides the printout
    bool removed;
  };
  const fs::perms owner = fs::perms::owner_all;
  const fs::perms private600 = fs::perms::owner_read | fs::perms::owner_write;
  // The first two rows lie an hour on either side of the week. The others are two weeks old, so
  // age alone would let them go, and each is held back by one thing: folder mode, file mode, a
  // second entry, seven characters instead of six, or another prefix.
  const Case cases[] = {
      {"netmeridian-print-Ab12Cd", kWeek + std::chrono::hours(1), owner, private600, false, true},
      {"netmeridian-print-Ef34Gh", kWeek - std::chrono::hours(1), owner, private600, false, false},
      {"netmeridian-print-Ij56Kl", kWeek * 2, owner | fs::perms::group_read, private600, false,
       false},
      {"netmeridian-print-Mn78Op", kWeek * 2, owner, private600 | fs::perms::others_read, false,
       false},
      {"netmeridian-print-Qr90St", kWeek * 2, owner, private600, true, false},
      {"netmeridian-print-toolong", kWeek * 2, owner, private600, false, false},
      {"other-print-Uv12Wx", kWeek * 2, owner, private600, false, false},
  };
  TempFolder root;
  // Uses the clock of file_time_type itself, so the result goes to last_write_time without
  // conversion.
  const auto then = [](std::chrono::hours age) {
    return fs::file_time_type::clock::now() - age;
  };
  for (const Case& test : cases) {
    const fs::path folder = root.Path() / test.folder;
    fs::create_directory(folder);
    const fs::path file = folder / "application.txt";
    std::ofstream(file) << "the printout\n";
    if (test.otherFile) fs::create_directory(folder / "more");
    fs::permissions(file, test.fileMode);
    fs::last_write_time(file, then(test.age));
    fs::permissions(folder, test.folderMode);
    // Comes after everything is created in the folder, because each new entry sets the folder's
    // modification time back to now.
    fs::last_write_time(folder, then(test.age));
  }
  RemoveStaleKeptPrintouts(root.Path().string());
  for (const Case& test : cases) {
    SCOPED_TRACE(test.folder);
    EXPECT_EQ(fs::exists(root.Path() / test.folder), !test.removed);
  }
}

}  // namespace
}  // namespace netmeridian
