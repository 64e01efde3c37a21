#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <string>

namespace netmeridian {

// One character cell of the 80x25 colour text screen: a code page 437
// character with its colours as the DOS console keeps them.
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t foreground = 7;  // 0 to 15
  std::uint8_t background = 0;  // 0 to 7
  bool blink = false;

  friend bool operator==(const Cell&, const Cell&) = default;
};

struct CursorState {
  int row = 1;     // 1 to 25
  int column = 1;  // 1 to 80
  bool visible = true;
  int startLine = 7;  // scan lines: 7 to 7 is a thin line, 0 to 15 a block
  int endLine = 7;

  friend bool operator==(const CursorState&, const CursorState&) = default;
};

// The screen as the program sees it. Everything the program shows is written
// here first; a terminal console draws this model, tests read it directly.
// Defined in this header alone, so the terminal language (src/vt/), which
// links nothing but the standard library, can draw it.
class ScreenModel {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  ScreenModel() { cells_.fill(Cell{}); }

  Cell& At(int row, int column) { return cells_[Index(row, column)]; }
  const Cell& At(int row, int column) const { return cells_[Index(row, column)]; }

  CursorState cursor;

  void Fill(Cell blank) { cells_.fill(blank); }
  // Moves rows 2 to 25 up by one and blanks row 25 with `blank`.
  void ScrollUp(Cell blank) {
    std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
    std::fill(cells_.end() - kColumns, cells_.end(), blank);
  }

  // The characters of one row (1-based) as code page 437 bytes, 80 long.
  std::string RowText(int row) const {
    std::string text(kColumns, ' ');
    for (int column = 1; column <= kColumns; ++column) {
      text[static_cast<std::size_t>(column - 1)] = static_cast<char>(At(row, column).character);
    }
    return text;
  }

  friend bool operator==(const ScreenModel&, const ScreenModel&) = default;

 private:
  static std::size_t Index(int row, int column) {
    assert(row >= 1 && row <= kRows && column >= 1 && column <= kColumns);
    return static_cast<std::size_t>((row - 1) * kColumns + (column - 1));
  }

  std::array<Cell, kRows * kColumns> cells_;
};

}  // namespace netmeridian
