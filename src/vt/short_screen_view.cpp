#include "vt/short_screen_view.h"

namespace netmeridian {

namespace {

bool RowHoldsText(const ScreenModel& screen, int row) {
  for (int column = 1; column <= ScreenModel::kColumns; ++column) {
    const unsigned char character = screen.At(row, column).character;
    if (character != ' ' && character != 0) return true;
  }
  return false;
}

}  // namespace

int ShortViewOffset(const ScreenModel& screen) {
  // The cursor first: a field or a prompt that waits there is always seen,
  // and a listing that scrolls is followed as it reaches the bottom row.
  if (screen.cursor.row == ScreenModel::kRows) return 1;
  if (screen.cursor.row == 1) return 0;
  return RowHoldsText(screen, ScreenModel::kRows) ? 1 : 0;
}

ScreenModel ShiftedView(const ScreenModel& screen, int offset) {
  ScreenModel view;
  for (int row = 1; row + offset <= ScreenModel::kRows; ++row) {
    for (int column = 1; column <= ScreenModel::kColumns; ++column) {
      view.At(row, column) = screen.At(row + offset, column);
    }
  }
  view.cursor = screen.cursor;
  view.cursor.row = screen.cursor.row - offset;
  return view;
}

}  // namespace netmeridian
