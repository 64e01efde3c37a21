/*
 * Checks the shipped phone list in two ways: its raw bytes against the line format, and its
 * longest group through a real lookup. The first test splits the file on CR LF, tests each line
 * and counts the entries per area code. The second recounts with a looser split, picks the code
 * with the most entries and feeds it to the lookup as typed keys. Both depend on one group having
 * more than 36 entries, or there would be too few pages to count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "info/area_code_lookup.h"
#include "info/lookup_run.h"
#include "support/temp_folder.h"

namespace netmeridian {
namespace {

// The phone list shipped beside the program, at the top of the source tree.
std::filesystem::path SamplePath() {
  // Each parent_path() drops one part: the file name, then info, then tests.
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() /
         "fonelist.txt";
}


const std::vector<std::string> kSupportedCodes = {"202", "206", "213", "214", "301", "305",
                                                  "312", "404", "408", "414", "617", "703",
                                                  "708", "713", "813", "817"};

TEST(SamplePhoneList, CoversEverySupportedCodeInTheLineFormat) {
  const std::string file = test_support::ReadFileBytes(SamplePath());
  ASSERT_FALSE(file.empty()) << SamplePath();
  ASSERT_GE(file.size(), 2u);
  EXPECT_EQ(file.substr(file.size() - 2), "\r\n");

  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < file.size()) {
    const std::size_t end = file.find("\r\n", start);
    // Must be an ASSERT: with npos, end + 2 would wrap round to 1 and the loop would never finish.
    ASSERT_NE(end, std::string::npos);
    lines.push_back(file.substr(start, end - start));
    start = end + 2;
  }
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "END");

  std::map<std::string, int> entries;
  // Stops one short, so that END is not tested as an entry.
  for (std::size_t index = 0; index + 1 < lines.size(); ++index) {
    const std::string& line = lines[index];
    SCOPED_TRACE("line " + std::to_string(index + 1) + ": " + line);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    EXPECT_LT(line.size(), 75u);
    if (line.empty()) continue;  // groups are separated by blank lines
    ASSERT_GT(line.size(), 5u);
    const std::string code = line.substr(0, 3);
    EXPECT_NE(std::find(kSupportedCodes.begin(), kSupportedCodes.end(), code),
              kSupportedCodes.end());
    EXPECT_NE(line[5], ' ') << "the display text starts in column 6";
    EXPECT_NE(line.find("555-01"), std::string::npos) << "fictional numbers only";
    ++entries[code];
  }
  int most = 0;
  for (const std::string& code : kSupportedCodes) {
    EXPECT_GT(entries[code], 0) << code;
    most = std::max(most, entries[code]);
  }
  EXPECT_GT(most, 36) << "one code pages twice before the end of the file";
}

// The code with the most entries, looked up in the sample, pages after the
// 18th and the 36th line before the end-of-file pause.
TEST(SamplePhoneList, LongestGroupShowsThreePages) {
  const std::string file = test_support::ReadFileBytes(SamplePath());
  std::map<std::string, int> entries;
  for (std::size_t start = 0; start < file.size();) {
    const std::size_t end = file.find('\n', start);
    // The length still counts the CR: a blank line gives 1 and END gives 4, so neither is taken
    // for an entry.
    if (end - start > 5) ++entries[file.substr(start, 3)];
    start = end + 1;
  }
  std::string longest;
  for (const auto& [code, count] : entries) {
    // On a tie the lowest code stays, as the map is in order and the test is strict.
    if (longest.empty() || count > entries[longest]) longest = code;
  }
  test_support::LookupRun lookup;
  lookup.run.session.phoneListPath = SamplePath().string();
  // One blank for each of the three pauses expected below.
  lookup.run.console.Type(longest + "\r" + "   " + "999\r");
  lookup.Run();
  EXPECT_EQ(lookup.pauses.size(), 3u);
}

}  // namespace
}  // namespace netmeridian
