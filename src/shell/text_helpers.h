#pragma once

#include <string>
#include <string_view>

namespace netmeridian {

// Only the plain letters a to z change case: code page 437 letters typed
// into a field are kept as they are.
constexpr char AsciiUpper(char character) {
  return character >= 'a' && character <= 'z' ? static_cast<char>(character - 'a' + 'A')
                                              : character;
}
constexpr char AsciiLower(char character) {
  return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a')
                                              : character;
}
std::string AsciiUpperCased(std::string_view text);

// `text` with every control character replaced by `replacement`, so that a
// text from outside (a path, a command's words, a drop file's values) cannot
// act on the terminal it is shown on: codes 0 to 31 and 127, and the 8-bit
// controls 128 to 159, as raw bytes (an 8-bit terminal takes 0x9B as CSI)
// and in UTF-8 (C2 80 to C2 9F, one replacement for the pair). The bytes of
// other UTF-8 characters (the 0x82 of "€") are kept.
std::string WithoutControlCharacters(std::string_view text, char replacement);

}  // namespace netmeridian
