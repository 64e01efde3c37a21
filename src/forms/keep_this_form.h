#pragma once

#include "shell/session.h"
#include "signup/applicant_record.h"

namespace netmeridian {

// The 31-line sheet with the password, on a page of its own; then the
// screen is cleared.
void PrintKeepThisForm(Session& session, const ApplicantRecord& record);

}  // namespace netmeridian
