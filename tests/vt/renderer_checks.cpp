#include "vt/renderer_checks.h"

#include "vt/cp437.h"

namespace netmeridian::test_support {

// Compares every cell and the cursor of what the terminal shows with the
// model; returns the first difference.
std::string Difference(const VtScreen& terminal, const ScreenModel& model,
                       const TerminalProfile& profile) {
  if (!terminal.Errors().empty()) return "terminal error: " + terminal.Errors().front();
  // Insert mode's marker: "INS" in columns 78 to 80 of row 25, in the
  // colours of the cell under the cursor.
  const bool marked = model.cursor.visible && ShapeOf(model.cursor) == CursorShape::kBlock;
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    for (int column = 1; column <= ScreenModel::kColumns; ++column) {
      const bool underMarker = marked && row == ScreenModel::kRows && column >= 78;
      const Cell& cell =
          underMarker ? model.At(model.cursor.row, model.cursor.column) : model.At(row, column);
      const VtScreen::Cell& shown = terminal.At(row, column);
      const std::string where = " at " + std::to_string(row) + "," + std::to_string(column);
      const std::string glyph =
          underMarker ? std::string(1, "INS"[column - 78]) : ExpectedGlyph(profile, cell.character);
      if (shown.glyph != glyph) return "glyph" + where;
      if (shown.blink != cell.blink) return "blink" + where;
      if (profile.capabilities.colours == ColourDepth::kNone) {
        // Monochrome: no colour at all; the field's colours as reverse
        // video, bright as bold.
        if (shown.foreground != -1 || shown.background != -1) return "a colour" + where;
        if (shown.reverse != (MonochromeCell(cell).background == 7)) return "reverse" + where;
        if (shown.bold != (cell.foreground >= 8)) return "bold" + where;
        continue;
      }
      if (ShownForeground(shown, profile.capabilities) != ExpectedTerminalColour(cell.foreground)) {
        return "foreground" + where;
      }
      if (shown.background != ExpectedTerminalColour(cell.background)) return "background" + where;
    }
  }
  if (terminal.Row() != model.cursor.row || terminal.Column() != model.cursor.column) {
    return "cursor position";
  }
  if (!profile.capabilities.cursorInvisible.empty() &&
      terminal.CursorVisible() != model.cursor.visible) {
    return "cursor visibility";
  }
  return {};
}

// Cells outside the 80x25 area of a larger terminal must keep the
// terminal's own colours; returns the first that does not.
std::string OutsideDifference(const VtScreen& terminal, int rows, int columns) {
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      if (row <= ScreenModel::kRows && column <= ScreenModel::kColumns) continue;
      const VtScreen::Cell& cell = terminal.At(row, column);
      if (cell.glyph != " " || cell.background != -1) {
        return "outside at " + std::to_string(row) + "," + std::to_string(column);
      }
    }
  }
  return {};
}

}  // namespace netmeridian::test_support
