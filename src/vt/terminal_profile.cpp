#include "vt/terminal_profile.h"

namespace netmeridian {

std::optional<std::string> UnknownTerminalNotice(const TerminalProfile& profile) {
  if (profile.capabilities.known || !profile.termName || profile.termName->empty()) {
    return std::nullopt;
  }
  return "TERM=" + *profile.termName +
         " is not in the terminfo database; it was taken for a plain ANSI terminal";
}

}  // namespace netmeridian
