#pragma once

#include <string_view>

#include "shell/printer.h"

namespace netmeridian {

// The thirteen clauses of the service agreement for accountType "LT" or
// "REG", each followed by an empty line or its page break. The printer's
// width is already 75.
void PrintAgreementClauses(Printer& printer, std::string_view accountType);

}  // namespace netmeridian
