#pragma once

#include "shell/session.h"

namespace netmeridian {

// Menu choice 6. Every path ends the program.
[[noreturn]] void RunSignup(Session& session);

// The two yes/no questions; sets record.accountType to "LT" or "REG".
void ChooseAccountType(Console& console, ApplicantRecord& record);

}  // namespace netmeridian
