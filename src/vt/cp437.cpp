#include "vt/cp437.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace netmeridian::cp437 {
namespace {

// The glyph of every code as a Unicode code point. Code 0 shows as a blank;
// 1 to 31 and 127 are the PC's graphic glyphs rather than controls.
constexpr std::array<char32_t, 256> kCodePoints = {
    // 0x00
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•',
    U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    // 0x10
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨',
    U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
    // 0x20
    U' ', U'!', U'"', U'#', U'$', U'%', U'&', U'\'',
    U'(', U')', U'*', U'+', U',', U'-', U'.', U'/',
    U'0', U'1', U'2', U'3', U'4', U'5', U'6', U'7',
    U'8', U'9', U':', U';', U'<', U'=', U'>', U'?',
    U'@', U'A', U'B', U'C', U'D', U'E', U'F', U'G',
    U'H', U'I', U'J', U'K', U'L', U'M', U'N', U'O',
    U'P', U'Q', U'R', U'S', U'T', U'U', U'V', U'W',
    U'X', U'Y', U'Z', U'[', U'\\', U']', U'^', U'_',
    U'`', U'a', U'b', U'c', U'd', U'e', U'f', U'g',
    U'h', U'i', U'j', U'k', U'l', U'm', U'n', U'o',
    U'p', U'q', U'r', U's', U't', U'u', U'v', U'w',
    U'x', U'y', U'z', U'{', U'|', U'}', U'~', U'⌂',
    // 0x80
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç',
    U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä', U'Å',
    U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û', U'ù',
    U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥', U'₧', U'ƒ',
    // 0xA0
    U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ', U'ª', U'º',
    U'¿', U'⌐', U'¬', U'½', U'¼', U'¡', U'«', U'»',
    U'░', U'▒', U'▓', U'│', U'┤', U'╡', U'╢', U'╖',
    U'╕', U'╣', U'║', U'╗', U'╝', U'╜', U'╛', U'┐',
    // 0xC0
    U'└', U'┴', U'┬', U'├', U'─', U'┼', U'╞', U'╟',
    U'╚', U'╔', U'╩', U'╦', U'╠', U'═', U'╬', U'╧',
    U'╨', U'╤', U'╥', U'╙', U'╘', U'╒', U'╓', U'╫',
    U'╪', U'┘', U'┌', U'█', U'▄', U'▌', U'▐', U'▀',
    // 0xE0
    U'α', U'ß', U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ',
    U'Φ', U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩',
    U'≡', U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈',
    U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

// Stand-ins for 0 to 31 and 127 to 255 on a terminal that cannot show the
// glyphs; 32 to 126 are themselves.
constexpr char kAsciiLow[33] = " oo*****#o#*****><|!PS-|^v><L-^v";
constexpr char kAsciiHigh[130] =
    "^"                 // 127 house
    "CueaaaaceeeiiiAA"  // 0x80
    "EaAooouuyOUcLYPf"  // 0x90
    "aiounNao?--//!<>"  // 0xA0
    "###|++++++|++++"   // 0xB0 .. 0xBE
    "+"                 // 0xBF
    "++++-++++++++-+++" // 0xC0 .. 0xD0
    "++++++++++####"    // 0xD1 .. 0xDE (0xDB to 0xDE blocks)
    "#"                 // 0xDF
    "aBGpSsutFOOd8fen"  // 0xE0
    "=+><()/~o..vn2# "; // 0xF0

// Other code points that a keyboard may send for a glyph of the table:
// the Greek letters that code page 437 shares with look-alike symbols.
constexpr std::pair<char32_t, unsigned char> kAliases[] = {
    {U'β', 225}, {U'μ', 230}, {U'Ω', 234}, {U'∑', 228},
    {U'ϕ', 237}, {U'∈', 238}, {U'∅', 237},
};

std::string EncodeUtf8(char32_t codePoint) {
  std::string text;
  if (codePoint < 0x80) {
    text += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    text += static_cast<char>(0xC0 | (codePoint >> 6));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    text += static_cast<char>(0xE0 | (codePoint >> 12));
    text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (codePoint >> 18));
    text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
  return text;
}

struct Tables {
  std::array<std::string, 256> utf8;
  std::vector<std::pair<char32_t, unsigned char>> reverse;  // sorted

  Tables() {
    for (int code = 0; code < 256; ++code) {
      utf8[code] = EncodeUtf8(kCodePoints[code]);
    }
    // Code 0 shares the blank's glyph; a typed blank is code 32.
    for (int code = 1; code < 256; ++code) {
      reverse.emplace_back(kCodePoints[code], static_cast<unsigned char>(code));
    }
    for (const auto& alias : kAliases) reverse.push_back(alias);
    std::sort(reverse.begin(), reverse.end());
  }
};

const Tables& GetTables() {
  static const Tables tables;
  return tables;
}

}  // namespace

std::string_view ToUtf8(unsigned char code) { return GetTables().utf8[code]; }

char ToAscii(unsigned char code) {
  static_assert(sizeof(kAsciiLow) == 33 && sizeof(kAsciiHigh) == 130);
  if (code < 32) return kAsciiLow[code];
  if (code < 127) return static_cast<char>(code);
  return kAsciiHigh[code - 127];
}

std::optional<unsigned char> FromUnicode(char32_t codePoint) {
  const auto& reverse = GetTables().reverse;
  auto found = std::lower_bound(
      reverse.begin(), reverse.end(), codePoint,
      [](const auto& entry, char32_t wanted) { return entry.first < wanted; });
  if (found == reverse.end() || found->first != codePoint) return std::nullopt;
  return found->second;
}

}  // namespace netmeridian::cp437
