#pragma once

#include "shell/applicant_record.h"
#include "shell/console.h"
#include "shell/printer.h"

namespace netmeridian {

// The 31-line sheet with the password, on a page of its own; then the
// screen is cleared.
void PrintKeepThisForm(Console& console, Printer& printer, const ApplicantRecord& record);

}  // namespace netmeridian
