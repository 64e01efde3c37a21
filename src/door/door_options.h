#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace netmeridian {

// The door's settings from the environment, as pure functions of the
// values (nullopt: the variable is not set). A value that makes no sense
// ends the program with status 2 (ProgramExit) before anything is sent.

// NETMERIDIAN_IDLE: whole seconds without a key before the program ends; 0
// switches the limit off. Not set: 300 seconds for a door, otherwise none.
inline constexpr std::chrono::seconds kDoorIdleLimit{300};
std::optional<std::chrono::seconds> IdleLimitFrom(std::optional<std::string_view> value,
                                                  bool doorMode);

// The printer destination with "%N" replaced by the node number (and "%%"
// by "%"), so that each node of a BBS prints into a file of its own.
std::string WithNodeNumber(std::string_view destination, int node);

// The same, read from the environment.
std::optional<std::chrono::seconds> IdleLimitFromEnvironment(bool doorMode);

}  // namespace netmeridian
