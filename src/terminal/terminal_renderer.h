#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/screen_model.h"

namespace netmeridian {

// The escape dialects that differ where it matters to us: bright colours and
// the cursor's shape.
enum class TerminalFamily {
  kXterm,         // SGR 90-97 for bright foregrounds, DECSCUSR for the shape
  kLinuxConsole,  // bold for bright foregrounds, ESC [ ? N c for the shape
};

struct TerminalProfile {
  TerminalFamily family = TerminalFamily::kXterm;
  bool utf8 = true;  // glyphs as UTF-8; otherwise plain ASCII stand-ins
};

// The family from the TERM value: "linux" (and its variants such as
// "linux-16color") is the Linux console, everything else xterm-like.
TerminalProfile ProfileFor(std::string_view termName, bool utf8Locale);

enum class CursorShape { kLine, kBlock };
// Scan lines 7 to 7 give a thin line, 0 to 15 a full block; a cursor a few
// scan lines high counts as a line, anything taller (or inverted) a block.
CursorShape ShapeOf(const CursorState& cursor);

// The escape sequences, each complete (ESC [ ... final byte).
std::string CursorShapeSequence(TerminalFamily family, CursorShape shape);
std::string DefaultCursorShapeSequence(TerminalFamily family);
std::string CursorVisibilitySequence(bool visible);
// Every attribute from scratch: SGR 0, then foreground, background, blink.
std::string FullAttributeSequence(TerminalFamily family, const Cell& cell);
// What a cell shows: its code page 437 glyph as UTF-8 or an ASCII stand-in,
// never a control character (C0, DEL or C1).
std::string GlyphFor(const TerminalProfile& profile, std::uint8_t code);

// Draws the screen model on a VT/xterm terminal. Pure: models in, bytes out.
// It remembers what the terminal shows after the bytes it returned, so each
// frame carries only the cells that changed, the attribute changes they need
// and the cursor. It assumes the terminal runs with auto-wrap off, so that
// column 80 of row 25 can be written without the terminal scrolling.
class TerminalRenderer {
 public:
  explicit TerminalRenderer(TerminalProfile profile);

  const TerminalProfile& Profile() const { return profile_; }

  // Once, when the program takes the terminal: auto-wrap off.
  std::string StartSequence() const;
  // Gives the terminal back: attributes reset, cursor visible in its default
  // shape, auto-wrap on. With `belowScreen` the cursor first goes to a fresh
  // line under row 25, so that a message written next does not overwrite
  // the screen; otherwise it stays where the last frame put it.
  std::string RestoreSequence(bool belowScreen) const;

  // The bytes that turn what the terminal shows into `model`. The first
  // frame, and the first after Invalidate, clears and draws every cell.
  std::string Frame(const ScreenModel& model);
  // What the terminal shows is no longer known (resize, resume, a notice).
  void Invalidate();

  // Shown instead of the screen while the terminal is too small; the next
  // frame draws everything again.
  std::string SizeNotice(int columns, int rows);

 private:
  struct Attributes {
    std::uint8_t foreground = 7;
    std::uint8_t background = 0;
    bool blink = false;
    friend bool operator==(const Attributes&, const Attributes&) = default;
  };

  void MoveTo(std::string& out, int row, int column);
  void SetAttributes(std::string& out, const Cell& cell);
  void DrawCell(std::string& out, int row, int column, const Cell& cell);
  void PlaceCursor(std::string& out, const CursorState& cursor);

  TerminalProfile profile_;
  // What the terminal shows; empty when unknown.
  std::optional<ScreenModel> shown_;
  std::optional<Attributes> attributes_;
  // The terminal's cursor; row 0 when unknown (after column 80 was written,
  // since terminals differ on where the cursor then stands).
  int row_ = 0;
  int column_ = 0;
  std::optional<CursorShape> shape_;
  std::optional<bool> visible_;
};

}  // namespace netmeridian
