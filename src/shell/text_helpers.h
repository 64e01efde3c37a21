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

// `text` with every control character (codes 0 to 31 and 127) replaced by
// `replacement`, so that a text from outside (a path, a command's words)
// cannot act on the terminal it is shown on.
std::string WithoutControlCharacters(std::string_view text, char replacement);

}  // namespace netmeridian
