#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace netmeridian::testing {

// A small VT/xterm screen for the renderer's tests: it understands the
// sequences a full-screen program needs (CUP, CHA, ED 2, SGR, DECAWM,
// DECTCEM, DECSCUSR, the Linux console's cursor form, CR, LF, BEL) and
// records anything else as an error, so a test sees both what a terminal
// would show and any byte it would not expect.
class VtScreen {
 public:
  struct Cell {
    std::string glyph = " ";
    int foreground = -1;  // terminal colour 0-15, -1 the default
    int background = -1;  // terminal colour 0-7, -1 the default
    bool bold = false;
    bool blink = false;
  };

  explicit VtScreen(int rows = 25, int columns = 80);

  void Feed(std::string_view bytes);

  const Cell& At(int row, int column) const;
  int Row() const { return row_; }
  int Column() const { return column_; }
  bool CursorVisible() const { return cursorVisible_; }
  // "default", "line" or "block".
  const std::string& CursorShape() const { return cursorShape_; }
  bool AutoWrap() const { return autoWrap_; }
  int Scrolls() const { return scrolls_; }
  int Bells() const { return bells_; }
  const std::vector<std::string>& Errors() const { return errors_; }

 private:
  void Sequence(std::string_view parameters, char intermediate, char final);
  void Graphics(const std::vector<int>& values);
  void Put(std::string glyph);
  void LineFeed();

  int rows_;
  int columns_;
  std::vector<Cell> cells_;
  Cell pen_;
  int row_ = 1;
  int column_ = 1;
  bool cursorVisible_ = true;
  std::string cursorShape_ = "default";
  bool autoWrap_ = true;
  int scrolls_ = 0;
  int bells_ = 0;
  std::vector<std::string> errors_;
};

}  // namespace netmeridian::testing
