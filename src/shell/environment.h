#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace netmeridian {

// The value of an environment variable; empty when it is not set (a
// variable set to "" gives "").
std::optional<std::string> EnvironmentValue(const char* name);

// The most seconds a limit may be set to: a day is more than any BBS grants
// a call or a printer may stand still.
inline constexpr std::chrono::seconds kLongestLimit{24 * 60 * 60};

// The setting `name` (a NETMERIDIAN_* limit) of `value`: a whole number of
// seconds from 0, which the settings take for no limit, to kLongestLimit;
// `unset` when it is not set or empty. Any other value ends the program
// (ProgramExit, kExitUsage), for every such setting with the same words:
//   NETMERIDIAN_IDLE=5m: not a whole number of seconds from 0 (no limit) to 86400
std::chrono::seconds SecondsSetting(std::string_view name, std::optional<std::string_view> value,
                                    std::chrono::seconds unset);

}  // namespace netmeridian
