/*
 * Turns parts of a screen model into strings and yes-or-no answers that tests can compare with
 * literals. Rows and columns count from 1, as in the model.
 */
#include "support/screen_text.h"

namespace netmeridian::test_support {

std::string Row(const ScreenModel& screen, int row) { return screen.RowText(row); }

std::string RowTrimmed(const ScreenModel& screen, int row) {
  std::string text = screen.RowText(row);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::vector<std::string> Rows(const ScreenModel& screen, int first, int last) {
  std::vector<std::string> rows;
  // A range whose first row is past its last gives an empty list.
  for (int row = first; row <= last; ++row) rows.push_back(RowTrimmed(screen, row));
  return rows;
}

std::string Text(const ScreenModel& screen, int row, int column, int length) {
  // Column 67 with length 4 becomes offset 66. A length past the end of the row is cut short,
  // while a start beyond the end makes substr throw.
  return screen.RowText(row).substr(static_cast<std::size_t>(column - 1),
                                    static_cast<std::size_t>(length));
}

std::string Colours(const Cell& cell) {
  return std::to_string(cell.foreground) + "/" + std::to_string(cell.background) +
         (cell.blink ? " blink" : "");
}

bool AllCells(const ScreenModel& screen, int firstRow, int lastRow, int foreground, int background,
              bool blink) {
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int column = 1; column <= ScreenModel::kColumns; ++column) {
      const Cell& cell = screen.At(row, column);
      if (cell.foreground != foreground || cell.background != background || cell.blink != blink) {
        return false;
      }
    }
  }
  // An empty row range also ends here and counts as true.
  return true;
}

std::string Readable(std::string text) {
  for (char& character : text) {
    // Where char is signed, byte 201 would read as -55 and match no case without this cast.
    switch (static_cast<unsigned char>(character)) {
      case 201:
      case 187:
      case 200:
      case 188:
        character = '+';
        break;
      case 205:
        character = '=';
        break;
      case 186:
        character = '|';
        break;
      case 219:
        character = '#';
        break;
      default:
        break;
    }
  }
  return text;
}

}  // namespace netmeridian::test_support
