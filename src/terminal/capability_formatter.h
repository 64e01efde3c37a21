#pragma once

#include <string>

namespace netmeridian {

// A parameterised terminfo string with its first two parameters filled in
// (the others 0), as it goes to the terminal: padding left out. Empty for
// a null string and for one that takes anything but numbers, which the
// program treats as a capability the terminal does not have. Needs no
// loaded entry: the string is all it reads.
std::string FormatCapability(const char* capability, long first, long second = 0);

}  // namespace netmeridian
