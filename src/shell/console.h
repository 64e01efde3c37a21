#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/screen_model.h"

namespace netmeridian {

// Key texts as ReadKey gives them: one character for an ordinary key, code 0
// followed by the scan code for an extended key.
namespace keys {
inline constexpr char kEnter = 13;
inline constexpr char kTab = 9;
inline constexpr char kEscape = 27;
inline constexpr char kBackspace = 8;
inline constexpr char kDeleteCharacter = 127;
inline constexpr char kCtrlE = 5;

inline constexpr unsigned char kScanUp = 72;
inline constexpr unsigned char kScanPageUp = 73;
inline constexpr unsigned char kScanLeft = 75;
inline constexpr unsigned char kScanRight = 77;
inline constexpr unsigned char kScanDown = 80;
inline constexpr unsigned char kScanPageDown = 81;
inline constexpr unsigned char kScanHome = 71;
inline constexpr unsigned char kScanEnd = 79;
inline constexpr unsigned char kScanInsert = 82;
inline constexpr unsigned char kScanDelete = 83;
inline constexpr unsigned char kScanF1 = 59;   // F1 to F10 are 59 to 68
inline constexpr unsigned char kScanF10 = 68;

inline std::string Ordinary(char code) { return std::string(1, code); }
inline std::string Extended(unsigned char scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}
}  // namespace keys

// What a keyboard source delivers: a key text, or the Break request
// (Ctrl+C on the terminal, SIGINT from outside).
struct KeyEvent {
  enum class Kind { kKey, kBreak };
  Kind kind = Kind::kKey;
  std::string text;
};

// A foreground and background as Console::SetColor takes them.
struct ScreenColours {
  int foreground;
  int background;
};
// The program's screens: light grey on blue, and the words they stress in
// blinking bright white.
inline constexpr ScreenColours kNormalColours{7, 1};
inline constexpr ScreenColours kStressedColours{31, 1};

// The colour text console: 25 rows by 80 columns of code page 437 cells,
// counted from 1. The drawing operations all work on the screen model; the
// implementations differ only in where keys come from, how a beep sounds and
// how (or whether) the model reaches a real terminal.
class Console {
 public:
  Console();
  virtual ~Console() = default;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // All cells blank in the current background; cursor to row 1, column 1.
  void ClearScreen();
  // Moves the cursor and/or sets its look. Omitted values stay as they are,
  // so Locate({}, {}, 0) hides the cursor where it stands. Scan lines 7 to 7
  // give a thin line, 0 to 15 a full block.
  void Locate(std::optional<int> row, std::optional<int> column,
              std::optional<int> visible = {}, std::optional<int> startLine = {},
              std::optional<int> endLine = {});
  // Foreground 0 to 15, plus 16 for blinking; background 0 to 7.
  void SetColor(int foreground, int background);
  void SetColor(ScreenColours colours) { SetColor(colours.foreground, colours.background); }
  // Writes code page 437 bytes at the cursor. Text past column 80 continues
  // on the next row; below row 25 the screen scrolls up.
  void PrintText(std::string_view text);
  // PrintText, then the cursor to column 1 of the next row (scrolling at the
  // bottom).
  void PrintLine(std::string_view text);
  // Does not wait: empty when no key is waiting. Ctrl+Break ends the program
  // here, dropping pending keys and showing "*Break*".
  std::string ReadKey();
  void Beep();
  int CursorRow() const;
  int CursorColumn() const;
  // Writes the prompt, reads an echoed line up to Enter and returns it
  // without the line end.
  std::string ReadLine(std::string_view prompt);

  // The one wait loop of the program: ReadKey until a key comes, sleeping in
  // the kernel (never spinning) while none is waiting. Every key wait of the
  // program goes through here, so the screen is shown at each of them.
  std::string NextKey();

  // Runs `draw` (a question asked over the screen), then puts back the
  // cells, the cursor and the colours as they were before it, also when
  // `draw` ends the program.
  void Overlay(const std::function<void()>& draw);

  const ScreenModel& Screen() const { return screen_; }
  int Foreground() const { return foreground_; }
  int Background() const { return background_; }

  // Brings whatever shows the screen up to date with the model (the program
  // does this before the printer is used and at exit).
  virtual void Present() {}

 protected:
  // Called once at the start of every key wait, before any key is taken,
  // with the screen as the user should see it while waiting.
  virtual void WaitingForKey() { Present(); }
  // Next waiting key or Break, without waiting.
  virtual std::optional<KeyEvent> PollKey() = 0;
  // Blocks until PollKey may have something. May end the program (end of
  // input, hang-up); a scripted console fails the test when its keys are
  // used up.
  virtual void AwaitInput() = 0;
  virtual void DiscardPendingKeys() = 0;
  virtual void SoundBeep() = 0;

 private:
  Cell Blank() const;
  void PutCharacter(unsigned char character);
  void NewLine();
  [[noreturn]] void Break();

  ScreenModel screen_;
  int foreground_ = 7;
  int background_ = 0;
  bool blink_ = false;
  // After a character in column 80 the next one goes to the following row;
  // a line end or Locate in between cancels the wrap, so an 80-column line
  // followed by its line end leaves no empty row.
  bool wrapPending_ = false;
};

}  // namespace netmeridian
