#include "vt/terminal_renderer.h"

#include <algorithm>
#include <array>

#include "vt/cp437.h"
#include "vt/short_screen_view.h"

namespace netmeridian {

namespace {

using Pen = TerminalRenderer::Pen;
using TerminalState = TerminalRenderer::TerminalState;
using EraseRules = TerminalRenderer::EraseRules;

constexpr std::string_view kEscape = "\x1b[";
constexpr int kRows = ScreenModel::kRows;
constexpr int kColumns = ScreenModel::kColumns;

// DOS colour numbers 0 to 7 (black, blue, green, cyan, red, magenta, brown,
// light grey) in the terminal's order (black, red, green, yellow, blue,
// magenta, cyan, white).
constexpr std::array<int, 8> kTerminalColour = {0, 4, 2, 6, 1, 5, 3, 7};

int TerminalColour(int dosColour) { return kTerminalColour[static_cast<std::size_t>(dosColour & 7)]; }
bool IsBright(int dosColour) { return (dosColour & 8) != 0; }

void AppendParameter(std::string& parameters, int value) {
  if (!parameters.empty()) parameters += ';';
  parameters += std::to_string(value);
}

// The foreground parameters: 90-97 for a bright colour where the terminal
// has 16 colours; with 8, bold plus 30-37, as the PC's ANSI driver showed
// the bright colours.
void AppendForeground(std::string& parameters, const TerminalCapabilities& capabilities,
                      int dosColour) {
  const int base = TerminalColour(dosColour);
  if (!IsBright(dosColour)) {
    AppendParameter(parameters, 30 + base);
  } else if (capabilities.colours == ColourDepth::kEight) {
    if (capabilities.bold) AppendParameter(parameters, 1);
    AppendParameter(parameters, 30 + base);
  } else {
    AppendParameter(parameters, 90 + base);
  }
}

// On a monochrome terminal (after MonochromeCell): the attributes.
bool ShowsReverse(const Cell& cell) { return cell.background == 7; }

// How light each DOS colour is (its luma on the VGA palette, 0 to 255).
constexpr std::array<int, 16> kLightness = {0,  19,  100, 119, 51,  70,  101, 170,
                                            85, 104, 180, 199, 132, 151, 236, 255};

bool NeedsBold(const TerminalCapabilities& capabilities, int dosColour) {
  return capabilities.colours != ColourDepth::kSixteen && IsBright(dosColour);
}

std::string Csi(std::string_view parameters, char final) {
  return std::string(kEscape) + std::string(parameters) + final;
}

std::string Sgr(const std::string& parameters) { return Csi(parameters, 'm'); }

// A sequence with a count, which is left out where it is the default, 1.
std::string Counted(int count, char final) {
  return Csi(count == 1 ? std::string() : std::to_string(count), final);
}

Pen PenOf(const Cell& cell) { return Pen{cell.foreground, cell.background, cell.blink}; }

// The shorter of the change from `from` and a reset with every attribute.
// Where brightness is bold (8 colours, monochrome) an attribute is switched
// off only by the reset, as ANSI terminals know no SGR 22, 25 or 27.
std::string PenSequence(const TerminalCapabilities& capabilities, const std::optional<Pen>& from,
                        const Pen& to) {
  if (from == to) return {};
  const std::string full =
      FullAttributeSequence(capabilities, Cell{' ', to.foreground, to.background, to.blink});
  if (!from) return full;
  std::string parameters;
  switch (capabilities.colours) {
    case ColourDepth::kSixteen:
      if (from->foreground != to.foreground) {
        AppendForeground(parameters, capabilities, to.foreground);
      }
      if (from->background != to.background) {
        AppendParameter(parameters, 40 + TerminalColour(to.background));
      }
      if (from->blink != to.blink) AppendParameter(parameters, to.blink ? 5 : 25);
      break;
    case ColourDepth::kEight:
      if ((IsBright(from->foreground) && !IsBright(to.foreground)) || (from->blink && !to.blink)) {
        return full;
      }
      if (!IsBright(from->foreground) && IsBright(to.foreground) && capabilities.bold) {
        AppendParameter(parameters, 1);
      }
      if (TerminalColour(from->foreground) != TerminalColour(to.foreground)) {
        AppendParameter(parameters, 30 + TerminalColour(to.foreground));
      }
      if (from->background != to.background) {
        AppendParameter(parameters, 40 + TerminalColour(to.background));
      }
      if (!from->blink && to.blink && capabilities.blink) AppendParameter(parameters, 5);
      break;
    case ColourDepth::kNone: {
      const Cell was{' ', from->foreground, from->background, from->blink};
      const Cell now{' ', to.foreground, to.background, to.blink};
      if ((IsBright(was.foreground) && !IsBright(now.foreground)) ||
          (ShowsReverse(was) && !ShowsReverse(now)) || (was.blink && !now.blink)) {
        return full;
      }
      if (!IsBright(was.foreground) && IsBright(now.foreground) && capabilities.bold) {
        AppendParameter(parameters, 1);
      }
      if (!ShowsReverse(was) && ShowsReverse(now) && capabilities.reverse) {
        AppendParameter(parameters, 7);
      }
      if (!was.blink && now.blink && capabilities.blink) AppendParameter(parameters, 5);
      if (parameters.empty()) return {};
      break;
    }
  }
  const std::string change = Sgr(parameters);
  return change.size() < full.size() ? change : full;
}

// An erase leaves blanks in the pen's colours, but terminals differ on the
// other attributes: the Linux console keeps blink and drops bold, libvterm
// keeps both, xterm drops both. So nothing is erased with blink or bold on,
// and a blank in a bright colour, which on the Linux console needs bold, is
// written there instead.
bool IsErasable(const TerminalCapabilities& capabilities, const Cell& cell) {
  if (cell.character != ' ' || cell.blink || NeedsBold(capabilities, cell.foreground)) return false;
  // Erased cells do not take reverse video either.
  return capabilities.colours != ColourDepth::kNone || !ShowsReverse(cell);
}

std::string AbsoluteMove(int row, int column) {
  if (column == 1) return Csi(row == 1 ? "" : std::to_string(row), 'H');
  return Csi(std::to_string(row) + ";" + std::to_string(column), 'H');
}

// The shortest way from `from` to (row, column): an absolute position, or a
// vertical move (up, down, line position) with a horizontal one (carriage
// return, backspaces, left, right, column position), or to column 1 of a
// row below, a carriage return and line feeds.
// The column and line positions only where the terminal has them.
std::string MoveSequence(const TerminalCapabilities& capabilities, const TerminalState& from,
                         int row, int column) {
  if (from.row == row && from.column == column) return {};
  std::string best = AbsoluteMove(row, column);
  if (from.row == 0) return best;
  std::string horizontal;
  if (from.column != column) {
    if (column == 1) {
      horizontal = "\r";
    } else if (capabilities.columnAddress) {
      horizontal = Csi(std::to_string(column), 'G');
    } else {
      horizontal = best;  // longer than any move it competes with
    }
    if (from.column != 0) {
      const int right = column - from.column;
      std::string relative = right > 0 ? Counted(right, 'C') : Counted(-right, 'D');
      if (right < 0 && static_cast<std::size_t>(-right) < relative.size()) {
        relative.assign(static_cast<std::size_t>(-right), '\b');
      }
      if (relative.size() < horizontal.size()) horizontal = relative;
    }
  }
  std::string vertical;
  if (from.row != row) {
    const int down = row - from.row;
    vertical = down > 0 ? Counted(down, 'B') : Counted(-down, 'A');
    const std::string linePosition = Csi(std::to_string(row), 'd');
    if (capabilities.rowAddress && linePosition.size() < vertical.size()) vertical = linePosition;
  }
  if (horizontal.size() + vertical.size() < best.size()) best = horizontal + vertical;
  // A line feed goes to column 1 where the terminal's output settings turn
  // it into CR LF (the screen may be another terminal than the keyboard,
  // whose settings are not ours), so it is used only with a carriage
  // return. It never starts on row 25, where it would scroll.
  const int down = row - from.row;
  if (column == 1 && down > 0 && static_cast<std::size_t>(down) + 1 < best.size()) {
    best = "\r" + std::string(static_cast<std::size_t>(down), '\n');
  }
  return best;
}

// Writes to the terminal and keeps track of what that leaves in force.
//
// It may draw with auto-wrap on (StartWrapping), so that a row written to
// its last column runs on into the next without a move. Terminals differ
// on where the cursor stands after that glyph: at column 1 of the next row
// (the PC's ANSI driver), or still on the last column until the next glyph
// takes it on (xterm), where a carriage return or an erase would act on
// the row above. So after it only a glyph is written as it comes; anything
// else first places the cursor (Settle), which both kinds take alike.
class Painter {
 public:
  Painter(const TerminalProfile& profile, EraseRules erases, RepeatableGlyphs repeatable,
          int columnAfterLast, TerminalState state)
      : profile_(&profile),
        erases_(erases),
        repeatable_(repeatable),
        columnAfterLast_(columnAfterLast),
        state_(state) {}

  // The same terminal, for trying a way of drawing without writing it.
  Painter Fork() const {
    Painter copy(*profile_, erases_, repeatable_, columnAfterLast_, state_);
    copy.wrapping_ = wrapping_;
    copy.bottomRow_ = bottomRow_;
    copy.wrapPending_ = wrapPending_;
    return copy;
  }
  void Take(Painter&& chosen) {
    out_ += chosen.out_;
    state_ = chosen.state_;
    wrapping_ = chosen.wrapping_;
    wrapPending_ = chosen.wrapPending_;
    rowEnds_ += chosen.rowEnds_;
  }
  // How many moves went from the last column to the start of the next row:
  // what drawing with auto-wrap on would have saved.
  int RowEnds() const { return rowEnds_; }

  const std::string& Out() const { return out_; }
  std::string TakeOut() { return std::move(out_); }
  const TerminalState& State() const { return state_; }
  const EraseRules& Erases() const { return erases_; }
  bool Repeats(const Cell& cell) const {
    return MayRepeat(repeatable_, GlyphFor(*profile_, cell.character));
  }

  std::size_t MoveCost(int row, int column) const {
    return Move(row, column).size();
  }
  std::size_t PenCost(const Pen& pen) const {
    return PenSequence(Capabilities(), state_.pen, pen).size();
  }

  void MoveTo(int row, int column) {
    if (row == state_.row && column == state_.column) return;
    if (state_.column == kColumns && row == state_.row + 1 && column == 1) ++rowEnds_;
    out_ += Move(row, column);
    wrapPending_ = false;
    state_.row = row;
    state_.column = column;
  }
  void UsePen(const Pen& pen) {
    const std::string change = PenSequence(Capabilities(), state_.pen, pen);
    if (!change.empty()) Settle();
    out_ += change;
    state_.pen = pen;
  }
  void Put(const Cell& cell) {
    UsePen(PenOf(cell));
    // A terminal that wraps at once would scroll from its bottom row.
    if (wrapping_ && state_.column == kColumns && state_.row >= bottomRow_) StopWrapping();
    out_ += GlyphFor(*profile_, cell.character);
    wrapPending_ = false;
    Advance(1);
  }
  // `count` cells alike, the first written and the rest repeated by the
  // terminal (ESC [ n b) where that is shorter.
  void PutRun(const Cell& cell, int count) {
    const std::string& glyph = GlyphFor(*profile_, cell.character);
    // Terminals do not agree on a repeat that reaches the last column with
    // auto-wrap on (libvterm stops there, xterm wraps): the last cell of
    // such a run is written.
    if (wrapping_ && count > 1 && state_.column + count - 1 == kColumns) {
      PutRun(cell, count - 1);
      Put(cell);
      return;
    }
    if (count > 1 && MayRepeat(repeatable_, glyph)) {
      const std::string repeat = Counted(count - 1, 'b');
      if (glyph.size() + repeat.size() < glyph.size() * static_cast<std::size_t>(count)) {
        UsePen(PenOf(cell));
        out_ += glyph;
        out_ += repeat;
        wrapPending_ = false;
        Advance(count);
        return;
      }
    }
    for (int written = 0; written < count; ++written) Put(cell);
  }
  // These erases leave the cursor where it is.
  void EraseCharacters(int count, const Cell& blank) { Erase(blank, Counted(count, 'X')); }
  void EraseToLineEnd(const Cell& blank) { Erase(blank, Csi("", 'K')); }
  void EraseToScreenEnd(const Cell& blank) { Erase(blank, Csi("", 'J')); }
  // DOS's ANSI.SYS and the BBS clients that follow it (SyncTERM) take the
  // cursor to the top left on a clear, xterm and the standard leave it
  // where it was: after one it is known only if it was there already.
  void EraseScreen(const Cell& blank) {
    Erase(blank, Csi("2", 'J'));
    if (state_.row != 1 || state_.column != 1) {
      state_.row = 0;
      state_.column = 0;
    }
  }
  // A clear in the terminal's own colours: what lies outside the 80x25
  // area of a larger terminal. It leaves the pen unknown (SGR 0 is the
  // terminal's colours, not known ones), and the cursor as EraseScreen does.
  void ClearInTerminalColours() {
    Settle();
    out_ += Sgr("0") + Csi("2", 'J');
    state_ = TerminalState{};
  }

  // Auto-wrap on from here, on a terminal exactly 80 columns wide with
  // automatic margins whose bottom row is `bottomRow`, until Finish.
  void StartWrapping(int bottomRow) {
    out_ += Capabilities().autoWrapOn;
    wrapping_ = true;
    bottomRow_ = bottomRow;
  }
  // The cursor where the state says, and auto-wrap off again.
  void Finish() {
    Settle();
    if (wrapping_) StopWrapping();
  }

 private:
  // The shortest move from where the cursor stands; after a glyph in the
  // last column with auto-wrap on, none to where the next glyph goes and
  // an absolute one to anywhere else.
  std::string Move(int row, int column) const {
    if (!wrapPending_) return MoveSequence(Capabilities(), state_, row, column);
    if (row == state_.row && column == state_.column) return {};
    return AbsoluteMove(row, column);
  }
  // After a glyph in the last column with auto-wrap on: the cursor placed
  // where the state says, for whatever is not a glyph.
  void Settle() {
    if (!wrapPending_) return;
    out_ += AbsoluteMove(state_.row, state_.column);
    wrapPending_ = false;
  }
  void StopWrapping() {
    Settle();
    out_ += Capabilities().autoWrapOff;
    wrapping_ = false;
  }
  void Erase(const Cell& blank, const std::string& sequence) {
    UsePen(PenOf(blank));
    Settle();
    out_ += sequence;
  }
  const TerminalCapabilities& Capabilities() const { return profile_->capabilities; }
  // With auto-wrap off the cursor stays on the last column; with it on, the
  // next glyph goes to column 1 of the next row.
  void Advance(int cells) {
    const int next = state_.column + cells;
    if (next <= kColumns) {
      state_.column = next;
    } else if (wrapping_) {
      ++state_.row;
      state_.column = 1;
      wrapPending_ = true;
    } else {
      state_.column = columnAfterLast_;
    }
  }

  const TerminalProfile* profile_;
  EraseRules erases_;
  RepeatableGlyphs repeatable_;
  int columnAfterLast_;
  TerminalState state_;
  // Auto-wrap is on (StartWrapping), on a terminal of `bottomRow_` rows.
  bool wrapping_ = false;
  int bottomRow_ = 0;
  // A glyph went into the last column with auto-wrap on: `state_` holds
  // where the next glyph goes, not where the cursor stands.
  bool wrapPending_ = false;
  int rowEnds_ = 0;
  std::string out_;
};

// Goes to (row, column) of `screen`; within a row by writing the cells in
// between again where that is shorter than a move.
void Reach(Painter& painter, const ScreenModel& screen, int row, int column) {
  const TerminalState& state = painter.State();
  const int gap = column - state.column;
  // No move is longer than 8 bytes, nor a cell shorter than 1.
  if (state.row == row && state.column != 0 && gap > 0 && gap <= 8) {
    const Pen wanted = PenOf(screen.At(row, column));
    Painter rewritten = painter.Fork();
    for (int at = state.column; at < column; ++at) rewritten.Put(screen.At(row, at));
    if (rewritten.Out().size() + rewritten.PenCost(wanted) <
        painter.MoveCost(row, column) + painter.PenCost(wanted)) {
      painter.Take(std::move(rewritten));
      return;
    }
  }
  painter.MoveTo(row, column);
}

// Draws the cells of `next` that differ from `base` (every cell when there
// is no base), trying the cheaper of the ways at each step; of a terminal
// with fewer rows than the screen, only the rows it has.
class DifferenceDrawer {
 public:
  DifferenceDrawer(const ScreenModel* base, const ScreenModel& next,
                   const TerminalCapabilities& capabilities, int rows)
      : base_(base), next_(next), capabilities_(capabilities), rows_(rows) {
    const Cell& last = next.At(rows_, kColumns);
    screenTail_ = rows_ * kColumns;
    if (IsErasable(capabilities, last)) {
      while (screenTail_ > 0 && CellAt(screenTail_ - 1) == last) --screenTail_;
    }
  }

  void Draw(Painter& painter) const { DrawFrom(painter, 1, 1, true); }

 private:
  const Cell& CellAt(int index) const {
    return next_.At(index / kColumns + 1, index % kColumns + 1);
  }
  bool Changed(int row, int column) const {
    if (row > rows_) return false;
    return base_ == nullptr || !(base_->At(row, column) == next_.At(row, column));
  }

  void DrawFrom(Painter& painter, int row, int column, bool screenErase) const {
    for (; row <= kRows; ++row, column = 1) {
      while (column <= kColumns) {
        if (!Changed(row, column)) {
          ++column;
          continue;
        }
        if (screenErase && painter.Erases().toScreenEnd &&
            (row - 1) * kColumns + column - 1 >= screenTail_) {
          // One blank from here to the end: erase it all, or draw the rest
          // cell by cell if that is shorter.
          Painter erased = painter.Fork();
          Reach(erased, next_, row, column);
          erased.EraseToScreenEnd(next_.At(row, column));
          Painter drawn = painter.Fork();
          DrawFrom(drawn, row, column, false);
          painter.Take(drawn.Out().size() < erased.Out().size() ? std::move(drawn)
                                                                : std::move(erased));
          return;
        }
        column = DrawStep(painter, row, column);
      }
    }
  }

  // Draws the changed cell at (row, column), and with it a stretch of the
  // same blank; returns the column after what it drew.
  int DrawStep(Painter& painter, int row, int column) const {
    const Cell& cell = next_.At(row, column);
    if (!IsErasable(capabilities_, cell) || !painter.Erases().characters) {
      Reach(painter, next_, row, column);
      // A run of the same changed cell, for the terminal to repeat.
      int end = column;
      if (painter.Repeats(cell)) {
        while (end < kColumns && Changed(row, end + 1) && next_.At(row, end + 1) == cell) ++end;
      }
      painter.PutRun(cell, end - column + 1);
      return end + 1;
    }
    int end = column;
    int lastChanged = column;
    while (end < kColumns && next_.At(row, end + 1) == cell) {
      ++end;
      if (Changed(row, end)) lastChanged = end;
    }
    Painter written = painter.Fork();
    Reach(written, next_, row, column);
    written.PutRun(cell, lastChanged - column + 1);
    Painter erased = painter.Fork();
    Reach(erased, next_, row, column);
    if (end == kColumns && painter.Erases().toLineEnd) {
      erased.EraseToLineEnd(cell);
    } else {
      erased.EraseCharacters(lastChanged - column + 1, cell);
    }
    const bool write =
        written.Out().size() + CostOnward(written, row, lastChanged + 1) <=
        erased.Out().size() + CostOnward(erased, row, lastChanged + 1);
    painter.Take(write ? std::move(written) : std::move(erased));
    return lastChanged + 1;
  }

  // What getting to the next change from (row, column) on will cost.
  std::size_t CostOnward(const Painter& painter, int row, int column) const {
    for (; row <= kRows; ++row, column = 1) {
      for (; column <= kColumns; ++column) {
        if (!Changed(row, column)) continue;
        return painter.MoveCost(row, column) + painter.PenCost(PenOf(next_.At(row, column)));
      }
    }
    return 0;
  }

  const ScreenModel* base_;
  const ScreenModel& next_;
  const TerminalCapabilities& capabilities_;
  int rows_;
  // Where the run of one erasable blank that ends the screen starts, as a
  // cell index; the cell count when the last cell is no such blank.
  int screenTail_ = 0;
};

// The blank most cells of the first `rows` show, which a clear screen gives
// at once.
Cell CommonBlank(const ScreenModel& model, const TerminalCapabilities& capabilities, int rows) {
  std::array<int, 16 * 8> counts{};
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = model.At(row, column);
      if (IsErasable(capabilities, cell)) {
        ++counts[static_cast<std::size_t>(cell.foreground * 8 + cell.background)];
      }
    }
  }
  const auto most = std::max_element(counts.begin(), counts.end());
  if (*most == 0) return Cell{};
  const auto index = static_cast<int>(most - counts.begin());
  return Cell{' ', static_cast<std::uint8_t>(index / 8), static_cast<std::uint8_t>(index % 8), false};
}

}  // namespace

CursorShape ShapeOf(const CursorState& cursor) {
  const bool thin = cursor.startLine <= cursor.endLine && cursor.endLine - cursor.startLine <= 2;
  return thin ? CursorShape::kLine : CursorShape::kBlock;
}

std::string CursorShapeSequence(const TerminalCapabilities& capabilities, CursorShape shape) {
  const bool line = shape == CursorShape::kLine;
  switch (capabilities.cursorShapes) {
    case CursorShapeForm::kNone:
      return {};
    case CursorShapeForm::kDecscusr:
      // The DOS cursor blinks, so the blinking shapes are used.
      return std::string(kEscape) + (line ? "3 q" : "1 q");
    case CursorShapeForm::kLinuxConsole:
      // ?2c underline, ?6c block; a DECSCUSR would print a stray "q" there.
      return std::string(kEscape) + (line ? "?2c" : "?6c");
    case CursorShapeForm::kEntry:
      return line ? capabilities.lineCursor : capabilities.blockCursor;
  }
  return {};
}

std::string DefaultCursorShapeSequence(const TerminalCapabilities& capabilities) {
  switch (capabilities.cursorShapes) {
    case CursorShapeForm::kNone: return {};
    case CursorShapeForm::kDecscusr: return std::string(kEscape) + "0 q";
    case CursorShapeForm::kLinuxConsole: return std::string(kEscape) + "?0c";
    case CursorShapeForm::kEntry: return capabilities.defaultCursor;
  }
  return {};
}

std::string CursorVisibilitySequence(const TerminalCapabilities& capabilities, bool visible) {
  return visible ? capabilities.cursorVisible : capabilities.cursorInvisible;
}

std::string FullAttributeSequence(const TerminalCapabilities& capabilities, const Cell& cell) {
  std::string parameters = "0";
  if (capabilities.colours == ColourDepth::kNone) {
    if (IsBright(cell.foreground) && capabilities.bold) AppendParameter(parameters, 1);
    if (ShowsReverse(cell) && capabilities.reverse) AppendParameter(parameters, 7);
    if (cell.blink && capabilities.blink) AppendParameter(parameters, 5);
    return Sgr(parameters);
  }
  AppendForeground(parameters, capabilities, cell.foreground);
  AppendParameter(parameters, 40 + TerminalColour(cell.background));
  if (cell.blink && capabilities.blink) AppendParameter(parameters, 5);
  return Sgr(parameters);
}

Cell MonochromeCell(const Cell& cell) {
  const bool reverse = kLightness[cell.background & 7] > kLightness[cell.foreground & 15];
  const auto bright = static_cast<std::uint8_t>(cell.foreground & 8);
  return Cell{cell.character, static_cast<std::uint8_t>((reverse ? 0 : 7) | bright),
              static_cast<std::uint8_t>(reverse ? 7 : 0), cell.blink};
}

const std::string& GlyphFor(const TerminalProfile& profile, std::uint8_t code) {
  return profile.characters.glyphs[code];
}

TerminalRenderer::TerminalRenderer(TerminalProfile profile)
    : profile_(std::move(profile)),
      repeatable_{profile_.capabilities.repeatCharacter, profile_.capabilities.repeatCharacter} {}

void TerminalRenderer::SetTerminalSize(int columns, int rows) {
  if (terminalColumns_ == columns && terminalRows_ == rows) return;
  terminalColumns_ = columns;
  terminalRows_ = rows;
  Invalidate();
}

std::string TerminalRenderer::StartSequence() const {
  return profile_.capabilities.keypadTransmit + profile_.capabilities.autoWrapOff;
}

std::string TerminalRenderer::RestoreSequence(bool belowScreen) const {
  if (belowScreen) return RestoreSequenceBelowRow(ScreenModel::kRows);
  return RestoreTail(Sgr("0"));
}

std::string TerminalRenderer::RestoreSequenceBelowRow(int row) const {
  std::string out = Sgr("0");
  // A terminal of 24 rows shows the row where the last frame's view put it.
  const int shown = row <= 0 ? 0 : std::min(row - viewOffset_, DrawnRows());
  if (shown <= 0) {
    out += std::string(kEscape) + "H";
  } else {
    // The row and then a line end: below the bottom row of a terminal of
    // exactly 25 (or 24) rows this scrolls the screen up one row, so what
    // follows gets a line of its own.
    out += std::string(kEscape) + std::to_string(shown) + ";1H\r\n";
  }
  return RestoreTail(std::move(out));
}

std::string TerminalRenderer::RestoreTail(std::string out) const {
  const TerminalCapabilities& capabilities = profile_.capabilities;
  out += CursorVisibilitySequence(capabilities, true);
  out += DefaultCursorShapeSequence(capabilities);
  out += capabilities.autoWrapOn;
  out += capabilities.keypadLocal;
  return out;
}

void TerminalRenderer::Invalidate() {
  shown_.reset();
  terminal_ = TerminalState{};
  shape_.reset();
  visible_.reset();
}

std::string TerminalRenderer::SizeNotice(int columns, int rows) {
  Invalidate();
  const std::string paragraphs[] = {
      "Netmeridian needs an " + std::to_string(ScreenModel::kColumns) + "x" +
          std::to_string(kFewestRows) + " terminal; this one is " +
          std::to_string(columns) + "x" + std::to_string(rows) + ". Please enlarge it. Keys typed now are ignored.",
      // Terminals that show a status line (the BBS clients, some emulators)
      // take a row of their window; one short of 80x24 may be one of them.
      "A terminal's status line may take a row: hide it, or choose an " +
          std::to_string(ScreenModel::kColumns) + "x" + std::to_string(ScreenModel::kRows) +
          " screen.",
  };
  // Broken into lines at blanks to fit the narrow terminal, which with
  // auto-wrap off would cut it at the right edge.
  const std::size_t width = static_cast<std::size_t>(std::max(columns, 20));
  std::string out = Sgr("0") + std::string(kEscape) + "H" + std::string(kEscape) + "2J";
  int line = 1;
  for (const std::string& text : paragraphs) {
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = std::min(text.size(), start + width);
      if (end < text.size()) {
        const std::size_t blank = text.rfind(' ', end);
        if (blank != std::string::npos && blank > start) end = blank;
      }
      if (line > 1) out += std::string(kEscape) + std::to_string(line) + ";1H";
      out += text.substr(start, end - start);
      start = end;
      while (start < text.size() && text[start] == ' ') ++start;
      ++line;
    }
  }
  return out;
}

TerminalRenderer::EraseRules TerminalRenderer::Erases() const {
  const TerminalCapabilities& capabilities = profile_.capabilities;
  // A monochrome screen erases only in the plain look, the terminal's own
  // colours, which every erase gives.
  if (!capabilities.backgroundColourErase && capabilities.colours != ColourDepth::kNone) {
    return EraseRules{};
  }
  // Erasing to the end of a line or of the screen would colour what lies
  // beyond column 80 or row 25 of a larger terminal.
  const bool wider = terminalColumns_ && *terminalColumns_ > kColumns;
  const bool taller = terminalRows_ && *terminalRows_ > kRows;
  return EraseRules{capabilities.eraseCharacters, capabilities.eraseToLineEnd && !wider,
                    capabilities.eraseToScreenEnd && !wider && !taller};
}

bool ShowsInsertMarker(const CursorState& cursor) {
  return cursor.visible && ShapeOf(cursor) == CursorShape::kBlock;
}

int TerminalRenderer::DrawnRows() const {
  return terminalRows_ == kFewestRows ? kFewestRows : kRows;
}

std::string TerminalRenderer::Frame(const ScreenModel& screen) {
  const TerminalCapabilities& capabilities = profile_.capabilities;
  // A terminal of 24 rows shows 24 of the screen's rows, chosen afresh for
  // each frame (ShortViewOffset); the rest of the frame draws that view.
  const int rows = DrawnRows();
  viewOffset_ = rows < kRows ? ShortViewOffset(screen) : 0;
  std::optional<ScreenModel> view;
  if (rows < kRows) view = ShiftedView(screen, viewOffset_);
  const ScreenModel& requested = view ? *view : screen;
  // Insert mode's block cursor is marked on the terminal's bottom row too, as a
  // terminal may ignore the shape asked for. The marker is the terminal's
  // only: the model keeps its cells, which the next frame without it draws
  // back. It takes the colours of the cell under the cursor, the field's,
  // so that the pen it leaves is the one the next typed character needs.
  std::optional<ScreenModel> marked;
  if (ShowsInsertMarker(requested.cursor)) {
    marked = requested;
    Cell look = requested.At(requested.cursor.row, requested.cursor.column);
    for (int index = 0; index < static_cast<int>(kInsertMarker.size()); ++index) {
      look.character = static_cast<std::uint8_t>(kInsertMarker[static_cast<std::size_t>(index)]);
      marked->At(rows, kColumns - static_cast<int>(kInsertMarker.size()) + 1 + index) = look;
    }
  }
  const ScreenModel& wanted = marked ? *marked : requested;
  // A monochrome terminal is drawn as the looks its cells have, so that
  // cells that look alike need no change between them.
  std::optional<ScreenModel> monochrome;
  if (capabilities.colours == ColourDepth::kNone) {
    monochrome = wanted;
    for (int row = 1; row <= kRows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        monochrome->At(row, column) = MonochromeCell(wanted.At(row, column));
      }
    }
  }
  const ScreenModel& model = monochrome ? *monochrome : wanted;
  const EraseRules erases = Erases();
  // With auto-wrap off the cursor stays on the terminal's last column, which
  // is column 80 only if the terminal is 80 wide.
  const int columnAfterLast =
      !terminalColumns_ ? 0 : (*terminalColumns_ > kColumns ? kColumns + 1 : kColumns);
  // Every cell of the terminal is one the frame draws.
  const bool screenSized = terminalColumns_ == kColumns && terminalRows_ == rows;
  const auto draw = [&](bool wrapping) {
    const auto start = [&]() {
      Painter painter(profile_, erases, repeatable_, columnAfterLast, terminal_);
      if (wrapping) painter.StartWrapping(*terminalRows_);
      return painter;
    };
    Painter painter = start();
    if (shown_) DifferenceDrawer(&*shown_, model, capabilities, rows).Draw(painter);
    if (erases.toScreenEnd) {
      // Clearing to the most common blank first pays when most cells change.
      Painter cleared = start();
      const Cell blank = CommonBlank(model, capabilities, rows);
      cleared.EraseScreen(blank);
      ScreenModel blanks;
      blanks.Fill(blank);
      DifferenceDrawer(&blanks, model, capabilities, rows).Draw(cleared);
      if (!shown_ || cleared.Out().size() < painter.Out().size()) painter = std::move(cleared);
    } else if (!shown_) {
      // Every cell drawn; on a terminal larger than the screen, or of a
      // size not told, after a clear in its own colours.
      if (!screenSized) painter.ClearInTerminalColours();
      DifferenceDrawer(nullptr, model, capabilities, rows).Draw(painter);
    }
    Reach(painter, model, model.cursor.row, model.cursor.column);
    painter.Finish();
    return painter;
  };
  Painter painter = draw(false);
  // Rows drawn to their end may run on into the next with auto-wrap on,
  // where the terminal wraps at column 80: the shorter frame is sent. That
  // saves the CR LF of each move from a row's end to the next row's start,
  // and costs turning auto-wrap on and off: it is tried only where the
  // frame has enough of those moves to gain.
  if (capabilities.autoMargins && terminalColumns_ == kColumns && terminalRows_ &&
      *terminalRows_ >= rows &&
      static_cast<std::size_t>(painter.RowEnds()) * 2 >
          capabilities.autoWrapOn.size() + capabilities.autoWrapOff.size()) {
    Painter wrapped = draw(true);
    if (wrapped.Out().size() < painter.Out().size()) painter = std::move(wrapped);
  }
  std::string out = painter.TakeOut();
  terminal_ = painter.State();
  shown_ = model;
  SetCursorLook(out, model.cursor);
  return out;
}

void TerminalRenderer::SetCursorLook(std::string& out, const CursorState& cursor) {
  const TerminalCapabilities& capabilities = profile_.capabilities;
  if (visible_ != cursor.visible) {
    out += CursorVisibilitySequence(capabilities, cursor.visible);
    visible_ = cursor.visible;
    // An entry's string for the visible cursor may do more (xterm's stops
    // the blinking, the Linux console's resets the shape): the shape is set
    // again after it.
    if (cursor.visible && capabilities.cursorVisible != "\x1b[?25h") shape_.reset();
  }
  const CursorShape shape = ShapeOf(cursor);
  if (shape_ != shape) {
    out += CursorShapeSequence(capabilities, shape);
    shape_ = shape;
  }
}

}  // namespace netmeridian
