#include "vt/repeat_probe.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace netmeridian {

namespace {

// Three repeats: a terminal that draws the glyph two columns wide (an
// ambiguous-width character in an East Asian setting) reports another
// column whether or not it repeated, and so gets no repeat, which it could
// not use anyway.
constexpr int kRepeats = 3;
constexpr int kRepeatedColumn = 1 + 1 + kRepeats;

constexpr int kAsciiRow = 2;
constexpr int kOtherRow = 3;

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

std::string Ask(int row, const std::string& glyph) {
  return "\x1b[" + std::to_string(row) + "H" + glyph + "\x1b[" + std::to_string(kRepeats) + "b" +
         "\x1b[6n";
}

}  // namespace

bool MayRepeat(const RepeatableGlyphs& repeatable, std::string_view glyph) {
  const bool ascii = glyph.size() == 1 && IsAscii(glyph);
  return ascii ? repeatable.ascii : repeatable.other;
}

RepeatProbe::RepeatProbe(const TerminalProfile& profile) {
  if (!profile.capabilities.repeatCharacter) {
    asked_ = true;  // nothing to ask: the renderer has no repeat to use
    return;
  }
  // Every character set the program takes keeps ASCII as it is.
  ascii_ = Question{kAsciiRow, "#", State::kNotAsked};
  other_ = Question{kOtherRow, OtherGlyph(profile.characters), State::kNotAsked};
}

std::string RepeatProbe::TakeQuestion() {
  if (std::exchange(asked_, true)) return {};
  std::string question;
  for (Question* asked : {&ascii_, &other_}) {
    if (asked->glyph.empty()) continue;
    question += Ask(asked->row, asked->glyph);
    asked->state = State::kAsked;
  }
  return question;
}

bool RepeatProbe::Hear(const CursorPositionReport& report) {
  return Settle(ascii_, report, shown_.ascii) || Settle(other_, report, shown_.other);
}

bool RepeatProbe::Settle(Question& question, const CursorPositionReport& report, bool& shown) {
  if (question.state != State::kAsked || report.row != question.row) return false;
  question.state = State::kAnswered;
  shown = report.column == kRepeatedColumn;
  return true;
}

}  // namespace netmeridian
