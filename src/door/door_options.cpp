/*
 * Works out the idle limit and puts the node number into the printer destination; just the last
 * function reads the environment.
 */
#include "door/door_options.h"

#include "shell/environment.h"

namespace netmeridian {

std::optional<std::chrono::seconds> IdleLimitFrom(std::optional<std::string_view> value,
                                                  bool doorMode) {
  const std::chrono::seconds limit = SecondsSetting(
      "NETMERIDIAN_IDLE", value, doorMode ? kDoorIdleLimit : std::chrono::seconds(0));
  // Zero means no limit, whether it was set or is the default outside a door.
  if (limit.count() == 0) return std::nullopt;
  return limit;
}

std::string WithNodeNumber(std::string_view destination, int node) {
  std::string out;
  for (std::size_t at = 0; at < destination.size(); ++at) {
    // With node 3, "p%N" becomes "p3" and "%%N" becomes "%N", as each pair is consumed whole. A %
    // before another character, or at the end, stays.
    if (destination[at] == '%' && at + 1 < destination.size()) {
      const char next = destination[at + 1];
      if (next == 'N') {
        out += std::to_string(node);
        ++at;
        continue;
      }
      if (next == '%') {
        out += '%';
        ++at;
        continue;
      }
    }
    out += destination[at];
  }
  return out;
}

std::optional<std::chrono::seconds> IdleLimitFromEnvironment(bool doorMode) {
  const std::optional<std::string> value = EnvironmentValue("NETMERIDIAN_IDLE");
  return IdleLimitFrom(value ? std::optional<std::string_view>(*value) : std::nullopt, doorMode);
}

}  // namespace netmeridian
