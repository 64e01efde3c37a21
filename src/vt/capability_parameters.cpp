#include "vt/capability_parameters.h"

#include <cstddef>

namespace netmeridian {

namespace {

// What may stand between '%' and a printf conversion: ':', the flags, a
// width and a precision ("%:-5s", "%3.2d").
bool IsFormatDetail(char c) {
  return c == ':' || c == '-' || c == '+' || c == '#' || c == ' ' || c == '.' ||
         (c >= '0' && c <= '9');
}

}  // namespace

bool CapabilityTakesNumbersOnly(std::string_view capability) {
  // Every '%' is taken for the start of an operation, even one that the
  // formatter would read as part of another ("%%s", "%p%s", a character
  // constant "%'%'"). That calls a few odd strings unsafe that are not,
  // never the other way round: there is no reading of the string in which
  // the formatter sees a %s that this walk does not.
  for (std::size_t at = capability.find('%'); at != std::string_view::npos;
       at = capability.find('%', at + 1)) {
    std::size_t operation = at + 1;
    while (operation < capability.size() && IsFormatDetail(capability[operation])) ++operation;
    if (operation < capability.size() &&
        (capability[operation] == 's' || capability[operation] == 'l')) {
      return false;
    }
  }
  return true;
}

}  // namespace netmeridian
