#include "terminal/capability_formatter.h"

#include <term.h>

#include "terminal/terminfo_reader.h"
#include "vt/capability_parameters.h"

namespace netmeridian {

std::string FormatCapability(const char* capability, long first, long second) {
  if (capability == nullptr || capability == reinterpret_cast<const char*>(-1)) return {};
  if (!CapabilityTakesNumbersOnly(capability)) return {};
  // All nine parameters, so that a string naming %p9 reads a number of
  // ours and not whatever follows the arguments.
  const char* applied = ::tiparm(capability, first, second, 0L, 0L, 0L, 0L, 0L, 0L, 0L);
  return applied == nullptr ? std::string() : WithoutPadding(applied);
}

}  // namespace netmeridian
