#include "vt/repeat_probe.h"

#include <algorithm>
#include <cstdint>

namespace netmeridian {

namespace {

constexpr int kRow = 2;
// The ASCII glyph is repeated twice and the other once, so that each of
// the four outcomes leaves the cursor in a column of its own: from column
// 1, the two glyphs take two columns, the ASCII repeats two more and the
// other's one more.
constexpr int kAsciiRepeats = 2;
constexpr int kOtherRepeats = 1;
constexpr int kColumnAfterGlyphs = 3;

bool IsAscii(std::string_view glyph) {
  return std::all_of(glyph.begin(), glyph.end(),
                     [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

// A glyph beyond ASCII as the renderer would write it: the full block of the
// banner where the set has it, else the first such glyph of the set.
std::string OtherGlyph(const CharacterSet& characters) {
  constexpr std::uint8_t kFullBlock = 219;
  const std::string& block = characters.glyphs[kFullBlock];
  if (!block.empty() && !IsAscii(block)) return block;
  for (const std::string& glyph : characters.glyphs) {
    if (!glyph.empty() && !IsAscii(glyph)) return glyph;
  }
  return {};
}

}  // namespace

bool MayRepeat(const RepeatableGlyphs& repeatable, std::string_view glyph) {
  const bool ascii = glyph.size() == 1 && IsAscii(glyph);
  return ascii ? repeatable.ascii : repeatable.other;
}

RepeatProbe::RepeatProbe(const TerminalProfile& profile)
    // Nothing to ask where the renderer has no repeat to use.
    : state_(profile.capabilities.repeatCharacter ? State::kNotAsked : State::kAnswered),
      otherGlyph_(OtherGlyph(profile.characters)) {}

std::string RepeatProbe::TakeQuestion() {
  if (state_ != State::kNotAsked) return {};
  state_ = State::kAsked;
  // Every character set the program takes keeps ASCII as it is.
  std::string question = "\x1b[" + std::to_string(kRow) + "H#\x1b[" +
                         std::to_string(kAsciiRepeats) + "b";
  if (!otherGlyph_.empty()) question += otherGlyph_ + "\x1b[b";
  return question + "\x1b[6n";
}

bool RepeatProbe::Hear(const CursorPositionReport& report) {
  if (state_ != State::kAsked || report.row != kRow) return false;
  state_ = State::kAnswered;
  const bool withOther = !otherGlyph_.empty();
  const int moved = report.column - (withOther ? kColumnAfterGlyphs : kColumnAfterGlyphs - 1);
  for (const bool ascii : {false, true}) {
    for (const bool other : {false, withOther}) {
      if (moved == (ascii ? kAsciiRepeats : 0) + (other ? kOtherRepeats : 0)) {
        shown_ = RepeatableGlyphs{ascii, other};
      }
    }
  }
  return true;
}

}  // namespace netmeridian
