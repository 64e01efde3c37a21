#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace netmeridian {

// One numbered clause of the service agreement as it is printed.
struct AgreementClause {
  int number = 0;  // 1 to 13
  // The exact start of the first line, e.g. " 1.  ACCEPTANCE.  ".
  std::string heading;
  // The printed lines in order; the first begins with the heading. Line
  // breaks, hyphens and trailing spaces are part of the text.
  std::vector<std::string> lines;
  // The line (counted from 1) after which a page break is printed. When it is
  // the last line, the page break takes the place of the clause's empty line.
  std::optional<int> pageBreakAfterLine;
};

using AgreementText = std::vector<AgreementClause>;

// Builds a clause whose first line is `heading` followed by `lines[0]`, so
// that the heading is written once and always starts the first line.
AgreementClause MakeClause(int number, std::string heading, std::vector<std::string> lines,
                           std::optional<int> pageBreakAfterLine = {});

// The Leisure Time ("LT") and Regular ("REG") agreements, thirteen clauses
// each. Built once, on first use, because clauses 6 and 12 carry the
// company's address and home state from the settings.
const AgreementText& LeisureTimeAgreement();
const AgreementText& RegularAgreement();

// The agreement of an account type: "LT" gives the Leisure Time text, any
// other value the Regular one, the same choice that the application makes
// for its head and closing block.
const AgreementText& AgreementFor(std::string_view accountType);

// Clause 12's heading: "12. ", the home state in capitals, " CONTRACT. ".
std::string HomeStateContractHeading();
// Clause 6, line 2: the company's postal box with `designation` ("Post
// Office Box " or "Post Office Drawer "), then `sentenceStart`.
std::string NoticesAddressLine(std::string_view designation, std::string_view sentenceStart);

}  // namespace netmeridian
