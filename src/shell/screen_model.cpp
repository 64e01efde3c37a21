/*
 * Keeps the text screen as one flat array of cells, row after row, addressed by row and column
 * from 1, so that scrolling is a plain move within the array.
 */
#include "shell/screen_model.h"

#include <algorithm>
#include <cassert>

namespace netmeridian {

ScreenModel::ScreenModel() { cells_.fill(Cell{}); }

Cell& ScreenModel::At(int row, int column) {
  assert(row >= 1 && row <= kRows && column >= 1 && column <= kColumns);
  // Row 2, column 1 gives (2 - 1) * 80 + 0 = 80, the cell right after the eighty of row 1.
  return cells_[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))];
}

const Cell& ScreenModel::At(int row, int column) const {
  assert(row >= 1 && row <= kRows && column >= 1 && column <= kColumns);
  return cells_[static_cast<std::size_t>((row - 1) * kColumns + (column - 1))];
}

void ScreenModel::Fill(Cell blank) { cells_.fill(blank); }

void ScreenModel::ScrollUp(Cell blank) {
  // The ranges overlap; copying front to back is right because the destination starts before the
  // source.
  std::copy(cells_.begin() + kColumns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kColumns, cells_.end(), blank);
}

std::string ScreenModel::RowText(int row) const {
  std::string text(kColumns, ' ');
  for (int column = 1; column <= kColumns; ++column) {
    text[static_cast<std::size_t>(column - 1)] = static_cast<char>(At(row, column).character);
  }
  return text;
}

}  // namespace netmeridian
