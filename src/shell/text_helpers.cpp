#include "shell/text_helpers.h"

namespace netmeridian {

std::string AsciiUpperCased(std::string_view text) {
  std::string upper(text);
  for (char& character : upper) character = AsciiUpper(character);
  return upper;
}

namespace {

unsigned char ByteAt(std::string_view text, std::size_t at) {
  return static_cast<unsigned char>(text[at]);
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 character that begins at `at`, or 0.
std::size_t Utf8Length(std::string_view text, std::size_t at) {
  const unsigned char lead = ByteAt(text, at);
  std::size_t length = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t next = 1; next < length; ++next) {
    if (!IsContinuation(ByteAt(text, at + next))) return 0;
  }
  const unsigned char second = ByteAt(text, at + 1);
  // Overlong forms, the UTF-16 surrogates and what lies past U+10FFFF.
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
    return 0;
  }
  return length;
}

}  // namespace

std::string WithoutControlCharacters(std::string_view text, char replacement) {
  std::string clean;
  clean.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const unsigned char code = ByteAt(text, at);
    if (code < 0x80) {
      clean.push_back(code < 32 || code == 127 ? replacement : text[at]);
      ++at;
      continue;
    }
    const std::size_t length = Utf8Length(text, at);
    if (length == 2 && code == 0xC2 && ByteAt(text, at + 1) <= 0x9F) {
      clean.push_back(replacement);  // U+0080 to U+009F
    } else if (length > 0) {
      clean.append(text.substr(at, length));
    } else {
      // Not UTF-8: a byte of another 8-bit set, where 128 to 159 are controls.
      clean.push_back(code <= 0x9F ? replacement : text[at]);
      at += 1;
      continue;
    }
    at += length;
  }
  return clean;
}

}  // namespace netmeridian
