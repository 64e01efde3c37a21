#include "least_bytes_model.h"

#include <algorithm>
#include <map>
#include <string>

#include "vt/cp437.h"

namespace netmeridian::perf {

namespace {

constexpr int kRows = ScreenModel::kRows;
constexpr int kColumns = ScreenModel::kColumns;

std::size_t Digits(int value) { return std::to_string(value).size(); }

std::size_t GlyphBytes(const Cell& cell) {
  const std::size_t bytes = cp437::ToUtf8(cell.character).size();
  return bytes == 0 ? 1 : bytes;
}

bool IsBlank(const Cell& cell) { return cell.character == ' '; }

// Absolute position: ESC [ row ; column H, with the defaults left out.
std::size_t AbsoluteMove(int row, int column) {
  if (row == 1 && column == 1) return 3;
  if (column == 1) return 3 + Digits(row);
  return 4 + Digits(row) + Digits(column);
}

// ESC [ n X (or ESC [ X for one cell): erase n cells in the background.
std::size_t EraseCharacters(int count) { return count == 1 ? 3 : 3 + Digits(count); }

}  // namespace

bool LeastBytesModel::BlankFrom(const ScreenModel& next, int row, int column, int lastRow,
                                const Pen& pen) {
  for (int atRow = row; atRow <= lastRow; ++atRow) {
    for (int atColumn = atRow == row ? column : 1; atColumn <= kColumns; ++atColumn) {
      const Cell& cell = next.At(atRow, atColumn);
      if (!IsBlank(cell) || cell.background != pen.background || cell.blink) return false;
    }
  }
  return true;
}

// Erasing blanks cells in the background in force; only that must match.
std::size_t LeastBytesModel::ErasePen(Terminal& terminal, const Pen& pen) {
  if (terminal.pen && terminal.pen->background == pen.background && !terminal.pen->blink) return 0;
  const std::size_t bytes = PenChange(terminal.pen, pen);
  terminal.pen = pen;
  return bytes;
}

LeastBytesModel::Pen LeastBytesModel::PenOf(const Cell& cell) {
  return Pen{cell.foreground, cell.background, cell.blink};
}

std::size_t LeastBytesModel::PenChange(const std::optional<Pen>& from, const Pen& to) {
  if (from && *from == to) return 0;
  // Parameters: 30-37/90-97, 40-47, 5/25 (two or three characters each).
  std::size_t parameters = 0;
  int count = 0;
  auto add = [&](std::size_t length) {
    parameters += length;
    ++count;
  };
  if (!from) {
    add(1);  // 0: everything from scratch, so blink needs no parameter unless on
    add(2);
    add(2);
    if (to.blink) add(1);
  } else {
    if (from->foreground != to.foreground) add(2);
    if (from->background != to.background) add(2);
    if (from->blink != to.blink) add(to.blink ? 1 : 2);
  }
  return 2 + parameters + static_cast<std::size_t>(count - 1) + 1;
}

std::size_t LeastBytesModel::MoveCost(const Position& from, int row, int column) {
  const std::size_t absolute = AbsoluteMove(row, column);
  if (from.row == 0) return absolute;
  if (from.row == row && from.column == column) return 0;
  std::size_t best = absolute;
  auto horizontal = [&](int fromColumn) -> std::size_t {
    if (fromColumn == column) return 0;
    const int distance = column - fromColumn;
    std::size_t cost = 4 + Digits(column);  // ESC [ column G
    if (column == 1) cost = std::min<std::size_t>(cost, 1);  // CR
    if (distance > 0) {
      cost = std::min<std::size_t>(cost, distance == 1 ? 3 : 3 + Digits(distance));
    } else {
      cost = std::min<std::size_t>(cost, static_cast<std::size_t>(-distance));  // backspaces
      cost = std::min<std::size_t>(cost, distance == -1 ? 3 : 3 + Digits(-distance));
    }
    return cost;
  };
  const int down = row - from.row;
  if (down == 0) return std::min(best, horizontal(from.column));
  best = std::min(best, 3 + Digits(row) + horizontal(from.column));  // ESC [ row d
  std::size_t vertical = down == 1 ? 1 : (down > 0 ? 3 + Digits(down) : (down == -1 ? 3 : 3 + Digits(-down)));
  if (down > 1) vertical = std::min<std::size_t>(vertical, static_cast<std::size_t>(down));  // LFs
  return std::min(best, vertical + horizontal(from.column));
}

std::size_t LeastBytesModel::DrawDifferences(Terminal& terminal, const ScreenModel* base,
                                             const ScreenModel& next) {
  std::size_t bytes = 0;
  for (int row = 1; row <= kRows; ++row) {
    auto changed = [&](int column) {
      return base == nullptr || !(base->At(row, column) == next.At(row, column));
    };
    int column = 1;
    while (column <= kColumns) {
      if (!changed(column)) {
        ++column;
        continue;
      }
      const Pen pen = PenOf(next.At(row, column));
      // Blanks of one background from here to the end of the screen: erase
      // to the end of the screen.
      if (BlankFrom(next, row, column, kRows, pen) && !pen.blink) {
        bytes += MoveCost(terminal.cursor, row, column);
        terminal.cursor = {row, column};
        bytes += ErasePen(terminal, pen) + 3;  // ESC [ J
        return bytes;
      }
      bytes += MoveCost(terminal.cursor, row, column);
      terminal.cursor = {row, column};
      // Blanks of one background up to column 80: erase to end of line.
      if (BlankFrom(next, row, column, row, pen) && !pen.blink) {
        bytes += ErasePen(terminal, pen) + 3;  // ESC [ K
        break;
      }
      // One run: the changed cells and, where cheaper than a move, the
      // unchanged ones between them.
      int end = column;
      while (end < kColumns) {
        if (changed(end + 1)) {
          ++end;
          continue;
        }
        int nextChange = end + 1;
        while (nextChange <= kColumns && !changed(nextChange)) ++nextChange;
        if (nextChange > kColumns) break;
        std::size_t rewrite = 0;
        for (int gap = end + 1; gap < nextChange; ++gap) {
          const Cell& cell = next.At(row, gap);
          rewrite += GlyphBytes(cell) + (PenOf(cell) == PenOf(next.At(row, end)) ? 0 : 100);
        }
        if (rewrite > MoveCost({row, end + 1}, row, nextChange)) break;
        end = nextChange;
      }
      // The cells of the run; a stretch of blanks of one colour may be
      // erased (the cursor stays) and stepped over instead of written.
      int cell = column;
      while (cell <= end) {
        const Cell& shown = next.At(row, cell);
        const Pen cellPen = PenOf(shown);
        int blanks = 0;
        while (cell + blanks <= end && IsBlank(next.At(row, cell + blanks)) &&
               PenOf(next.At(row, cell + blanks)) == cellPen && !cellPen.blink) {
          ++blanks;
        }
        if (blanks > 0) {
          const bool last = cell + blanks > end;
          const std::size_t erase = EraseCharacters(blanks) +
                                    (last ? 0 : MoveCost({row, cell}, row, cell + blanks));
          if (erase < static_cast<std::size_t>(blanks)) {
            bytes += ErasePen(terminal, cellPen) + erase;
            terminal.cursor = {row, last ? cell : cell + blanks};
            cell += blanks;
            continue;
          }
        }
        bytes += PenChange(terminal.pen, cellPen) + GlyphBytes(shown);
        terminal.pen = cellPen;
        terminal.cursor = {row, std::min(cell + 1, kColumns)};
        ++cell;
      }
      column = end + 1;
    }
  }
  return bytes;
}
std::size_t LeastBytesModel::PlaceCursor(Terminal& terminal, const CursorState& cursor) {
  std::size_t bytes = 0;
  const bool block = cursor.startLine > cursor.endLine || cursor.endLine - cursor.startLine > 2;
  if (cursor.visible) {
    bytes += MoveCost(terminal.cursor, cursor.row, cursor.column);
    terminal.cursor = {cursor.row, cursor.column};
    if (terminal.block != block) bytes += 5;  // ESC [ n SP q
    terminal.block = block;
  }
  if (terminal.visible != cursor.visible) bytes += 6;  // ESC [ ? 25 h / l
  terminal.visible = cursor.visible;
  return bytes;
}

std::size_t LeastBytesModel::Step(const ScreenModel& next) {
  // Erasing the whole screen first pays when most cells change: blanks in
  // the most common blank colour of the next screen.
  std::map<std::pair<int, int>, int> blankCounts;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = next.At(row, column);
      if (IsBlank(cell) && !cell.blink) ++blankCounts[{cell.foreground, cell.background}];
    }
  }
  std::optional<std::size_t> viaDifferences;
  Terminal byDifferences = terminal_;
  if (terminal_.shown) {
    viaDifferences = DrawDifferences(byDifferences, &*terminal_.shown, next);
  }
  std::optional<std::size_t> viaErase;
  Terminal byErase = terminal_;
  if (!blankCounts.empty()) {
    const auto common = std::max_element(blankCounts.begin(), blankCounts.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
    Cell blank;
    blank.foreground = static_cast<std::uint8_t>(common->first.first);
    blank.background = static_cast<std::uint8_t>(common->first.second);
    ScreenModel erased;
    erased.Fill(blank);
    std::size_t bytes = PenChange(byErase.pen, PenOf(blank)) + 4;  // ESC [ 2 J
    byErase.pen = PenOf(blank);
    bytes += DrawDifferences(byErase, &erased, next);
    viaErase = bytes;
  }
  std::size_t bytes = 0;
  if (viaDifferences && (!viaErase || *viaDifferences <= *viaErase)) {
    terminal_ = byDifferences;
    bytes = *viaDifferences;
  } else if (viaErase) {
    terminal_ = byErase;
    bytes = *viaErase;
  } else {
    bytes = DrawDifferences(terminal_, nullptr, next);
  }
  terminal_.shown = next;
  return bytes + PlaceCursor(terminal_, next.cursor);
}

}  // namespace netmeridian::perf
