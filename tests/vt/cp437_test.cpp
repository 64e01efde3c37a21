#include "vt/cp437.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace netmeridian {
namespace {

// A small UTF-8 reader of its own, so the table is checked independently of
// the decoder's; gives -1 unless `text` is exactly one well-formed character.
long SingleCodePoint(std::string_view text) {
  if (text.empty()) return -1;
  // Where char is signed, a lead byte such as 0xE2 would be negative and pass for ASCII in the
  // comparison with 0x80.
  const auto lead = static_cast<unsigned char>(text[0]);
  // The comparisons run from the highest lead byte down, so 0xE2 fails the first and gives 3. A
  // continuation byte, 0x80 to 0xBF, cannot start a character and gives 0.
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || text.size() != length) return -1;
  // The shift leaves just the payload bits of the lead byte: for three bytes the mask is 0x0F, so
  // 0xE2 gives 2.
  long value = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return -1;
    // Each further byte adds six bits. For █, E2 96 88, the value goes from 2 to 0x96 and then to
    // 0x2588.
    value = (value << 6) | (next & 0x3F);
  }
  return value;
}

TEST(Cp437ToUtf8, GlyphsOfTheCodePage) {
  const std::vector<std::pair<int, std::string>> cases = {
      {0, " "},    {1, "☺"},    {2, "☻"},    {3, "♥"},    {7, "•"},    {8, "◘"},
      {10, "◙"},   {13, "♪"},   {15, "☼"},   {16, "►"},   {17, "◄"},   {19, "‼"},
      {20, "¶"},   {21, "§"},   {24, "↑"},   {25, "↓"},   {26, "→"},   {27, "←"},
      {28, "∟"},   {29, "↔"},   {30, "▲"},   {31, "▼"},   {32, " "},   {65, "A"},
      {126, "~"},  {127, "⌂"},  {128, "Ç"},  {129, "ü"},  {130, "é"},  {142, "Ä"},
      {152, "ÿ"},  {155, "¢"},  {156, "£"},  {157, "¥"},  {158, "₧"},  {159, "ƒ"},
      {164, "ñ"},  {168, "¿"},  {169, "⌐"},  {171, "½"},  {174, "«"},  {176, "░"},
      {177, "▒"},  {178, "▓"},  {179, "│"},  {180, "┤"},  {185, "╣"},  {186, "║"},
      {187, "╗"},  {188, "╝"},  {191, "┐"},  {192, "└"},  {196, "─"},  {197, "┼"},
      {200, "╚"},  {201, "╔"},  {205, "═"},  {206, "╬"},  {216, "╪"},  {217, "┘"},
      {218, "┌"},  {219, "█"},  {220, "▄"},  {221, "▌"},  {222, "▐"},  {223, "▀"},
      {224, "α"},  {225, "ß"},  {226, "Γ"},  {227, "π"},  {228, "Σ"},  {230, "µ"},
      {234, "Ω"},  {236, "∞"},  {239, "∩"},  {240, "≡"},  {241, "±"},  {244, "⌠"},
      {246, "÷"},  {247, "≈"},  {248, "°"},  {249, "∙"},  {250, "·"},  {251, "√"},
      {252, "ⁿ"},  {253, "²"},  {254, "■"},  {255, "\u00A0"},
  };
  for (const auto& [code, glyph] : cases) {
    SCOPED_TRACE(code);
    EXPECT_EQ(cp437::ToUtf8(static_cast<unsigned char>(code)), glyph);
  }
}

TEST(Cp437ToUtf8, EveryCodeIsOneVisibleCharacterAndAllDiffer) {
  std::set<long> seen;
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const long codePoint = SingleCodePoint(cp437::ToUtf8(static_cast<unsigned char>(code)));
    ASSERT_NE(codePoint, -1);
    // No control character, C0, DEL or C1, ever reaches the terminal.
    EXPECT_FALSE(codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0));
    // Code 0 shows as a space, the glyph of code 32, so recording it would make 32 fail as a
    // duplicate.
    if (code != 0) {
      EXPECT_TRUE(seen.insert(codePoint).second) << "glyph used twice";
    }
  }
}

TEST(Cp437FromUnicode, EveryGlyphMapsBackToItsCode) {
  // Starts at 1 because the space that stands for code 0 maps back to 32.
  for (int code = 1; code < 256; ++code) {
    SCOPED_TRACE(code);
    const long codePoint = SingleCodePoint(cp437::ToUtf8(static_cast<unsigned char>(code)));
    const auto back = cp437::FromUnicode(static_cast<char32_t>(codePoint));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, code);
  }
}

TEST(Cp437FromUnicode, AsciiLookAlikesAndUnknowns) {
  // An empty optional compares unequal to any number, so a missing mapping fails here too.
  for (char32_t c = 32; c <= 126; ++c) EXPECT_EQ(cp437::FromUnicode(c), c);
  // The look-alikes go one way: β is accepted as 225, though that code is shown as ß. Empty braces
  // mean no code, which holds for tab and NUL as well, although codes 9 and 0 have glyphs.
  const std::vector<std::pair<char32_t, std::optional<unsigned char>>> cases = {
      {U'é', 130},    {U'£', 156},      {U'ü', 129},    {U'═', 205},
      {U'β', 225},    {U'μ', 230},      {U'Ω', 234},    {U'\u00A0', 255},
      {U'€', {}},     {U'😀', {}},      {U'\t', {}},    {U'\0', {}},
      {U'\u0080', {}}, {U'\U0010FFFF', {}}, {U'ŝ', {}},
  };
  for (const auto& [codePoint, expected] : cases) {
    SCOPED_TRACE(static_cast<long>(codePoint));
    EXPECT_EQ(cp437::FromUnicode(codePoint), expected);
  }
}

TEST(Cp437ToAscii, EveryCodeHasAPrintableStandIn) {
  for (int code = 0; code < 256; ++code) {
    SCOPED_TRACE(code);
    const char standIn = cp437::ToAscii(static_cast<unsigned char>(code));
    // With a signed char a byte of 128 or more is negative, so the lower bound catches it as well.
    EXPECT_TRUE(standIn >= 32 && standIn <= 126);
    if (code >= 32 && code <= 126) {
      EXPECT_EQ(standIn, code);
    }
  }
}

TEST(Cp437ToAscii, LinesBlocksAndLetters) {
  // Box lines by their look: a vertical line, a horizontal line, or a join.
  for (int code = 179; code <= 218; ++code) {
    SCOPED_TRACE(code);
    const char standIn = cp437::ToAscii(static_cast<unsigned char>(code));
    const std::string glyph(cp437::ToUtf8(static_cast<unsigned char>(code)));
    // The expected character follows from the glyph: 205 is ═ and gives a minus sign, while 201 is
    // ╔ and counts as a join.
    const char expected = (glyph == "│" || glyph == "║")   ? '|'
                          : (glyph == "─" || glyph == "═") ? '-'
                                                           : '+';
    EXPECT_EQ(standIn, expected);
  }
  // Accented letters keep their base letter and case, so 130 (é) gives e and 142 (Ä) gives A.
  const std::vector<std::pair<int, char>> cases = {
      {0, ' '},   {176, '#'}, {177, '#'}, {178, '#'}, {219, '#'}, {220, '#'},
      {223, '#'}, {254, '#'}, {128, 'C'}, {129, 'u'}, {130, 'e'}, {131, 'a'},
      {133, 'a'}, {135, 'c'}, {138, 'e'}, {141, 'i'}, {142, 'A'}, {143, 'A'},
      {144, 'E'}, {148, 'o'}, {151, 'u'}, {152, 'y'}, {153, 'O'}, {154, 'U'},
      {160, 'a'}, {161, 'i'}, {162, 'o'}, {163, 'u'}, {164, 'n'}, {165, 'N'},
      {24, '^'},  {25, 'v'},  {26, '>'},  {27, '<'},  {255, ' '},
  };
  for (const auto& [code, expected] : cases) {
    SCOPED_TRACE(code);
    EXPECT_EQ(cp437::ToAscii(static_cast<unsigned char>(code)), expected);
  }
}

}  // namespace
}  // namespace netmeridian
