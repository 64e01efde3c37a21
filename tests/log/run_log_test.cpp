#include "log/run_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/temp_folder.h"

namespace netmeridian {
namespace {

TEST(RunLogTest, OnlyOffTurnsTheLogOff) {
  EXPECT_TRUE(RunLogWanted(nullptr));
  EXPECT_TRUE(RunLogWanted(""));
  EXPECT_TRUE(RunLogWanted("on"));
  EXPECT_TRUE(RunLogWanted("of"));
  EXPECT_FALSE(RunLogWanted("off"));
  EXPECT_FALSE(RunLogWanted("OFF"));
  EXPECT_FALSE(RunLogWanted("Off"));
}

// Restores the current folder when it goes.
struct InFolder {
  explicit InFolder(const std::filesystem::path& folder)
      : previous(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~InFolder() { std::filesystem::current_path(previous); }
  std::filesystem::path previous;
};

TEST(RunLogTest, DestinationsAreNamedByKindWithAnAbsolutePath) {
  test_support::TempFolder folder;
  const std::string file = folder.Write("printer.txt", "");
  const std::string fifo = (folder.Path() / "printer").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string here = std::filesystem::canonical(folder.Path()).string();
  InFolder inFolder(folder.Path());

  struct Case {
    std::string destination;
    PrintoutKind kind;
    std::string path;
  };
  const Case cases[] = {
      {file, PrintoutKind::kFile, file},
      {"printer.txt", PrintoutKind::kFile, here + "/printer.txt"},
      // Not there (yet): a file is what would be made.
      {"later/out.txt", PrintoutKind::kFile, here + "/later/out.txt"},
      {"/dev/null", PrintoutKind::kDevice, "/dev/null"},
      {"printer", PrintoutKind::kDevice, here + "/printer"},
      {"Forms.PDF", PrintoutKind::kPdf, here + "/Forms.PDF"},
      // A command may hold a password or a host: only its kind is told.
      {"|lp -d lobby -U secret", PrintoutKind::kCommand, ""},
  };
  for (const Case& c : cases) {
    const PrintoutDestination described = DescribePrintoutDestination(c.destination);
    EXPECT_EQ(described.kind, c.kind) << c.destination;
    EXPECT_EQ(described.path, c.path) << c.destination;
  }
}

}  // namespace
}  // namespace netmeridian
