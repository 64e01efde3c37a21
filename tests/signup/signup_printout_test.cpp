// The whole printout of a signup (application, agreement, keep-this-form
// sheet), byte for byte, against the golden files in tests/signup/golden/.
// Shape checks elsewhere cannot see a changed word in an agreement clause;
// these can. After an intended change to a printed text, rewrite the files
// with scripts/regenerate_golden and read the diff it shows.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "shell/program_exit.h"
#include "signup/signup_script.h"
#include "signup/signup_sequence.h"
#include "support/session_fixture.h"
#include "support/temp_folder.h"

namespace netmeridian {
namespace {

using test_support::Answer;
using test_support::Joined;
using test_support::Script;

// Set to 1 by scripts/regenerate_golden: the tests then write what was
// printed to their golden files and report themselves skipped, so that a run
// that rewrote the files is never mistaken for one that compared them.
constexpr const char* kUpdateVariable = "GOLDEN_UPDATE";

std::filesystem::path GoldenPath(const std::string& name) {
  return std::filesystem::path(__FILE__).parent_path() / "golden" / name;
}

bool Updating() {
  const char* value = std::getenv(kUpdateVariable);
  return value != nullptr && std::string_view(value) == "1";
}

// The printout cut after every line feed, so that each piece keeps its own
// CR LF and form feeds and a difference in them shows on the line it is on.
std::vector<std::string> LinesWithEnds(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    end = end == std::string::npos ? bytes.size() : end + 1;
    lines.push_back(bytes.substr(start, end - start));
    start = end;
  }
  return lines;
}

// Equal, or the first line that differs, with its page (form feeds before
// it, plus one) and both versions with their control characters spelled out.
::testing::AssertionResult SameBytes(const std::string& printed, const std::string& golden,
                                     const std::filesystem::path& goldenPath) {
  if (printed == golden) return ::testing::AssertionSuccess();
  const std::vector<std::string> printedLines = LinesWithEnds(printed);
  const std::vector<std::string> goldenLines = LinesWithEnds(golden);
  std::size_t index = 0;
  int page = 1;
  while (index < printedLines.size() && index < goldenLines.size() &&
         printedLines[index] == goldenLines[index]) {
    for (char character : printedLines[index]) page += character == '\f' ? 1 : 0;
    ++index;
  }
  auto shown = [](const std::vector<std::string>& lines, std::size_t at) {
    return at < lines.size() ? ::testing::PrintToString(lines[at]) : std::string("(no line)");
  };
  return ::testing::AssertionFailure()
         << "the printout differs from " << goldenPath.string() << " first in line "
         << index + 1 << " (page " << page << "):\n  golden:  " << shown(goldenLines, index)
         << "\n  printed: " << shown(printedLines, index) << "\n(" << printedLines.size()
         << " lines printed, " << goldenLines.size() << " in the golden file; "
         << "scripts/regenerate_golden rewrites it when the change is intended)";
}

struct PrintoutCase {
  const char* name;
  const char* goldenFile;
  std::vector<Answer> answers;
};

// The applicant's answers up to the payment method, after the key that
// passes the printer warning.
const std::vector<Answer> kApplicant = {
    {"", "x"},   "Jane Q Doe", "12 Elm St", "Santa Fe NM 87501", "5055550101", "5055550102",
    "Teacher",   "123456789",  "secret9",   "y"};

// Between them the two runs print both payment phrases (a card with its
// cardholder, and a checking account) and both ready prompts.
const std::vector<PrintoutCase> kCases = {
    {"Leisure Time, MasterCard, 60 hours",
     "leisure_time_printout.txt",
     Joined({{"y", "y", "y"},
             kApplicant,
             {"m", "5500111122223333", "0896", "Jane Doe", "60", "2400", "Hayes"},
             {"ready"}})},
    {"Regular, checking account",
     "regular_printout.txt",
     Joined({{"y", "n", "n", "y"},
             kApplicant,
             {"c", "9600", "US Robotics"},
             {{"", keys::Extended(keys::kScanF1)}}})},
};

// Runs the whole signup of `test` and compares, or in update mode writes,
// its printout. The assertions end this case only, not the others.
void CheckAgainstGolden(const PrintoutCase& test) {
  test_support::SessionFixture run;
  run.console.SetColor(7, 1);
  Script(run.console, test.answers);
  ASSERT_EQ(run.RunUntilExit(RunSignup), kExitNormal);
  // Every key taken: the script reached the end of the signup as meant.
  ASSERT_EQ(run.console.KeysLeft(), 0u);
  const std::string& printed = run.Printed();
  ASSERT_NE(printed.find("K E E P"), std::string::npos) << "the sheet was not printed";

  const std::filesystem::path path = GoldenPath(test.goldenFile);
  if (Updating()) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(printed.data(), static_cast<std::streamsize>(printed.size()));
    out.close();
    ASSERT_TRUE(out) << "cannot write " << path;
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(path))
      << "no golden file " << path << "; scripts/regenerate_golden writes it";
  EXPECT_TRUE(SameBytes(printed, test_support::ReadFileBytes(path), path));
}

TEST(SignupPrintout, MatchesTheGoldenFileByteForByte) {
  for (const PrintoutCase& test : kCases) {
    SCOPED_TRACE(test.name);
    CheckAgainstGolden(test);
  }
  if (Updating()) GTEST_SKIP() << "golden files rewritten (" << kUpdateVariable << "=1)";
}

// The oracle itself: a difference anywhere, also in a line end or a form
// feed alone, is named by its line and page.
TEST(SignupPrintout, MismatchNamesTheFirstDifferingLine) {
  struct Case {
    const char* name;
    std::string golden;
    std::string printed;
    std::string named;
  };
  const std::vector<Case> cases = {
      {"a word on the second page", "a\r\n\fb\r\nthe courier\r\n", "a\r\n\fb\r\nthe carrier\r\n",
       "first in line 3 (page 2)"},
      {"a carriage return lost", "a\r\nb\r\n", "a\r\nb\n", "first in line 2 (page 1)"},
      {"a form feed lost", "a\r\n\f\r\nb\r\n", "a\r\n\r\nb\r\n", "first in line 2 (page 1)"},
      {"a line more", "a\r\n", "a\r\nb\r\n", "first in line 2 (page 1)"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const ::testing::AssertionResult result = SameBytes(test.printed, test.golden, "golden.txt");
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find(test.named), std::string::npos)
        << result.message();
  }
  EXPECT_TRUE(SameBytes("a\r\n\f", "a\r\n\f", "golden.txt"));
}

}  // namespace
}  // namespace netmeridian
