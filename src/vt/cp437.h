#pragma once

#include <optional>
#include <string_view>

namespace netmeridian::cp437 {

// The UTF-8 text of the glyph that code page 437 shows for `code`, for
// every code 0 to 255 (0 to 31 and 127 are the PC's graphic glyphs: smileys,
// arrows, the house), so no byte ever reaches the terminal as a control.
std::string_view ToUtf8(unsigned char code);

// A printable ASCII stand-in for terminals whose locale is not UTF-8: box
// lines become - | +, the blocks #, accented letters their base letter.
char ToAscii(unsigned char code);

// The code page 437 character for a Unicode code point typed on the
// keyboard, if that code page has one.
std::optional<unsigned char> FromUnicode(char32_t codePoint);

}  // namespace netmeridian::cp437
