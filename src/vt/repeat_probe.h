#pragma once

#include <string>
#include <string_view>

#include "vt/input_sequences.h"
#include "vt/terminal_profile.h"

namespace netmeridian {

// Which glyphs the terminal repeats on ESC [ n b: the one-byte ASCII ones,
// and the others (UTF-8, or bytes beyond ASCII of another set). Many
// terminals that claim xterm repeat nothing, and tmux repeats only ASCII.
struct RepeatableGlyphs {
  bool ascii = false;
  bool other = false;
  friend bool operator==(const RepeatableGlyphs&, const RepeatableGlyphs&) = default;
};
bool MayRepeat(const RepeatableGlyphs& repeatable, std::string_view glyph);

// Finds out whether the terminal repeats what the renderer would have it
// repeat, where the profile says it can, instead of taking the terminfo
// entry's word for it. The question writes on row 2 an ASCII glyph
// repeated twice and a glyph beyond ASCII repeated once, then asks where
// the cursor is (ESC [ 6 n): the column tells which of the two repeats the
// terminal carried out. Pure: the console sends the question and hands over
// the position reports that its key decoder finds among the keys, whenever
// they come.
//
// No answer, or a column that no outcome gives, means no repeat; the first
// report of row 2 decides and later ones (a terminal that answers twice)
// change nothing. Row 2 is neither F3 with modifiers (row 1) nor the size
// query's answer (the terminal's last row, at least 25).
class RepeatProbe {
 public:
  explicit RepeatProbe(const TerminalProfile& profile);

  // The bytes that ask, the first time; empty afterwards, and always where
  // the profile has no repeat. They leave glyphs on row 2 and the cursor
  // and colours unknown: a frame that clears the screen must follow them
  // at once.
  std::string TakeQuestion();
  // A cursor position report from the terminal; true when it was the
  // answer to the question.
  bool Hear(const CursorPositionReport& report);
  // What the answer has shown; nothing before it.
  RepeatableGlyphs Repeatable() const { return shown_; }

 private:
  enum class State { kNotAsked, kAsked, kAnswered };
  State state_;
  // Empty where the character set has nothing beyond ASCII.
  std::string otherGlyph_;
  RepeatableGlyphs shown_;
};

}  // namespace netmeridian
