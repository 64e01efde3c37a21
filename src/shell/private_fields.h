#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/applicant_record.h"

namespace netmeridian {

// The applicant's answers that nothing but the printout may show: the
// operator's log, a print command's complaint and every other message keep
// them out. Every field the applicant typed is one; the account type is the
// program's own word, not an answer.
inline constexpr std::string ApplicantRecord::* kPrivateFields[] = {
    &ApplicantRecord::applicantName,        &ApplicantRecord::streetAddress,
    &ApplicantRecord::cityStateZip,         &ApplicantRecord::homePhone,
    &ApplicantRecord::workPhone,            &ApplicantRecord::occupation,
    &ApplicantRecord::socialSecurityNumber, &ApplicantRecord::networkPassword,
    &ApplicantRecord::paymentMethod,        &ApplicantRecord::cardNumber,
    &ApplicantRecord::cardExpiry,           &ApplicantRecord::hoursPlan,
    &ApplicantRecord::modemBaudRate,        &ApplicantRecord::modemBrand,
};

// The private answers of `record` that are not empty.
std::vector<std::string> PrivateAnswers(const ApplicantRecord& record);

// Whether `text` spells one of `answers`, by the rule of WithholdTexts.
bool HoldsAnyOf(std::string_view text, const std::vector<std::string>& answers);

// `text` with every occurrence of one of `answers` replaced by
// "[withheld]": letters in any case, and a text of digits also with spaces,
// dashes, slashes, dots or brackets between them, as the printout spells
// telephone, social security and card numbers. An answer of one or two
// characters, which would match almost anywhere, is withheld where it stands
// as a word: with no letter or digit right before or after it.
std::string WithholdTexts(std::string_view text, const std::vector<std::string>& answers);

}  // namespace netmeridian
