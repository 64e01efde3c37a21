/*
 * Plays a terminal in memory, so that tests can compare the cells on show with what was meant.
 * Feed splits the bytes into glyphs, control bytes and control sequences; Sequence carries out the
 * latter, and Graphics changes the pen with which Put fills cells. Cursor, pen and pending wrap
 * carry over from one call of Feed to the next. The emulator is strict on purpose: what it does
 * not know, or what depends on the kind of terminal, is recorded in errors_.
 */
#include "vt/vt_screen.h"

#include <algorithm>

namespace netmeridian::test_support {

namespace {

// A missing number counts as 0, and there is always at least one entry, so callers may read
// values[0]: an empty text gives {0}, and ";5" gives {0, 5}.
std::vector<int> Numbers(std::string_view text) {
  std::vector<int> values;
  int value = 0;
  bool any = false;
  for (char character : text) {
    if (character == ';') {
      values.push_back(any ? value : 0);
      value = 0;
      any = false;
    } else {
      value = value * 10 + (character - '0');
      any = true;
    }
  }
  values.push_back(any ? value : 0);
  return values;
}

// Goes by the lead byte alone. A stray continuation byte, 0x80 to 0xbf, counts as one byte, so
// Feed always moves on.
std::size_t Utf8Length(unsigned char lead) {
  if (lead >= 0xf0) return 4;
  if (lead >= 0xe0) return 3;
  if (lead >= 0xc0) return 2;
  return 1;
}

}  // namespace

VtScreen::VtScreen(int rows, int columns, bool backgroundColourErase)
    : rows_(rows),
      columns_(columns),
      backgroundColourErase_(backgroundColourErase),
      cells_(static_cast<std::size_t>(rows * columns)) {}

// Rows and columns count from 1 and must lie on the screen: with 80 columns, row 2, column 1 is
// cell 80.
const VtScreen::Cell& VtScreen::At(int row, int column) const {
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

void VtScreen::Feed(std::string_view bytes) {
  std::size_t index = 0;
  while (index < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[index]);
    const bool keypadMode =
        index + 1 < bytes.size() && (bytes[index + 1] == '=' || bytes[index + 1] == '>');
    if (byte == 0x1b && keypadMode) {
      // ESC = turns the keypad's transmit mode on and ESC > turns it off. These are the only
      // sequences taken without a bracket.
      keypadTransmit_ = bytes[index + 1] == '=';
      index += 2;
      continue;
    }
    if (byte == 0x1b) {
      if (index + 1 >= bytes.size() || bytes[index + 1] != '[') {
        errors_.push_back("ESC not followed by [");
        ++index;
        continue;
      }
      std::size_t end = index + 2;
      std::string parameters;
      char intermediate = 0;
      while (end < bytes.size() && bytes[end] >= 0x30 && bytes[end] <= 0x3f) {
        parameters += bytes[end++];
      }
      // Intermediates stand between the parameters and the final byte, like the space in ESC[3 q.
      while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x2f) {
        intermediate = bytes[end++];
      }
      // A sequence must arrive whole within one call: nothing of it is kept for the next, and the
      // rest of these bytes is dropped.
      if (end >= bytes.size() || bytes[end] < 0x40 || bytes[end] > 0x7e) {
        errors_.push_back("incomplete control sequence");
        return;
      }
      // Has to run before the sequence moves the cursor. Colours leave a pending wrap alone, and H
      // settles it because it names both row and column; any other sequence is reported.
      if (bytes[end] != 'm') EndWrap("a control sequence", bytes[end] == 'H');
      Sequence(parameters, intermediate, bytes[end]);
      // REP repeats only a glyph written just before it.
      if (bytes[end] != 'b') lastGlyph_.clear();
      index = end + 1;
      continue;
    }
    const bool glyph = byte >= 0x20 && byte != 0x7f;
    if (!glyph) EndWrap("control byte " + std::to_string(byte));
    if (byte == '\r') {
      column_ = 1;
    } else if (byte == '\n') {
      if (lineFeedReturns_) column_ = 1;
      LineFeed();
    } else if (byte == '\b') {
      column_ = std::max(1, column_ - 1);
    } else if (byte == 0x07) {
      ++bells_;
    } else if (byte < 0x20 || byte == 0x7f) {
      errors_.push_back("control byte " + std::to_string(byte));
    } else {
      // Cut to the bytes that are left, in case the text ends inside a character.
      const std::size_t length = std::min(Utf8Length(byte), bytes.size() - index);
      const std::string glyph(bytes.substr(index, length));
      if (length == 2 && byte == 0xc2 && static_cast<unsigned char>(glyph[1]) <= 0x9f) {
        errors_.push_back("C1 control");
      }
      Put(glyph);
      index += length;
      continue;
    }
    ++index;
  }
}

void VtScreen::Sequence(std::string_view parameters, char intermediate, char final) {
  // The question mark is taken off first, since Numbers expects only digits and semicolons.
  const bool privateMode = !parameters.empty() && parameters.front() == '?';
  if (privateMode) parameters.remove_prefix(1);
  const std::vector<int> values = Numbers(parameters);
  const std::string name = std::string(privateMode ? "?" : "") + std::string(parameters) +
                           (intermediate != 0 ? std::string(1, intermediate) : "") + final;
  if (intermediate == ' ' && final == 'q') {
    static const char* const kShapes[] = {"default", "block", "block", "line", "line", "bar", "bar"};
    // Shapes 1 and 2 are both blocks and 3 and 4 both lines, as blinking and steady are not told
    // apart. A number above 6 has no entry in the table.
    cursorShape_ = values[0] <= 6 ? kShapes[values[0]] : "?";
    return;
  }
  if (intermediate != 0) {
    errors_.push_back("unexpected sequence " + name);
    return;
  }
  if (privateMode) {
    // Just one mode per sequence is accepted, so ?25;7h is reported as unexpected.
    if ((final == 'h' || final == 'l') && values.size() == 1 && values[0] == 25) {
      cursorVisible_ = final == 'h';
    } else if ((final == 'h' || final == 'l') && values.size() == 1 && values[0] == 7) {
      autoWrap_ = final == 'h';
    } else if ((final == 'h' || final == 'l') && values.size() == 1 && values[0] == 1) {
      applicationCursorKeys_ = final == 'h';
    } else if (final == 'c' && values.size() == 1 && values[0] == 0) {
      cursorShape_ = "default";
    } else if (final == 'c' && values.size() == 1 && values[0] == 2) {
      cursorShape_ = "line";
    } else if (final == 'c' && values.size() == 1 && values[0] == 6) {
      cursorShape_ = "block";
    } else {
      errors_.push_back("unexpected sequence " + name);
    }
    return;
  }
  // A count of 0 or none means 1.
  const int count = std::max(1, values[0]);
  switch (final) {
    case 'H':
      // A 0 or a missing number means 1, and larger ones stop at the edge: on 25 rows of 80,
      // ESC[;5H goes to row 1, column 5, and ESC[99;99H to the bottom right corner.
      row_ = std::clamp(values[0] == 0 ? 1 : values[0], 1, rows_);
      column_ = std::clamp(values.size() < 2 || values[1] == 0 ? 1 : values[1], 1, columns_);
      return;
    case 'G':
      column_ = std::clamp(count, 1, columns_);
      return;
    case 'd':
      row_ = std::clamp(count, 1, rows_);
      return;
    case 'A':
      row_ = std::max(1, row_ - count);
      return;
    case 'B':
      row_ = std::min(rows_, row_ + count);
      return;
    case 'C':
      column_ = std::min(columns_, column_ + count);
      return;
    case 'D':
      column_ = std::max(1, column_ - count);
      return;
    case 'X':
      if (values.size() != 1) break;
      EraseInRow(row_, column_, count);
      return;
    case 'K':
      if (values.size() != 1 || values[0] != 0) break;
      // The count is larger than what is left of the row; EraseInRow stops at the last column.
      EraseInRow(row_, column_, columns_);
      return;
    case 'J':
      if (values.size() != 1 || (values[0] != 0 && values[0] != 2)) break;
      // Form 2 starts at row 1. Form 0 starts below the cursor, and the next line erases the rest
      // of the cursor's own row.
      for (int row = values[0] == 2 ? 1 : row_ + 1; row <= rows_; ++row) EraseInRow(row, 1, columns_);
      if (values[0] == 0) EraseInRow(row_, column_, columns_);
      if (values[0] == 2 && clearHomesCursor_) row_ = column_ = 1;
      return;
    case 'm':
      Graphics(values);
      return;
    case 'b':
      if (values.size() != 1 || lastGlyph_.empty()) break;
      for (int repeated = 0; repeated < count; ++repeated) Put(lastGlyph_);
      return;
    default:
      break;
  }
  // Reached by unknown final bytes and by the cases above that break off over their parameters.
  errors_.push_back("unexpected sequence " + name);
}

// Values apply in order, so a leading 0 clears the pen before the rest: 0;94 leaves foreground 12.
// Bold stays a flag of its own and does not turn foreground 7 into 15.
void VtScreen::Graphics(const std::vector<int>& values) {
  for (int value : values) {
    if (value == 0) {
      pen_ = Cell{};
    } else if (value == 1) {
      pen_.bold = true;
    } else if (value == 22) {
      pen_.bold = false;
    } else if (value == 5) {
      pen_.blink = true;
    } else if (value == 25) {
      pen_.blink = false;
    } else if (value == 7) {
      pen_.reverse = true;
    } else if (value == 27) {
      pen_.reverse = false;
    } else if (value >= 30 && value <= 37) {
      pen_.foreground = value - 30;
    } else if (value >= 90 && value <= 97) {
      pen_.foreground = value - 90 + 8;
    } else if (value >= 40 && value <= 47) {
      pen_.background = value - 40;
    } else {
      errors_.push_back("unexpected SGR " + std::to_string(value));
    }
  }
}

void VtScreen::Put(std::string glyph) {
  // A glyph in the last column leaves the cursor there. Only the next glyph carries out the wrap,
  // so this must come before the cell is chosen.
  if (wrapPending_) {
    wrapPending_ = false;
    column_ = 1;
    LineFeed();
  }
  if (autoWrap_ && column_ == columns_ && row_ == rows_) {
    errors_.push_back("bottom row's last column written with auto-wrap on");
  }
  Cell& cell = cells_[static_cast<std::size_t>((row_ - 1) * columns_ + (column_ - 1))];
  // Copying the pen overwrites the cell's glyph too, so the glyph is set afterwards.
  cell = pen_;
  lastGlyph_ = glyph;
  cell.glyph = std::move(glyph);
  // With auto-wrap off no branch applies in the last column, and the next glyph overwrites the
  // same cell.
  if (column_ < columns_) {
    ++column_;
  } else if (autoWrap_ && wrapsAtOnce_) {
    column_ = 1;
    LineFeed();
  } else if (autoWrap_) {
    wrapPending_ = true;
  }
}

// Reports output whose effect depends on whether a terminal wraps at once or waits for the next
// glyph. With settles set, the wrap is dropped without an error.
void VtScreen::EndWrap(std::string_view what, bool settles) {
  if (!wrapPending_) return;
  wrapPending_ = false;
  if (!settles) {
    errors_.push_back(std::string(what) + " after a glyph in the last column with auto-wrap on");
  }
}

void VtScreen::LineFeed() {
  if (row_ < rows_) {
    ++row_;
    return;
  }
  // Moves the top row to the end and the others up by one; the old top row is then blanked as the
  // new bottom row.
  std::rotate(cells_.begin(), cells_.begin() + columns_, cells_.end());
  std::fill(cells_.end() - columns_, cells_.end(), Erased());
  ++scrolls_;
}

VtScreen::Cell VtScreen::Erased() const {
  // Without background colour erase, blanks take the default colours instead of the pen's.
  if (!backgroundColourErase_) return Cell{};
  return Cell{" ", pen_.foreground, pen_.background, false, false, false};
}

void VtScreen::EraseInRow(int row, int column, int count) {
  if (pen_.blink || pen_.bold || pen_.reverse) {
    errors_.push_back("erase with blink, bold or reverse video on");
  }
  // Never runs into the next row: column 78 with a count of 5 on 80 columns erases 78 to 80.
  const int end = std::min(columns_, column + count - 1);
  for (int at = column; at <= end; ++at) {
    cells_[static_cast<std::size_t>((row - 1) * columns_ + (at - 1))] = Erased();
  }
}

}  // namespace netmeridian::test_support
