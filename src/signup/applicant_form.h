#pragma once

#include "shell/applicant_record.h"
#include "shell/console.h"

namespace netmeridian {

// The last chance to leave before personal data is asked: "N" ends the
// program (ProgramExit, status 0); any other answer returns.
void ConfirmProceed(Console& console);

// The printer warning, the form frame and the fifteen fields with their
// loops. Fills every field of `record` but accountType, which it reads.
void FillApplicantForm(Console& console, ApplicantRecord& record);

}  // namespace netmeridian
