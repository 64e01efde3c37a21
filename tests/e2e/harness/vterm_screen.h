#pragma once

#include <vterm.h>

#include <functional>
#include <string>
#include <string_view>

namespace netmeridian::e2e {

// Where the terminal differs from libvterm, which behaves as xterm does:
// terminals met in the field that claim to be xterm, and the BBS clients.
struct TerminalBehaviour {
  // What ESC [ n b repeats: every character (xterm, libvterm), only ASCII
  // (tmux 3.3a, which after a UTF-8 character repeats nothing), nothing
  // (urxvt, JetBrains' terminal and others under TERM=xterm).
  enum class Repeat { kEvery, kAsciiOnly, kNothing };
  Repeat repeat = Repeat::kEvery;
  // ESC [ 2 J also takes the cursor to the top left, as DOS's ANSI.SYS and
  // SyncTERM do (xterm and libvterm leave it).
  bool clearHomesCursor = false;
  // Whether the terminal answers where its cursor is (ESC [ 6 n).
  bool reportsPosition = true;
};

// What a user sees on a real terminal: libvterm fed with every byte the
// program wrote, read back as rows of text, cell colours and the cursor.
// Rows and columns count from 1, as on the program's own screen.
class VtermScreen {
 public:
  enum class CursorShape { kBlock, kUnderline, kBarLeft };

  // Answers the terminal gives to queries (cursor position, device
  // attributes) go to `reply`, which writes them back to the program.
  VtermScreen(int rows, int columns, std::function<void(std::string_view)> reply,
              TerminalBehaviour behaviour = {});
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  void Feed(std::string_view bytes);
  void Resize(int rows, int columns);

  int Rows() const { return rows_; }
  int Columns() const { return columns_; }

  // The row's cells as UTF-8, an empty cell as a blank; always Columns()
  // cells wide.
  std::string RowText(int row) const;
  // `length` cells from (row, column) as UTF-8.
  std::string TextAt(int row, int column, int length) const;
  // True when `text` stands at (row, column); `text` is UTF-8 and may
  // hold box characters.
  bool HasTextAt(int row, int column, std::string_view text) const;
  bool RowIsBlank(int row) const;

  // The cell's colours as DOS colour numbers (foreground 0-15, background
  // 0-7), mapped back from the terminal's palette: ANSI red is DOS 4, ANSI
  // blue DOS 1, and so on; a bright index or bold with a base colour is the
  // bright DOS colour. -1 for the terminal's default colour, -2 for a
  // colour given as RGB.
  int Foreground(int row, int column) const;
  int Background(int row, int column) const;
  bool Blink(int row, int column) const;
  bool Bold(int row, int column) const;
  bool Reverse(int row, int column) const;

  int CursorRow() const;
  int CursorColumn() const;
  bool CursorVisible() const { return cursorVisible_; }
  bool CursorBlinking() const { return cursorBlink_; }
  CursorShape Shape() const { return cursorShape_; }
  bool AutoWrap() const { return autoWrap_; }
  int Bells() const { return bells_; }

  // The whole screen as numbered rows plus the cursor, for failure
  // messages.
  std::string Dump() const;

  // libvterm's callbacks.
  void OnTerminalProperty(int property, const void* value);
  void OnBell() { ++bells_; }

 private:
  VTermScreenCell Cell(int row, int column) const;
  // The bytes libvterm is given: what this terminal makes of `bytes`,
  // after TerminalBehaviour. On the way it follows DECAWM, which libvterm
  // keeps to itself.
  std::string Interpret(std::string_view bytes);
  // The control sequence held in `sequence_` has ended: passes it on to
  // `out` or leaves it out.
  void EndSequence(std::string& out);

  int rows_;
  int columns_;
  std::function<void(std::string_view)> reply_;
  TerminalBehaviour behaviour_;
  VTerm* terminal_ = nullptr;
  VTermScreen* screen_ = nullptr;

  bool cursorVisible_ = true;
  bool cursorBlink_ = true;
  CursorShape cursorShape_ = CursorShape::kBlock;
  int bells_ = 0;

  bool autoWrap_ = true;
  enum class ScanState { kText, kEscape, kControlSequence };
  ScanState scan_ = ScanState::kText;
  // The control sequence being read, from its ESC on: held back until it
  // ends, so that one split between two writes is still judged whole.
  std::string sequence_;
  // The last character written was ASCII (for what a repeat repeats).
  bool lastCharacterAscii_ = true;
};

}  // namespace netmeridian::e2e
