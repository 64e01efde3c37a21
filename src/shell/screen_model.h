#pragma once

#include <array>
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
class ScreenModel {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  ScreenModel();

  Cell& At(int row, int column);
  const Cell& At(int row, int column) const;

  CursorState cursor;

  void Fill(Cell blank);
  // Moves rows 2 to 25 up by one and blanks row 25 with `blank`.
  void ScrollUp(Cell blank);

  // The characters of one row (1-based) as code page 437 bytes, 80 long.
  std::string RowText(int row) const;

  friend bool operator==(const ScreenModel&, const ScreenModel&) = default;

 private:
  std::array<Cell, kRows * kColumns> cells_;
};

}  // namespace netmeridian
