/*
 * Converts between UTF-8 text and single CP437 bytes. ToWire keeps a character cut off at the end
 * of a call in pending_ and puts it before the next text, so calls must follow stream order;
 * FromWire keeps no state.
 */
#include "door/cp437_wire.h"

#include <optional>

#include "terminal/cp437.h"
#include "terminal/utf8_reader.h"

namespace netmeridian {

namespace {

char WireByte(char32_t codePoint) {
  const std::optional<unsigned char> code = cp437::FromUnicode(codePoint);
  if (!code) return '?';
  // Code 13 is a note sign in CP437 but a carriage return on the wire, so control codes are
  // replaced.
  if (*code < 32 || *code == 127) return cp437::ToAscii(*code);
  return static_cast<char>(*code);
}

}  // namespace

std::string Cp437Wire::ToWire(std::string_view utf8) {
  std::string input = pending_ + std::string(utf8);
  pending_.clear();
  std::string out;
  out.reserve(input.size());
  std::string_view rest = input;
  while (!rest.empty()) {
    const auto first = static_cast<unsigned char>(rest.front());
    if (first < 0x80) {
      out.push_back(rest.front());
      rest.remove_prefix(1);
      continue;
    }
    const Utf8Read read = ReadUtf8Character(rest);
    // E2 94 waits here until 80 arrives and completes U+2500.
    if (read.status == Utf8Read::Status::kIncomplete) {
      pending_ = std::string(rest);
      break;
    }
    out.push_back(read.status == Utf8Read::Status::kValid ? WireByte(read.codePoint) : '?');
    // A zero length still drops one byte, so the loop ends.
    rest.remove_prefix(read.length == 0 ? 1 : read.length);
  }
  return out;
}

std::string Cp437Wire::FromWire(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char byte : bytes) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x80) {
      out.push_back(byte);
    } else {
      out.append(cp437::ToUtf8(code));
    }
  }
  return out;
}

}  // namespace netmeridian
