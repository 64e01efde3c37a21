// Feeds random terminfo strings, with random numbers for their first two
// parameters, through the formatter the program fills an entry's
// parameterised capabilities with. Whatever the parameter checker lets
// through must be formatted without a crash or a read out of bounds (the
// sanitizers watch tiparm's work); whatever it holds back gives nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "terminal/capability_formatter.h"
#include "vt/capability_parameters.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

long NumberFrom(const std::uint8_t* data) {
  std::int16_t value = 0;
  std::memcpy(&value, data, sizeof value);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const long first = NumberFrom(data);
  const long second = NumberFrom(data + 2);
  // A terminfo string ends at its first NUL, and an entry's strings are
  // short: tic takes none over 4096 bytes.
  std::string capability(reinterpret_cast<const char*>(data + 4), size - 4);
  capability = capability.substr(0, std::min<std::size_t>(capability.find('\0'), 4096));
  const std::string formatted = netmeridian::FormatCapability(capability.c_str(), first, second);
  if (!netmeridian::CapabilityTakesNumbersOnly(capability)) Check(formatted.empty());
  return 0;
}
