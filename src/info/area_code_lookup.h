#pragma once

#include "shell/session.h"

namespace netmeridian {

// Menu choice 5: asks for an area code and lists the matching lines of the
// phone list, a page at a time, until "999" is entered.
void LookUpAreaCode(Session& session);

}  // namespace netmeridian
