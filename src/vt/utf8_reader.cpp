/*
 * Decodes a single UTF-8 character: the lead byte fixes the length and the range of the second
 * byte, then each further byte is checked and adds six bits. No state is kept, so after
 * kIncomplete the caller has to pass the same bytes again with more behind them.
 */
#include "vt/utf8_reader.h"

namespace netmeridian {

Utf8Read ReadUtf8Character(std::string_view bytes) {
  const auto byteAt = [&](std::size_t i) {
    return static_cast<unsigned char>(bytes[i]);
  };
  // Read without a size check, so `bytes` must not be empty.
  const unsigned char lead = byteAt(0);
  std::size_t length = 0;
  char32_t codePoint = 0;
  // The allowed range of the second byte narrows for some leads, which is
  // what rules out overlong forms, surrogates and values past U+10FFFF.
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
    if (lead == 0xE0) secondLow = 0xA0;
    if (lead == 0xED) secondHigh = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
    if (lead == 0xF0) secondLow = 0x90;
    if (lead == 0xF4) secondHigh = 0x8F;
  } else {
    return {Utf8Read::Status::kInvalid, 1, 0};
  }

  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return {Utf8Read::Status::kIncomplete, 0, 0};
    const unsigned char next = byteAt(i);
    const unsigned char low = i == 1 ? secondLow : 0x80;
    const unsigned char high = i == 1 ? secondHigh : 0xBF;
    if (next < low || next > high) return {Utf8Read::Status::kInvalid, i, 0};
    // E2 95 94 goes from 0x2 to 0x95 to 0x2554.
    codePoint = (codePoint << 6) | (next & 0x3F);
  }
  return {Utf8Read::Status::kValid, length, codePoint};
}

}  // namespace netmeridian
