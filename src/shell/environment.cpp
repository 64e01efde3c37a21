#include "shell/environment.h"

#include <cstdlib>

#include "shell/program_exit.h"
#include "shell/text_helpers.h"

namespace netmeridian {

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::chrono::seconds SecondsSetting(std::string_view name, std::optional<std::string_view> value,
                                    std::chrono::seconds unset) {
  if (!value || value->empty()) return unset;
  long long seconds = 0;
  for (const char digit : *value) {
    // Digits only: no sign, space or unit; the bound stops an overflow.
    if (digit < '0' || digit > '9' || (seconds = seconds * 10 + (digit - '0')) > kLongestLimit.count()) {
      throw ProgramExit{kExitUsage,
                        std::string(name) + "=" + WithoutControlCharacters(*value, '?') +
                            ": not a whole number of seconds from 0 (no limit) to " +
                            std::to_string(kLongestLimit.count()),
                        ExitReason::kBadSetting};
    }
  }
  return std::chrono::seconds(seconds);
}

}  // namespace netmeridian
