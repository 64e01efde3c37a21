#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace netmeridian::test_support {

// A small VT/xterm screen for the renderer's tests: it understands the
// sequences a full-screen program needs (CUP, CHA, VPA, CUU, CUD, CUF, CUB,
// ED 0 and 2, EL 0, ECH, REP, SGR, DECAWM, DECTCEM, DECCKM, DECKPAM and
// DECKPNM, DECSCUSR, the Linux console's cursor form, CR, LF, BS, BEL) and
// records anything else as an error, so a test sees both what a terminal
// would show and any byte it would not expect.
//
// With auto-wrap on, a glyph in the last column takes the cursor on to the
// next row when the next glyph comes, as xterm does; until then anything
// but a glyph, SGR or an absolute position is an error, since terminals
// differ on where the cursor stands there. Writing the bottom row's last
// column with auto-wrap on is an error too: a terminal that wraps at once
// would scroll.
//
// Erased cells take the pen's colours; or, as GNU screen without background
// colour erase, the default colours. An erase with blink or bold on is an
// error: terminals differ on whether the erased cells keep them (the Linux
// console keeps blink and drops bold, libvterm keeps both, xterm neither).
class VtScreen {
 public:
  struct Cell {
    std::string glyph = " ";
    int foreground = -1;  // terminal colour 0-15, -1 the default
    int background = -1;  // terminal colour 0-7, -1 the default
    bool bold = false;
    bool blink = false;
    bool reverse = false;
  };

  explicit VtScreen(int rows = 25, int columns = 80, bool backgroundColourErase = true);

  void Feed(std::string_view bytes);
  // As a terminal whose output settings turn every LF into CR LF (ONLCR),
  // which the program's raw mode does not switch off when the screen is
  // another terminal than the keyboard.
  void SetLineFeedReturns(bool returns) { lineFeedReturns_ = returns; }
  // As DOS's ANSI.SYS and SyncTERM, whose ED 2 also takes the cursor to
  // the top left (xterm's leaves it where it is).
  void SetClearHomesCursor(bool homes) { clearHomesCursor_ = homes; }
  // As the PC's ANSI driver, which takes the cursor to the next row as
  // soon as the last column is written with auto-wrap on.
  void SetWrapsAtOnce(bool atOnce) { wrapsAtOnce_ = atOnce; }

  const Cell& At(int row, int column) const;
  int Row() const { return row_; }
  int Column() const { return column_; }
  bool CursorVisible() const { return cursorVisible_; }
  // "default", "line" or "block".
  const std::string& CursorShape() const { return cursorShape_; }
  bool AutoWrap() const { return autoWrap_; }
  bool KeypadTransmit() const { return keypadTransmit_; }
  bool ApplicationCursorKeys() const { return applicationCursorKeys_; }
  int Scrolls() const { return scrolls_; }
  int Bells() const { return bells_; }
  const std::vector<std::string>& Errors() const { return errors_; }

 private:
  void Sequence(std::string_view parameters, char intermediate, char final);
  void Graphics(const std::vector<int>& values);
  void Put(std::string glyph);
  void LineFeed();
  // Something other than a glyph after a glyph in the last column with
  // auto-wrap on: an error unless `settles` (an absolute position).
  void EndWrap(std::string_view what, bool settles = false);
  // Blanks `count` cells from the cursor on, in the cursor's row.
  void EraseInRow(int row, int column, int count);
  Cell Erased() const;

  int rows_;
  int columns_;
  bool backgroundColourErase_;
  bool lineFeedReturns_ = false;
  bool clearHomesCursor_ = false;
  bool wrapsAtOnce_ = false;
  // A glyph went into the last column with auto-wrap on; the next goes to
  // column 1 of the next row.
  bool wrapPending_ = false;
  std::vector<Cell> cells_;
  Cell pen_;
  int row_ = 1;
  int column_ = 1;
  bool cursorVisible_ = true;
  std::string cursorShape_ = "default";
  bool autoWrap_ = true;
  bool keypadTransmit_ = false;
  bool applicationCursorKeys_ = false;
  std::string lastGlyph_;
  int scrolls_ = 0;
  int bells_ = 0;
  std::vector<std::string> errors_;
};

}  // namespace netmeridian::test_support
