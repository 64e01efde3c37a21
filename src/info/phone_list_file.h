#pragma once

#include <string>
#include <string_view>

#include "info/phone_list_scanner.h"

namespace netmeridian {

// Reads the phone list at `path` from its first byte to its end and hands
// the lines of `code` to `sink`, through a fixed buffer: memory does not
// grow with the file or with its longest line. A missing file ends the
// program with "File not found"; any other open or read error ends it with
// the system's words for it. The file is closed on every way out, a
// ProgramExit thrown by the sink included.
void StreamPhoneList(const std::string& path, std::string_view code, PhoneListSink& sink);

}  // namespace netmeridian
