/*
 * Assembles the parts of the agreement that depend on the settings or the account type, and joins
 * each clause's heading to its first line.
 */
#include <string>

#include "forms/agreement_text.h"
#include "shell/settings.h"
#include "shell/text_helpers.h"

namespace netmeridian {

AgreementClause MakeClause(int number, std::string heading, std::vector<std::string> lines,
                           std::optional<int> pageBreakAfterLine) {
  // front() needs an element, so an empty list first gets one empty line; the clause then prints
  // its heading alone.
  if (lines.empty()) lines.emplace_back();
  lines.front().insert(0, heading);
  return AgreementClause{number, std::move(heading), std::move(lines), pageBreakAfterLine};
}

std::string HomeStateContractHeading() {
  return "12. " + AsciiUpperCased(settings::homeStateName) + " CONTRACT. ";
}

std::string NoticesAddressLine(std::string_view designation, std::string_view sentenceStart) {
  const settings::MailingAddress& address = settings::companyMailingAddress;
  std::string line(designation);
  line += address.boxNumber;
  line += ", ";
  line += address.city;
  line += ", ";
  line += settings::homeStateName;
  line += ", ";
  line += address.zipPlus4;
  // No separator goes before sentenceStart, so the caller's text must bring its own punctuation
  // and spaces.
  line += sentenceStart;
  return line;
}

const AgreementText& AgreementFor(std::string_view accountType) {
  return accountType == "LT" ? LeisureTimeAgreement() : RegularAgreement();
}

}  // namespace netmeridian
