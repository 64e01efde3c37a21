/*
 * Tells what each position of a mask is and which keys it takes, and merges data with a mask.
 * Literals are found by elimination: LiteralChars gathers the characters that are not
 * placeholders, and IsLiteralPosition looks a position's mask character up among them. RemoveChar
 * and ApplyMask together let a caller reflow a field once its literals are marked.
 */
#include "input/field_mask.h"
#include "shell/text_helpers.h"

#include <algorithm>

namespace netmeridian {

bool IsPlaceholder(char maskCharacter) {
  switch (maskCharacter) {
    case '~':
    case '@':
    case '#':
    case '*':
    case '|':
      return true;
    default:
      return maskCharacter >= '0' && maskCharacter <= '9';
  }
}

std::string LiteralChars(std::string_view mask) {
  std::string literals;
  for (char character : mask) {
    if (!IsPlaceholder(character)) literals.push_back(character);
  }
  return literals;
}

bool IsLiteralPosition(std::string_view mask, std::string_view literalChars, int position) {
  // False means only "not a literal"; a position outside the mask is no data position either.
  if (position < 1 || position > static_cast<int>(mask.size())) return false;
  return literalChars.find(mask[static_cast<std::size_t>(position - 1)]) != std::string_view::npos;
}

bool HasDataPosition(std::string_view mask) {
  return std::any_of(mask.begin(), mask.end(), IsPlaceholder);
}

bool PassesPositionTest(char maskCharacter, unsigned char code) {
  const auto upper = static_cast<unsigned char>(AsciiUpper(static_cast<char>(code)));
  switch (maskCharacter) {
    case '@':
      return (upper >= 'A' && upper <= 'Z') || code == ' ' || code == 8;
    case '#':
      return true;
    case '*':
      // Backspace (8) does not pass here or under "|"; a typed blank clears the position.
      return upper == 'Y' || upper == 'N' || code == ' ';
    case '|':
      return upper == 'M' || upper == 'F' || code == ' ';
    case '~':
      return false;
    default:
      // A digit admits every code up to its own: "9" takes 32 to 57, so the
      // blank and "!" to "/" pass as well as the digits (and Backspace).
      if (maskCharacter >= '0' && maskCharacter <= '9') {
        return code <= static_cast<unsigned char>(maskCharacter);
      }
      return false;  // a literal position takes no key
  }
}

std::string ApplyMask(std::string_view data, std::string_view mask) {
  std::string text(mask);
  std::size_t next = 0;
  for (char& position : text) {
    if (!IsPlaceholder(position)) continue;
    // Data "12345" in "999-999" gives "123-45 ". The data must hold no literals, or they would use
    // up data positions.
    position = next < data.size() ? data[next++] : ' ';
  }
  return text;
}

std::string RemoveChar(std::string_view text, char character) {
  std::string result;
  result.reserve(text.size());
  for (char c : text) {
    if (c != character) result.push_back(c);
  }
  return result;
}

}  // namespace netmeridian
