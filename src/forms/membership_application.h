#pragma once

#include "shell/session.h"
#include "signup/applicant_record.h"

namespace netmeridian {

// The ready prompt on a cleared screen, then the application head, the
// agreement and the closing block on the printer.
void PrintMembershipApplication(Session& session, const ApplicantRecord& record);

}  // namespace netmeridian
