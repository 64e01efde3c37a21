/*
 * Makes changed copies of a text byte for byte, so the length stays the same.
 */
#include "shell/text_helpers.h"

namespace netmeridian {

std::string AsciiUpperCased(std::string_view text) {
  std::string upper(text);
  for (char& character : upper) character = AsciiUpper(character);
  return upper;
}

std::string WithoutControlCharacters(std::string_view text, char replacement) {
  std::string clean(text);
  for (char& character : clean) {
    // Where char is signed, codes from 128 up would be negative and pass as below 32.
    const auto code = static_cast<unsigned char>(character);
    if (code < 32 || code == 127) character = replacement;
  }
  return clean;
}

}  // namespace netmeridian
