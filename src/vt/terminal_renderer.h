#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/screen_model.h"
#include "vt/repeat_probe.h"
#include "vt/terminal_profile.h"

namespace netmeridian {

enum class CursorShape { kLine, kBlock };
// Scan lines 7 to 7 give a thin line, 0 to 15 a full block; a cursor a few
// scan lines high counts as a line, anything taller (or inverted) a block.
CursorShape ShapeOf(const CursorState& cursor);

// Insert mode's block cursor is shown as well as this marker at the right
// end of row 25, in the colours of the cell under the cursor (the field's),
// for as long as the block cursor is visible: on every terminal, since many
// that claim cursor shapes ignore the request (PuTTY, zutty).
inline constexpr std::string_view kInsertMarker = "INS";
bool ShowsInsertMarker(const CursorState& cursor);

// The escape sequences, each complete; empty where the terminal has none.
std::string CursorShapeSequence(const TerminalCapabilities& capabilities, CursorShape shape);
std::string DefaultCursorShapeSequence(const TerminalCapabilities& capabilities);
std::string CursorVisibilitySequence(const TerminalCapabilities& capabilities, bool visible);
// Every attribute from scratch: SGR 0, then foreground, background, blink;
// on a monochrome terminal bold, reverse video and blink (see MonochromeCell).
std::string FullAttributeSequence(const TerminalCapabilities& capabilities, const Cell& cell);
// How a monochrome terminal shows a cell, as the colours that stand for it:
// 7 on 0 plain, 0 on 7 reverse video (a background lighter than the
// foreground, as the fields being edited have), bright as bold, blink kept.
Cell MonochromeCell(const Cell& cell);
// What a cell shows: its code page 437 glyph in the caller's character
// set, never a control character.
const std::string& GlyphFor(const TerminalProfile& profile, std::uint8_t code);

// Draws the screen model on an ANSI/VT terminal with the sequences its
// profile's capabilities allow, in the profile's character set. Pure: models in, bytes out.
// It remembers what the terminal shows after the bytes it returned, so each
// frame carries only the cells that changed, in the fewest bytes it finds:
// the cheapest cursor moves, short unchanged stretches written over rather
// than jumped, blanks erased where that is shorter, the whole screen
// cleared first where that is shorter.
//
// It assumes the terminal runs with auto-wrap off, so that column 80 of row
// 25 can be written without the terminal scrolling. Where the terminal has
// automatic margins and is told to be 80 columns wide, a frame may turn
// auto-wrap on while it draws, so that rows written to their end run on
// into the next without a move, and turns it off again before its end.
class TerminalRenderer {
 public:
  explicit TerminalRenderer(TerminalProfile profile);

  const TerminalProfile& Profile() const { return profile_; }

  // The terminal's size, whenever it is known or changes; a change means a
  // full redraw. A terminal of 24 rows is shown 24 of the screen's rows, as
  // ShortViewOffset picks them for each frame, and insert mode's marker on
  // its bottom row. A larger terminal keeps its own colours outside the 80x25
  // area, so erases that would reach beyond it are not used there; on one of
  // exactly the screen's size, a first frame that writes every cell needs
  // no clear. Until told, the renderer takes the terminal for 80x25 as far
  // as erasing goes, but does not rely on where the cursor stands after
  // column 80, nor clears less or lets rows run on.
  void SetTerminalSize(int columns, int rows);

  // Which glyphs may be repeated with ESC [ n b: at first every one where
  // the profile has the sequence. From the next frame on.
  void SetRepeatable(RepeatableGlyphs repeatable) { repeatable_ = repeatable; }

  // When the program takes the terminal, and again after a suspension:
  // the keypad to transmit mode, auto-wrap off.
  std::string StartSequence() const;
  // Gives the terminal back: attributes reset, cursor visible in its default
  // shape, auto-wrap on, the keypad as it was. With `belowScreen` the cursor first goes to a fresh
  // line under row 25, so that a message written next does not overwrite
  // the screen; otherwise it stays where the last frame put it.
  std::string RestoreSequence(bool belowScreen) const;
  // As RestoreSequence, with the cursor first at column 1 of the line below
  // `row` (a fresh line under row 25 for 25; row 1 for 0).
  std::string RestoreSequenceBelowRow(int row) const;

  // The bytes that turn what the terminal shows into `model`. The first
  // frame, and the first after Invalidate, clears the screen and draws it.
  std::string Frame(const ScreenModel& model);
  // What the terminal shows is no longer known (resize, resume, a notice).
  void Invalidate();

  // Shown instead of the screen while the terminal is too small; the next
  // frame draws everything again.
  std::string SizeNotice(int columns, int rows);

  // The renderer's picture of the terminal, shared with its drawing helpers.
  // The colours in force, as far as a cell needs them.
  struct Pen {
    std::uint8_t foreground = 7;
    std::uint8_t background = 0;
    bool blink = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };
  // What the terminal is left with by the bytes sent so far.
  struct TerminalState {
    std::optional<Pen> pen;  // empty: unknown
    int row = 0;             // 0: unknown
    int column = 0;          // 0: unknown
  };
  // Which erases may be used on this terminal.
  struct EraseRules {
    bool characters = false;  // ESC [ n X
    bool toLineEnd = false;   // ESC [ K
    bool toScreenEnd = false; // ESC [ J and a coloured ESC [ 2 J
  };

 private:
  // The cursor shown in its default shape and auto-wrap on, after `out`.
  std::string RestoreTail(std::string out) const;
  EraseRules Erases() const;
  // The rows drawn: 25, or 24 on a terminal of 24 rows.
  int DrawnRows() const;
  // The cursor's shape and visibility where they changed.
  void SetCursorLook(std::string& out, const CursorState& cursor);

  TerminalProfile profile_;
  RepeatableGlyphs repeatable_;
  // What the terminal shows; empty when unknown.
  std::optional<ScreenModel> shown_;
  TerminalState terminal_;
  std::optional<CursorShape> shape_;
  std::optional<bool> visible_;
  // Empty until SetTerminalSize.
  std::optional<int> terminalColumns_;
  std::optional<int> terminalRows_;
  // On a terminal of 24 rows, the screen's row that the last frame showed
  // on its row 1, less one (see ShortViewOffset); 0 otherwise.
  int viewOffset_ = 0;
};

}  // namespace netmeridian
