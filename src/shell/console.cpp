#include "shell/console.h"

#include <algorithm>

#include "shell/program_exit.h"

namespace netmeridian {

Console::Console() { screen_.Fill(Blank()); }

Cell Console::Blank() const {
  return Cell{' ', static_cast<std::uint8_t>(foreground_), static_cast<std::uint8_t>(background_),
              blink_};
}

void Console::ClearScreen() {
  screen_.Fill(Blank());
  screen_.cursor.row = 1;
  screen_.cursor.column = 1;
  wrapPending_ = false;
}

void Console::Locate(std::optional<int> row, std::optional<int> column,
                     std::optional<int> visible, std::optional<int> startLine,
                     std::optional<int> endLine) {
  CursorState& cursor = screen_.cursor;
  if (row) cursor.row = std::clamp(*row, 1, ScreenModel::kRows);
  if (column) cursor.column = std::clamp(*column, 1, ScreenModel::kColumns);
  if (row || column) wrapPending_ = false;
  if (visible) cursor.visible = *visible != 0;
  if (startLine) cursor.startLine = std::clamp(*startLine, 0, 31);
  if (endLine) cursor.endLine = std::clamp(*endLine, 0, 31);
}

void Console::Overlay(const std::function<void()>& draw) {
  struct Restore {
    Console& console;
    ScreenModel screen;
    int foreground, background;
    bool blink, wrapPending;
    ~Restore() {
      console.screen_ = std::move(screen);
      console.foreground_ = foreground;
      console.background_ = background;
      console.blink_ = blink;
      console.wrapPending_ = wrapPending;
    }
  } restore{*this, screen_, foreground_, background_, blink_, wrapPending_};
  draw();
}

void Console::SetColor(int foreground, int background) {
  blink_ = (foreground & 16) != 0;
  foreground_ = foreground & 15;
  background_ = background & 7;
}

void Console::PutCharacter(unsigned char character) {
  CursorState& cursor = screen_.cursor;
  if (wrapPending_) {
    wrapPending_ = false;
    NewLine();
  }
  Cell& cell = screen_.At(cursor.row, cursor.column);
  cell = Blank();
  cell.character = character;
  if (cursor.column == ScreenModel::kColumns) {
    wrapPending_ = true;
  } else {
    ++cursor.column;
  }
}

void Console::NewLine() {
  CursorState& cursor = screen_.cursor;
  cursor.column = 1;
  if (cursor.row == ScreenModel::kRows) {
    screen_.ScrollUp(Blank());
  } else {
    ++cursor.row;
  }
}

void Console::PrintText(std::string_view text) {
  for (char character : text) PutCharacter(static_cast<unsigned char>(character));
}

void Console::PrintLine(std::string_view text) {
  PrintText(text);
  wrapPending_ = false;
  NewLine();
}

std::string Console::ReadKey() {
  std::optional<KeyEvent> event = PollKey();
  if (!event) return {};
  if (event->kind == KeyEvent::Kind::kBreak) Break();
  return std::move(event->text);
}

std::string Console::NextKey() {
  WaitingForKey();
  for (;;) {
    std::string key = ReadKey();
    if (!key.empty()) return key;
    AwaitInput();
  }
}

void Console::Break() {
  DiscardPendingKeys();
  PrintLine("*Break*");
  throw ProgramExit{kExitBreak, {}, ExitReason::kBreak};
}

void Console::Beep() { SoundBeep(); }

int Console::CursorRow() const { return screen_.cursor.row; }

int Console::CursorColumn() const { return screen_.cursor.column; }

std::string Console::ReadLine(std::string_view prompt) {
  PrintText(prompt);
  const CursorState before = screen_.cursor;
  Locate({}, {}, 1, 7, 7);
  std::string line;
  for (;;) {
    const std::string key = NextKey();
    if (key.size() != 1) continue;  // extended keys do not edit a line
    const auto code = static_cast<unsigned char>(key[0]);
    if (code == keys::kEnter) break;
    if (code == keys::kBackspace) {
      if (line.empty()) continue;
      line.pop_back();
      // Step back over the echoed character and blank it.
      CursorState& cursor = screen_.cursor;
      if (wrapPending_) {
        wrapPending_ = false;
      } else if (cursor.column > 1) {
        --cursor.column;
      } else if (cursor.row > 1) {
        --cursor.row;
        cursor.column = ScreenModel::kColumns;
      }
      screen_.At(cursor.row, cursor.column) = Blank();
      continue;
    }
    if (code < 32) continue;
    line.push_back(key[0]);
    PutCharacter(code);
  }
  wrapPending_ = false;
  NewLine();
  screen_.cursor.visible = before.visible;
  screen_.cursor.startLine = before.startLine;
  screen_.cursor.endLine = before.endLine;
  return line;
}

}  // namespace netmeridian
