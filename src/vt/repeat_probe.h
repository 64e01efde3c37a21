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
// entry's word for it. The question writes a glyph of each kind on a row of
// its own, asks for the repeat and then for the cursor's position (ESC [ 6 n):
// a terminal that repeated reports the column after the repeated glyphs.
// Pure: the console sends the question and hands over the position reports
// that its key decoder finds among the keys, whenever they come.
//
// No answer, or any other column, means no repeat; the first report of a
// row decides and later ones (a terminal that answers twice) change
// nothing. The rows are 2 and 3, so a report is neither F3 with modifiers
// (row 1) nor the size query's answer (the terminal's last row, which is
// at least 25).
class RepeatProbe {
 public:
  explicit RepeatProbe(const TerminalProfile& profile);

  // The bytes that ask, the first time; empty afterwards, and always where
  // the profile has no repeat. They leave glyphs on rows 2 and 3 and the
  // cursor and colours unknown: a frame that clears the screen must follow
  // them at once.
  std::string TakeQuestion();
  // A cursor position report from the terminal; true when it answered one
  // of the questions still open.
  bool Hear(const CursorPositionReport& report);
  // What the answers so far have shown; nothing before them.
  RepeatableGlyphs Repeatable() const { return shown_; }

 private:
  enum class State { kNotAsked, kAsked, kAnswered };
  struct Question {
    int row = 0;
    std::string glyph;  // empty: not asked (no such glyph in the set)
    State state = State::kNotAsked;
  };
  bool Settle(Question& question, const CursorPositionReport& report, bool& shown);

  Question ascii_;
  Question other_;
  bool asked_ = false;
  RepeatableGlyphs shown_;
};

}  // namespace netmeridian
