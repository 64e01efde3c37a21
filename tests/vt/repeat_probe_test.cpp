#include "vt/repeat_probe.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace netmeridian {
namespace {

TerminalProfile WithRepeat(CharacterSet characters) {
  TerminalProfile profile{XtermCapabilities(), std::move(characters)};
  profile.capabilities.repeatCharacter = true;
  return profile;
}

// A single-byte set with the full block at byte 219, as a CP437 terminal
// has it, and one that lacks it but has other characters beyond ASCII.
CharacterSet SingleByteSet(bool withBlock) {
  std::array<std::string, 256> encoded;
  for (int code = 32; code < 127; ++code) {
    encoded[static_cast<std::size_t>(code)] = std::string(1, static_cast<char>(code));
  }
  if (withBlock) encoded[219] = "\xdb";
  encoded[130] = "\xe9";  // e acute
  CharacterSet set;
  set.input = CharacterSet::Input::kSingleByte;
  SetGlyphs(set, encoded);
  return set;
}

struct QuestionCase {
  const char* name;
  CharacterSet characters;
  std::string question;
};

// A glyph of each kind the renderer would repeat: ASCII always, and beyond
// ASCII the banner's full block where the set has it, else another of its
// glyphs, none where the set is plain ASCII.
TEST(RepeatProbe, AsksForEachKindOfGlyphTheSetHas) {
  const QuestionCase cases[] = {
      {"UTF-8", Utf8CharacterSet(), "\x1b[2H#\x1b[2b\xe2\x96\x88\x1b[b\x1b[6n"},
      {"code page 437", SingleByteSet(true), "\x1b[2H#\x1b[2b\xdb\x1b[b\x1b[6n"},
      {"no full block", SingleByteSet(false), "\x1b[2H#\x1b[2b\xe9\x1b[b\x1b[6n"},
      {"plain ASCII", AsciiCharacterSet(), "\x1b[2H#\x1b[2b\x1b[6n"},
  };
  for (const QuestionCase& question : cases) {
    SCOPED_TRACE(question.name);
    RepeatProbe probe(WithRepeat(question.characters));
    EXPECT_EQ(probe.TakeQuestion(), question.question);
    EXPECT_EQ(probe.TakeQuestion(), "") << "asked once";
  }
  RepeatProbe without(TerminalProfile{XtermCapabilities(), Utf8CharacterSet()});
  EXPECT_EQ(without.TakeQuestion(), "");
  EXPECT_FALSE(without.Hear({0, 0, 2, 6}));
  EXPECT_EQ(without.Repeatable(), RepeatableGlyphs{});
}

struct AnswerCase {
  CharacterSet characters;
  int column;
  RepeatableGlyphs shown;
};

// Each outcome leaves the cursor in a column of its own; any other column
// is no repeat.
TEST(RepeatProbe, TheColumnTellsWhichRepeatsTheTerminalCarriedOut) {
  const AnswerCase cases[] = {
      {Utf8CharacterSet(), 3, {false, false}},   {Utf8CharacterSet(), 4, {false, true}},
      {Utf8CharacterSet(), 5, {true, false}},    {Utf8CharacterSet(), 6, {true, true}},
      {Utf8CharacterSet(), 2, {false, false}},   {Utf8CharacterSet(), 7, {false, false}},
      {Utf8CharacterSet(), 8, {false, false}},   {AsciiCharacterSet(), 2, {false, false}},
      {AsciiCharacterSet(), 4, {true, false}},   {AsciiCharacterSet(), 3, {false, false}},
      {AsciiCharacterSet(), 5, {false, false}},  {AsciiCharacterSet(), 6, {false, false}},
  };
  for (const AnswerCase& answer : cases) {
    SCOPED_TRACE(answer.characters.name + " column " + std::to_string(answer.column));
    RepeatProbe probe(WithRepeat(answer.characters));
    probe.TakeQuestion();
    EXPECT_TRUE(probe.Hear({0, 0, 2, answer.column}));
    EXPECT_EQ(probe.Repeatable(), answer.shown);
  }
}

TEST(RepeatProbe, OnlyTheFirstAnswerToTheQuestionCounts) {
  RepeatProbe probe(WithRepeat(Utf8CharacterSet()));
  EXPECT_FALSE(probe.Hear({0, 0, 2, 6})) << "not asked yet";
  probe.TakeQuestion();
  EXPECT_FALSE(probe.Hear({0, 0, 25, 80})) << "the size query's answer";
  EXPECT_FALSE(probe.Hear({0, 0, 1, 6}));
  EXPECT_TRUE(probe.Hear({0, 0, 2, 4}));
  EXPECT_EQ(probe.Repeatable(), (RepeatableGlyphs{false, true}));
  EXPECT_FALSE(probe.Hear({0, 0, 2, 6})) << "answered already";
  EXPECT_EQ(probe.Repeatable(), (RepeatableGlyphs{false, true}));
}

TEST(RepeatProbe, MayRepeatTellsTheKindsApart) {
  const RepeatableGlyphs ascii{true, false};
  const RepeatableGlyphs other{false, true};
  EXPECT_TRUE(MayRepeat(ascii, "-"));
  EXPECT_FALSE(MayRepeat(ascii, "\xe2\x95\x90"));
  EXPECT_FALSE(MayRepeat(ascii, "\xdb"));
  EXPECT_FALSE(MayRepeat(other, "-"));
  EXPECT_TRUE(MayRepeat(other, "\xe2\x95\x90"));
  EXPECT_TRUE(MayRepeat(other, "\xdb"));
}

}  // namespace
}  // namespace netmeridian
