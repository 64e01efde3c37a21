/*
 * Checks the conversion between UTF-8 and code page 437 bytes in both directions. ToWire holds
 * back an unfinished character until a later call, so the table cases use a fresh object each;
 * FromWire is called without an object.
 */
#include "door/cp437_wire.h"

#include <gtest/gtest.h>

#include <string>

namespace netmeridian {
namespace {

TEST(Cp437WireTest, GlyphsBecomeTheCodePagesBytesAndSequencesStay) {
  struct Case {
    const char* what;
    std::string utf8;
    std::string wire;
  };
  // In the broken case C3 needs a second byte from 80 to BF. The parenthesis is not one, so C3
  // alone becomes a question mark and the parenthesis is kept.
  const Case cases[] = {
      {"ASCII and escape sequences", "\x1b[1;1HEnter\r\n\a", "\x1b[1;1HEnter\r\n\a"},
      {"double box lines", "\u2554\u2550\u2557\u2551\u255a\u255d", "\xc9\xcd\xbb\xba\xc8\xbc"},
      {"full block", "\u2588", "\xdb"},
      {"accented letters", "\u00e9\u00fc\u00c7", "\x82\x81\x80"},
      {"no-break space is 255", "\u00a0", "\xff"},
      {"a character the code page lacks", "\u20ac", "?"},
      {"broken UTF-8", "\xc3(", "?("},
  };
  for (const Case& c : cases) {
    Cp437Wire wire;
    EXPECT_EQ(wire.ToWire(c.utf8), c.wire) << c.what;
  }
}

TEST(Cp437WireTest, GlyphsOfControlCodesNeverBecomeControlBytes) {
  // The smiley (1), the arrow left (27, ESC) and the house (127) are glyphs
  // on screen; as bytes they would act on the caller's terminal.
  Cp437Wire wire;
  // The fourth glyph is the bullet, code 7, the bell. Which substitutes are sent is left open.
  const std::string out = wire.ToWire("\u263a\u2190\u2302\u2022");
  ASSERT_EQ(out.size(), 4u);
  for (char byte : out) {
    const auto code = static_cast<unsigned char>(byte);
    EXPECT_TRUE(code >= 32 && code != 127) << static_cast<int>(code);
  }
}

TEST(Cp437WireTest, ACharacterSplitAcrossWritesIsJoined) {
  Cp437Wire wire;
  const std::string box = "\u2554";  // three bytes
  EXPECT_EQ(wire.ToWire("a" + box.substr(0, 1)), "a");
  EXPECT_EQ(wire.ToWire(box.substr(1, 1)), "");
  // The literal is split because the hex escape would otherwise take in the b as another digit.
  EXPECT_EQ(wire.ToWire(box.substr(2) + "b"), "\xc9" "b");
}

TEST(Cp437WireTest, TheCallersBytesBecomeUtf8) {
  // E9 is a capital theta in this code page; the accented e comes from 82.
  EXPECT_EQ(Cp437Wire::FromWire("\x82t\xe9"), "\u00e9t\u0398");
  EXPECT_EQ(Cp437Wire::FromWire("\x1b[A\x08\x7f\r"), "\x1b[A\x08\x7f\r");
  // Every upper byte survives the way there and back.
  for (int code = 128; code < 256; ++code) {
    Cp437Wire wire;
    const std::string byte(1, static_cast<char>(code));
    EXPECT_EQ(wire.ToWire(Cp437Wire::FromWire(byte)), byte) << code;
  }
}

}  // namespace
}  // namespace netmeridian
