#pragma once

#include <string>
#include <string_view>

namespace netmeridian {

// A field's mask: as wide as the field. "0" to "9", "@", "#", "*", "|" and
// "~" are data positions of different kinds; every other character, the
// blank included, is a literal shown as it stands.
using FieldMask = std::string;

// Stands in for literals and deleted characters while an insert or delete is
// worked out; never shown and never part of a result.
inline constexpr char kMarker = static_cast<char>(255);

bool IsPlaceholder(char maskCharacter);

// The mask's literal characters in mask order.
std::string LiteralChars(std::string_view mask);

// Position counted from 1. True when the mask character there occurs among
// the literal characters.
bool IsLiteralPosition(std::string_view mask, std::string_view literalChars, int position);

bool HasDataPosition(std::string_view mask);

// Whether an ordinary key of character code `code` may act on a data
// position of mask character `maskCharacter`.
bool PassesPositionTest(char maskCharacter, unsigned char code);

// A text of the mask's width: literals from the mask, data positions filled
// from `data` in order, blanks once it is used up; extra data is dropped.
std::string ApplyMask(std::string_view data, std::string_view mask);

// `text` with every occurrence of `character` removed.
std::string RemoveChar(std::string_view text, char character);

}  // namespace netmeridian
