#include "vt/character_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/character_set_loader.h"
#include "vt/key_decoder.h"

namespace netmeridian {
namespace {

CharacterSet Loaded(const std::string& name) {
  std::optional<CharacterSet> set = LoadCharacterSet(name);
  if (!set) ADD_FAILURE() << "iconv does not know " << name;
  return set.value_or(AsciiCharacterSet());
}

// Every glyph is something a terminal shows: no control byte, never
// empty.
TEST(CharacterSetTest, NoGlyphHoldsAControlByte) {
  for (const char* name : {"UTF-8", "ANSI_X3.4-1968", "ISO-8859-1", "ISO-8859-15", "KOI8-R",
                           "CP437", "EUC-JP"}) {
    SCOPED_TRACE(name);
    const CharacterSet set = Loaded(name);
    for (int code = 0; code < 256; ++code) {
      const std::string& glyph = set.glyphs[static_cast<std::size_t>(code)];
      ASSERT_FALSE(glyph.empty()) << code;
      EXPECT_FALSE(HoldsControl(glyph, set.input == CharacterSet::Input::kUtf8)) << code;
    }
  }
}

TEST(CharacterSetTest, GlyphsInEachSetOrTheirStandIns) {
  struct GlyphCase {
    const char* set;
    int code;
    std::string glyph;
  };
  const GlyphCase cases[] = {
      {"UTF-8", 219, "\u2588"},     {"UTF-8", 201, "\u2554"},      {"UTF-8", 130, "\u00e9"},
      {"utf8", 219, "\u2588"},      {"ANSI_X3.4-1968", 219, "#"},  {"ANSI_X3.4-1968", 201, "+"},
      {"ANSI_X3.4-1968", 130, "e"}, {"ISO-8859-1", 130, "\xe9"},   {"ISO-8859-1", 225, "\xdf"},
      {"ISO-8859-1", 219, "#"},     {"ISO-8859-1", 201, "+"},      {"ISO-8859-15", 130, "\xe9"},
      {"KOI8-R", 219, "\x8d"},      {"KOI8-R", 130, "e"},
      // Code page 437 itself: the codes as they are, but those that would
      // be controls on the wire (below 32 and 127) take their stand-ins.
      {"CP437", 219, "\xdb"},       {"CP437", 201, "\xc9"},        {"CP437", 130, "\x82"},
      {"CP437", 255, "\xff"},       {"CP437", 1, "o"},             {"CP437", 127, "^"},
      {"CP437", 0, " "},            {"EUC-JP", 224, "\xa6\xc1"},   {"EUC-JP", 219, "#"},
  };
  for (const GlyphCase& glyph : cases) {
    SCOPED_TRACE(std::string(glyph.set) + " " + std::to_string(glyph.code));
    EXPECT_EQ(Loaded(glyph.set).glyphs[static_cast<std::size_t>(glyph.code)], glyph.glyph);
  }
  EXPECT_FALSE(LoadCharacterSet("NO-SUCH-CHARSET").has_value());
}

TEST(CharacterSetTest, CodeSetOfALocaleName) {
  const std::pair<const char*, const char*> cases[] = {
      {"nl_BE.UTF-8", "UTF-8"},           {"en_GB.utf8", "UTF-8"},
      {"de_DE.utf8@euro", "UTF-8"},       {"fr_FR.ISO-8859-1", "ISO-8859-1"},
      {"ru_RU.KOI8-R", "KOI8-R"},         {"sr_RS.UTF-8@latin", "UTF-8"},
      {"C.UTF-8", "UTF-8"},               {"C", "ANSI_X3.4-1968"},
      {"POSIX", "ANSI_X3.4-1968"},        {"nl_BE", "ANSI_X3.4-1968"},
      {"nl_BE.", "ANSI_X3.4-1968"},       {"nl_BE.@euro", "ANSI_X3.4-1968"},
      {"", "ANSI_X3.4-1968"},
      // A bare code set, and UTF-8 spelt in any way or case.
      {"UTF-8", "UTF-8"},                 {"utf8", "UTF-8"},
      {"Utf-8", "UTF-8"},                 {"en_US.UTF_8", "UTF-8"},
      {"en_US.Utf8", "UTF-8"},            {"ja_JP.eucJP@UTF-8", "UTF-8"},
      {"UTF", "ANSI_X3.4-1968"},          {"UTF-16", "ANSI_X3.4-1968"},
      {"ISO-8859-1", "ANSI_X3.4-1968"},
  };
  for (const auto& [name, codeset] : cases) {
    EXPECT_EQ(CodesetOfLocaleName(name), codeset) << name;
  }
}

std::vector<std::string> Typed(const CharacterSet& set, std::string_view bytes, bool byteByByte) {
  KeyDecoder decoder;
  decoder.UseCharacterSet(set);
  std::vector<std::string> keys;
  const auto drain = [&] {
    while (std::optional<KeyEvent> event = decoder.Next()) keys.push_back(event->text);
  };
  if (byteByByte) {
    for (const char byte : bytes) {
      decoder.Feed(std::string_view(&byte, 1));
      drain();
    }
  } else {
    decoder.Feed(bytes);
    drain();
  }
  if (decoder.HasPartialSequence()) decoder.TimeoutExpired();
  drain();
  return keys;
}

std::string Code(int code) { return std::string(1, static_cast<char>(code)); }

// One character, one key, in its code page 437 code; a character the code
// page lacks is no key. "Straße 5" is typed as each set writes it.
TEST(CharacterSetTest, TypedCharactersBecomeTheirCodePage437Codes) {
  struct TypedCase {
    const char* set;
    std::string bytes;
    std::vector<std::string> keys;
  };
  const std::vector<std::string> strasse = {"S", "t", "r", "a", Code(225), "e", " ", "5"};
  const TypedCase cases[] = {
      {"UTF-8", "Stra\xc3\x9f" "e 5", strasse},
      {"ISO-8859-1", "Stra\xdf" "e 5", strasse},
      {"ISO-8859-15", "Stra\xdf" "e 5", strasse},
      {"CP437", "Stra\xe1" "e 5", strasse},
      // Multi-byte: α is two bytes and one key; a kanji is a character
      // code page 437 lacks, whose bytes are no keys either.
      {"EUC-JP", "Stra\xa6\xc1" "e 5", {"S", "t", "r", "a", Code(224), "e", " ", "5"}},
      {"EUC-JP", "a\xb0\xa1\xa1\xeb" "b", {"a", Code(248), "b"}},
      // ASCII has no ß: its UTF-8 bytes are no characters there.
      {"ANSI_X3.4-1968", "Stra\xc3\x9f" "e 5", {"S", "t", "r", "a", "e", " ", "5"}},
      {"UTF-8", "\xc3\xa9", {Code(130)}},
      {"CP437", "\x82", {Code(130)}},
      {"ISO-8859-1", "\xe9\xa3", {Code(130), Code(156)}},  // é £
      // The euro sign of ISO-8859-15 and KOI8-R's letters: not in code page 437.
      {"ISO-8859-15", "a\xa4" "b", {"a", "b"}},
      {"KOI8-R", "a\xc1\x8d" "b", {"a", Code(219), "b"}},
  };
  for (const TypedCase& typed : cases) {
    SCOPED_TRACE(std::string(typed.set) + " " + ::testing::PrintToString(typed.bytes));
    const CharacterSet set = Loaded(typed.set);
    EXPECT_EQ(Typed(set, typed.bytes, false), typed.keys);
    EXPECT_EQ(Typed(set, typed.bytes, true), typed.keys);
  }
}

}  // namespace
}  // namespace netmeridian
