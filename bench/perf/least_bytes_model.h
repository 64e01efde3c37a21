#pragma once

#include <cstddef>
#include <optional>

#include "shell/screen_model.h"

namespace netmeridian::perf {

// A lower bound, for practical purposes, on the bytes a VT/xterm terminal
// needs to go from one screen to the next. It counts the glyphs of the
// changed cells (UTF-8), the cheapest cursor move to the start of each run
// of changed cells (none when the cursor is already there; a short gap of
// unchanged cells is rewritten when that is cheaper than a move), the
// shortest SGR wherever the colours in force differ from the cell's, erase
// (of cells, to the end of the line, to the end of the screen) for blanks
// where that is cheaper than writing them, erase of the whole screen when
// that is cheaper (the blanks take the background
// colour, as on every xterm-like terminal), and the final cursor's
// position, visibility and shape where they changed. What the terminal is
// left with carries to the next step, as on a real terminal.
class LeastBytesModel {
 public:
  // The bytes from what the terminal shows now to `next`; afterwards the
  // terminal shows `next`.
  std::size_t Step(const ScreenModel& next);

 private:
  struct Pen {
    std::uint8_t foreground = 7;
    std::uint8_t background = 0;
    bool blink = false;
    friend bool operator==(const Pen&, const Pen&) = default;
  };
  struct Position {
    int row = 0;  // 0: unknown
    int column = 0;
  };
  struct Terminal {
    std::optional<ScreenModel> shown;
    std::optional<Pen> pen;
    Position cursor;
    std::optional<bool> visible;
    std::optional<bool> block;
  };

  static Pen PenOf(const Cell& cell);
  // True when every cell from (row, column) to the end of `lastRow` is a
  // blank in the background of `pen`.
  static bool BlankFrom(const ScreenModel& next, int row, int column, int lastRow, const Pen& pen);
  static std::size_t ErasePen(Terminal& terminal, const Pen& pen);
  static std::size_t PenChange(const std::optional<Pen>& from, const Pen& to);
  static std::size_t MoveCost(const Position& from, int row, int column);
  // Draws the cells of `next` that differ from `base` (all cells when
  // `base` is empty) onto `terminal`; returns the bytes.
  static std::size_t DrawDifferences(Terminal& terminal, const ScreenModel* base,
                                     const ScreenModel& next);
  static std::size_t PlaceCursor(Terminal& terminal, const CursorState& cursor);

  Terminal terminal_;
};

}  // namespace netmeridian::perf
