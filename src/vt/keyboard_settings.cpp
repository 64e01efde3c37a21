#include "vt/keyboard_settings.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace netmeridian {

namespace {

bool IsSet(const std::optional<std::string>& value) { return value && !value->empty(); }

// The clients of the BBS world send 8 for Backspace and 127 for Delete;
// terminfo has no word for that, so their terminal types are named here.
bool IsAnsiBbsTerminal(const std::optional<std::string>& term) {
  if (!term) return false;
  for (std::string_view name : {"ansi", "pc3", "ansi-bbs", "syncterm"}) {
    if (*term == name) return true;
  }
  return false;
}

std::optional<int> ParseEscapeDelay(std::string_view text) {
  // As strtol with base 0 reads it, the whole text, a value that fits an
  // int and is not negative: ncurses ignores ESCDELAY otherwise.
  const std::string copy(text);
  if (copy.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(copy.c_str(), &end, 0);
  if (end == copy.c_str() || *end != '\0' || errno == ERANGE || value < 0 || value > INT_MAX) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

}  // namespace

KeyboardSettings KeyboardSettingsFor(const EnvironmentLookup& variable,
                                     const std::optional<std::string>& terminalType, bool door) {
  KeyboardSettings settings;
  if (door || IsAnsiBbsTerminal(terminalType)) {
    settings.deleteByte = KeyDecoder::DeleteByte::kDelete;
  }
  const bool remote = door || IsSet(variable("SSH_CONNECTION")) || IsSet(variable("REMOTEHOST"));
  settings.escapeTimeoutMilliseconds =
      remote ? kRemoteEscapeTimeoutMilliseconds : kLocalEscapeTimeoutMilliseconds;
  if (const std::optional<std::string> delay = variable("ESCDELAY")) {
    if (const std::optional<int> milliseconds = ParseEscapeDelay(*delay)) {
      settings.escapeTimeoutMilliseconds = *milliseconds;
    }
  }
  return settings;
}

}  // namespace netmeridian
