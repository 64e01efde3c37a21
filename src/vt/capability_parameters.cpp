#include "vt/capability_parameters.h"

#include <cstddef>

namespace netmeridian {

namespace {

// The flags, width and precision that may stand between '%' and a printf
// conversion ("%:-5s", "%3.2d"). Some of them are operators too ("%-" is a
// subtraction); skipping them all may call a capability unsafe that is
// not, never the other way round.
bool IsFormatDetail(char c) {
  return c == ':' || c == '-' || c == '+' || c == '#' || c == ' ' || c == '.' ||
         (c >= '0' && c <= '9');
}

}  // namespace

bool CapabilityTakesNumbersOnly(std::string_view capability) {
  std::size_t at = 0;
  while (at < capability.size()) {
    if (capability[at] != '%') {
      ++at;
      continue;
    }
    ++at;
    if (at < capability.size() && capability[at] == '%') {
      ++at;  // a literal percent sign
      continue;
    }
    while (at < capability.size() && IsFormatDetail(capability[at])) ++at;
    if (at >= capability.size()) break;
    const char operation = capability[at++];
    switch (operation) {
      case 's':
      case 'l':
        return false;
      case 'p':  // %p1 to %p9
      case 'P':  // %Pa: a variable's name, which may be any letter
      case 'g':
        if (at < capability.size()) ++at;
        break;
      case '\'': {  // %'c': a character constant
        const std::size_t close = capability.find('\'', at + 1);
        at = close == std::string_view::npos ? capability.size() : close + 1;
        break;
      }
      case '{': {  // %{42}: a number constant
        const std::size_t close = capability.find('}', at);
        at = close == std::string_view::npos ? capability.size() : close + 1;
        break;
      }
      default:
        break;
    }
  }
  return true;
}

}  // namespace netmeridian
