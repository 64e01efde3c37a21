#pragma once

#include <optional>
#include <string>

#include "vt/character_set.h"

namespace netmeridian {

// The character set named `codeset` (an iconv name, or what the locale's
// nl_langinfo(CODESET) says): UTF-8 as it is, plain ASCII for
// ANSI_X3.4-1968, any other through iconv(3), each code page 437 glyph in
// that set where it has one and its ASCII stand-in where not. Empty when
// iconv does not know the name, and for a set that does not send printable
// ASCII, ESC, CR and LF as those very bytes (EBCDIC, UTF-16, UTF-32): the
// screen's controls and texts are ASCII. `problem`, where given, then
// says which of the two, as words that follow the set's name.
std::optional<CharacterSet> LoadCharacterSet(const std::string& codeset,
                                             std::string* problem = nullptr);

}  // namespace netmeridian
