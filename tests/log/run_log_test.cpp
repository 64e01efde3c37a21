#include "log/run_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/environment_setting.h"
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

using test_support::EnvironmentSetting;

// The lines of a run go to the writer it was made with, the private answers
// of the record left out: a recorder here, the system log in the program.
TEST(RunLogTest, TheLinesGoToItsWriterWithThePrivateAnswersWithheld) {
  const EnvironmentSetting logOn("NETMERIDIAN_LOG", nullptr);
  std::vector<RunLogLines> written;
  RunLog log([&written](const RunLogLines& lines) { written.push_back(lines); });
  log.NoteTerm("vt100");
  log.NotePrinterDestination("|lp -d lobby");
  log.NotePrintoutStarted();
  ApplicantRecord record;
  record.applicantName = "ANN SMITH";
  record.socialSecurityNumber = "123456789";
  record.networkPassword = "SECRET7";
  record.accountType = "REG";
  log.Withhold(record);
  EXPECT_TRUE(written.empty()) << "nothing before the end";
  log.WriteEnd(ProgramExit{kExitFailure,
                           "Device fault (printer |lp -d lobby: the command failed with exit "
                           "status 1: ANN SMITH, 123-45-6789, secret7, REG)",
                           ExitReason::kPrinterFault});
  ASSERT_EQ(written.size(), 1u);
  ASSERT_TRUE(written[0].error.has_value());
  EXPECT_EQ(*written[0].error,
            "printer fault: Device fault (printer |lp -d lobby: the command failed with exit "
            "status 1: [withheld], [withheld], [withheld], REG)");
  EXPECT_TRUE(written[0].summary.starts_with(
      "end: printer fault, exit status 1; printout: incomplete, command; TERM=vt100; length: "))
      << written[0].summary;

  EXPECT_TRUE(log.Wanted());

  // Off: the writer is not called at all. The setting is read once, when
  // the run's log is made.
  std::optional<RunLog> off;
  {
    const EnvironmentSetting logOff("NETMERIDIAN_LOG", "off");
    off.emplace([&written](const RunLogLines& lines) { written.push_back(lines); });
  }
  EXPECT_FALSE(off->Wanted());
  off->WriteEnd(ProgramExit{kExitNormal, {}, ExitReason::kMenuChoice7});
  EXPECT_EQ(written.size(), 1u);
}

}  // namespace
}  // namespace netmeridian
