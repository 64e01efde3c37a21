#pragma once

#include <optional>
#include <string>

namespace netmeridian {

// The value of an environment variable; empty when it is not set (a
// variable set to "" gives "").
std::optional<std::string> EnvironmentValue(const char* name);

}  // namespace netmeridian
