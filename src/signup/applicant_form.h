#pragma once

#include "shell/applicant_record.h"
#include "shell/console.h"
#include "shell/printer.h"

namespace netmeridian {

// The last chance to leave before personal data is asked: "N" ends the
// program (ProgramExit, status 0); any other answer returns.
void ConfirmProceed(Console& console);

// The printer warning, after whose key `printer` is checked (a printer that
// cannot print ends the program before any answer is typed), the form frame
// and the fifteen fields with their loops. Fills every field of `record`
// but accountType, which it reads.
void FillApplicantForm(Console& console, Printer& printer, ApplicantRecord& record);

}  // namespace netmeridian
