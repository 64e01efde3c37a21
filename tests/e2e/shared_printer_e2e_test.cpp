// Several runs that print to one file at the same moment, as the callers
// of one SSH login do: each printout lands whole, one after another.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "e2e/harness/dialogues.h"
#include "e2e/harness/program_session.h"
#include "e2e/harness/signup_dialogue.h"
#include "support/temp_folder.h"

namespace netmeridian::e2e {
namespace {

constexpr int kRuns = 10;

// Splits `shared` into the printouts of `alone`, in whatever order they
// came; the text of the first piece that matches none, or empty when it
// consists of them all, each once and whole.
std::string UnmatchedPart(const std::string& shared, std::vector<std::string> alone) {
  std::size_t at = 0;
  while (at < shared.size()) {
    bool found = false;
    for (auto printout = alone.begin(); printout != alone.end(); ++printout) {
      if (!printout->empty() && shared.compare(at, printout->size(), *printout) == 0) {
        at += printout->size();
        alone.erase(printout);
        found = true;
        break;
      }
    }
    if (!found) return "at byte " + std::to_string(at) + ": " + shared.substr(at, 200);
  }
  if (!alone.empty()) return std::to_string(alone.size()) + " printouts missing";
  return "";
}

TEST(SharedPrinterTest, TenRunsPrintingAtOnceToOneFileGiveTenWholePrintouts) {
  test_support::TempFolder shared;
  const std::filesystem::path sharedFile = shared.Path() / "printer.txt";

  // Each applicant twice: once alone, for the printout it should give, and
  // once printing to the shared file.
  ProgramOptions options;
  options.environment["NETMERIDIAN_PRINTER"] = sharedFile.string();
  RunsPrintingAtOnce runs;
  ASSERT_TRUE(StartRunsPrintingAtOnce(kRuns, options, runs));
  PrintAtOnce(runs);

  std::vector<std::string> expected;
  for (int index = 0; index < kRuns; ++index) {
    SCOPED_TRACE("applicant " + std::to_string(index));
    EXPECT_TRUE(runs.together[index]->ExitsWith(ExitStatus::Exited(0)));
    EXPECT_TRUE(runs.alone[index]->ExitsWith(ExitStatus::Exited(0)));
    expected.push_back(runs.alone[index]->PrinterOutput());
    ASSERT_NE(expected.back().find(NumberedApplicant(index).socialSecurityNumber),
              std::string::npos)
        << "the printout holds the applicant's own number";
  }
  std::ifstream file(sharedFile, std::ios::binary);
  const std::string printed{std::istreambuf_iterator<char>(file), {}};
  EXPECT_EQ(UnmatchedPart(printed, expected), "");
  struct stat status {};
  ASSERT_EQ(::stat(sharedFile.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

}  // namespace
}  // namespace netmeridian::e2e
