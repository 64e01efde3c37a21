#include "terminal/terminal_printer_capabilities.h"

#include <fcntl.h>
#include <unistd.h>

// Last: term.h defines macros with everyday names (lines, columns, ...).
#include <term.h>

namespace netmeridian {

namespace {

// A string capability of the current entry, or empty when absent (or not
// a string capability at all).
std::string StringCapability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return "";
  return value;
}

}  // namespace

std::string WithoutPadding(const std::string& capability) {
  std::string plain;
  for (std::size_t at = 0; at < capability.size(); ++at) {
    if (capability.compare(at, 2, "$<") == 0) {
      const std::size_t end = capability.find('>', at + 2);
      if (end != std::string::npos) {
        at = end;
        continue;
      }
    }
    plain += capability[at];
  }
  return plain;
}

TerminalPrinterCapabilities ReadTerminalPrinterCapabilities(const std::string& termName) {
  TerminalPrinterCapabilities capabilities;
  if (termName.empty()) return capabilities;
  // The entry is loaded against /dev/null, so that loading it reads
  // nothing from the real terminal's settings or size.
  const int nowhere = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  TERMINAL* const previous = cur_term;
  int result = 0;
  const bool loaded = setupterm(termName.c_str(), nowhere, &result) == 0;
  if (nowhere >= 0) ::close(nowhere);
  if (!loaded) {
    set_curterm(previous);
    return capabilities;
  }
  capabilities.entryFound = true;
  capabilities.printerOn = WithoutPadding(StringCapability("mc5"));
  capabilities.printerOff = WithoutPadding(StringCapability("mc4"));
  const std::string mouse = StringCapability("kmous");
  capabilities.xtermLike = tigetflag("XT") > 0 || !StringCapability("XM").empty() ||
                           mouse.rfind("\x1b[<", 0) == 0;
  del_curterm(set_curterm(previous));
  return capabilities;
}

}  // namespace netmeridian
