/*
 * Checks an idle limit given as text and puts a node number into a printer destination; only
 * IdleLimitFromEnvironment touches the process environment, and it leaves the checking to
 * IdleLimitFrom.
 */
#include "door/door_options.h"

#include <charconv>

#include "shell/environment.h"
#include "shell/program_exit.h"
#include "shell/text_helpers.h"

namespace netmeridian {

namespace {

std::string Shown(std::string_view value) { return WithoutControlCharacters(value, '?'); }

}  // namespace

std::optional<std::chrono::seconds> IdleLimitFrom(std::optional<std::string_view> value,
                                                  bool doorMode) {
  // An empty value counts as not set, so it gives a door the default limit; only an explicit 0
  // lifts it there.
  if (!value || value->empty()) {
    if (doorMode) return kDoorIdleLimit;
    return std::nullopt;
  }
  long seconds = 0;
  const char* end = value->data() + value->size();
  // from_chars skips no blanks and stops at the first character that doesn't fit, so "30s" fails
  // the stop != end test; a number too large for long comes back as an error.
  const auto [stop, error] = std::from_chars(value->data(), end, seconds);
  // A day is more than any BBS grants a call.
  if (error != std::errc{} || stop != end || seconds < 0 || seconds > 24 * 60 * 60) {
    throw ProgramExit{kExitUsage,
                      "NETMERIDIAN_IDLE must be a whole number of seconds from 0 "
                      "(no limit) to 86400, not \"" +
                          Shown(*value) + "\""};
  }
  if (seconds == 0) return std::nullopt;
  return std::chrono::seconds(seconds);
}

// Goes once from left to right and never rescans what it wrote: with node 3, "a%%N%N" becomes
// "a%N3". Any other %, including one at the very end, is copied as it stands.
std::string WithNodeNumber(std::string_view destination, int node) {
  std::string out;
  for (std::size_t at = 0; at < destination.size(); ++at) {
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
