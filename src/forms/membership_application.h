#pragma once

#include "shell/applicant_record.h"
#include "shell/console.h"
#include "shell/printer.h"

namespace netmeridian {

// The ready prompt on a cleared screen, then the application head, the
// agreement and the closing block on the printer.
void PrintMembershipApplication(Console& console, Printer& printer, const ApplicantRecord& record);

}  // namespace netmeridian
