#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// The code set a locale's name gives (language_TERRITORY.codeset@modifier),
// for a locale that is not installed: "UTF-8" for "nl_BE.UTF-8" or
// "de_DE.utf8@euro", and for any name that holds UTF-8 in any spelling or
// case, a bare "UTF-8" or "utf8" too; "ISO-8859-1" for "fr_FR.ISO-8859-1";
// plain ASCII (ANSI_X3.4-1968) for a name that gives none ("C", "nl_BE",
// empty).
std::string CodesetOfLocaleName(std::string_view localeName);

}  // namespace netmeridian
