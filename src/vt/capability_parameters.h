#pragma once

#include <string_view>

namespace netmeridian {

// Whether a parameterised terminfo string takes numbers only: it has no
// %s and no %l, the two operations that take their parameter for a pointer
// to a string. The program fills every parameter with a number, so an
// entry that wants a string where a number goes (crafted, or simply wrong)
// would have the formatter read through a number as an address; such a
// capability is treated as absent.
bool CapabilityTakesNumbersOnly(std::string_view capability);

}  // namespace netmeridian
