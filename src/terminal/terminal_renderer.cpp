#include "terminal/terminal_renderer.h"

#include <algorithm>
#include <array>

#include "terminal/cp437.h"

namespace netmeridian {

namespace {

constexpr std::string_view kEscape = "\x1b[";

// DOS colour numbers 0 to 7 (black, blue, green, cyan, red, magenta, brown,
// light grey) in the terminal's order (black, red, green, yellow, blue,
// magenta, cyan, white).
constexpr std::array<int, 8> kTerminalColour = {0, 4, 2, 6, 1, 5, 3, 7};

int TerminalColour(int dosColour) { return kTerminalColour[static_cast<std::size_t>(dosColour & 7)]; }
bool IsBright(int dosColour) { return (dosColour & 8) != 0; }

void AppendParameter(std::string& parameters, int value) {
  if (!parameters.empty()) parameters += ';';
  parameters += std::to_string(value);
}

// The foreground parameters: 90-97 for a bright colour on an xterm, bold
// plus 30-37 on the Linux console, which shows bold as the bright colour.
void AppendForeground(std::string& parameters, TerminalFamily family, int dosColour) {
  const int base = TerminalColour(dosColour);
  if (!IsBright(dosColour)) {
    AppendParameter(parameters, 30 + base);
  } else if (family == TerminalFamily::kLinuxConsole) {
    AppendParameter(parameters, 1);
    AppendParameter(parameters, 30 + base);
  } else {
    AppendParameter(parameters, 90 + base);
  }
}

std::string Sgr(const std::string& parameters) {
  return std::string(kEscape) + parameters + "m";
}

// True when the glyph text could act on the terminal: a C0 control, DEL, or
// a C1 control (U+0080 to U+009F), which UTF-8 terminals obey.
bool HasControl(std::string_view text) {
  for (std::size_t index = 0; index < text.size(); ++index) {
    const auto byte = static_cast<unsigned char>(text[index]);
    if (byte < 0x20 || byte == 0x7f) return true;
    if (byte == 0xc2 && index + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[index + 1]);
      if (next >= 0x80 && next <= 0x9f) return true;
    }
  }
  return false;
}

}  // namespace

TerminalProfile ProfileFor(std::string_view termName, bool utf8Locale) {
  const bool linuxConsole = termName == "linux" || termName.starts_with("linux-");
  return TerminalProfile{linuxConsole ? TerminalFamily::kLinuxConsole : TerminalFamily::kXterm,
                         utf8Locale};
}

CursorShape ShapeOf(const CursorState& cursor) {
  const bool thin = cursor.startLine <= cursor.endLine && cursor.endLine - cursor.startLine <= 2;
  return thin ? CursorShape::kLine : CursorShape::kBlock;
}

std::string CursorShapeSequence(TerminalFamily family, CursorShape shape) {
  // DECSCUSR prints a stray "q" on the Linux console, which has its own
  // form: ?2c underline, ?6c block. The DOS cursor blinks, so the blinking
  // DECSCUSR shapes are used.
  if (family == TerminalFamily::kLinuxConsole) {
    return std::string(kEscape) + (shape == CursorShape::kLine ? "?2c" : "?6c");
  }
  return std::string(kEscape) + (shape == CursorShape::kLine ? "3 q" : "1 q");
}

std::string DefaultCursorShapeSequence(TerminalFamily family) {
  return std::string(kEscape) + (family == TerminalFamily::kLinuxConsole ? "?0c" : "0 q");
}

std::string CursorVisibilitySequence(bool visible) {
  return std::string(kEscape) + (visible ? "?25h" : "?25l");
}

std::string FullAttributeSequence(TerminalFamily family, const Cell& cell) {
  std::string parameters = "0";
  AppendForeground(parameters, family, cell.foreground);
  AppendParameter(parameters, 40 + TerminalColour(cell.background));
  if (cell.blink) AppendParameter(parameters, 5);
  return Sgr(parameters);
}

std::string GlyphFor(const TerminalProfile& profile, std::uint8_t code) {
  if (profile.utf8) {
    const std::string_view glyph = cp437::ToUtf8(code);
    if (glyph.empty() || HasControl(glyph)) return "?";
    return std::string(glyph);
  }
  const char standIn = cp437::ToAscii(code);
  const auto byte = static_cast<unsigned char>(standIn);
  if (byte < 0x20 || byte >= 0x7f) return "?";
  return std::string(1, standIn);
}

TerminalRenderer::TerminalRenderer(TerminalProfile profile) : profile_(profile) {}

std::string TerminalRenderer::StartSequence() const { return std::string(kEscape) + "?7l"; }

std::string TerminalRenderer::RestoreSequence(bool belowScreen) const {
  std::string out = Sgr("0");
  if (belowScreen) {
    // Row 25 and then a line end: on a terminal of exactly 25 rows this
    // scrolls the screen up one row, so the message gets a line of its own.
    out += std::string(kEscape) + std::to_string(ScreenModel::kRows) + ";1H\r\n";
  }
  out += CursorVisibilitySequence(true);
  out += DefaultCursorShapeSequence(profile_.family);
  out += std::string(kEscape) + "?7h";
  return out;
}

void TerminalRenderer::Invalidate() {
  shown_.reset();
  attributes_.reset();
  row_ = 0;
  shape_.reset();
  visible_.reset();
}

std::string TerminalRenderer::SizeNotice(int columns, int rows) {
  Invalidate();
  const std::string text = "Netmeridian needs an " + std::to_string(ScreenModel::kColumns) + "x" +
                           std::to_string(ScreenModel::kRows) + " terminal; this one is " +
                           std::to_string(columns) + "x" + std::to_string(rows) +
                           ". Please enlarge it.";
  // Broken into lines at blanks to fit the narrow terminal, which with
  // auto-wrap off would cut it at the right edge.
  const std::size_t width = static_cast<std::size_t>(std::max(columns, 20));
  std::string out = Sgr("0") + std::string(kEscape) + "H" + std::string(kEscape) + "2J";
  std::size_t start = 0;
  int line = 1;
  while (start < text.size()) {
    std::size_t end = std::min(text.size(), start + width);
    if (end < text.size()) {
      const std::size_t blank = text.rfind(' ', end);
      if (blank != std::string::npos && blank > start) end = blank;
    }
    if (line > 1) out += std::string(kEscape) + std::to_string(line) + ";1H";
    out += text.substr(start, end - start);
    start = end;
    while (start < text.size() && text[start] == ' ') ++start;
    ++line;
  }
  return out;
}

void TerminalRenderer::MoveTo(std::string& out, int row, int column) {
  if (row_ == row && column_ == column) return;
  if (row_ == row) {
    out += std::string(kEscape) + std::to_string(column) + "G";
  } else {
    out += std::string(kEscape) + std::to_string(row) + ";" + std::to_string(column) + "H";
  }
  row_ = row;
  column_ = column;
}

void TerminalRenderer::SetAttributes(std::string& out, const Cell& cell) {
  const Attributes wanted{cell.foreground, cell.background, cell.blink};
  if (attributes_ == wanted) return;
  if (!attributes_) {
    out += FullAttributeSequence(profile_.family, cell);
    attributes_ = wanted;
    return;
  }
  std::string parameters;
  if (attributes_->foreground != wanted.foreground) {
    if (profile_.family == TerminalFamily::kLinuxConsole && IsBright(attributes_->foreground) &&
        !IsBright(wanted.foreground)) {
      AppendParameter(parameters, 22);  // bold off: back to the normal intensity
    }
    AppendForeground(parameters, profile_.family, wanted.foreground);
  }
  if (attributes_->background != wanted.background) {
    AppendParameter(parameters, 40 + TerminalColour(wanted.background));
  }
  if (attributes_->blink != wanted.blink) AppendParameter(parameters, wanted.blink ? 5 : 25);
  out += Sgr(parameters);
  attributes_ = wanted;
}

void TerminalRenderer::DrawCell(std::string& out, int row, int column, const Cell& cell) {
  MoveTo(out, row, column);
  SetAttributes(out, cell);
  out += GlyphFor(profile_, cell.character);
  if (column < ScreenModel::kColumns) {
    ++column_;
  } else {
    row_ = 0;
  }
}

void TerminalRenderer::PlaceCursor(std::string& out, const CursorState& cursor) {
  MoveTo(out, cursor.row, cursor.column);
  const CursorShape shape = ShapeOf(cursor);
  if (shape_ != shape) {
    out += CursorShapeSequence(profile_.family, shape);
    shape_ = shape;
  }
  if (visible_ != cursor.visible) {
    out += CursorVisibilitySequence(cursor.visible);
    visible_ = cursor.visible;
  }
}

std::string TerminalRenderer::Frame(const ScreenModel& model) {
  std::string out;
  const bool full = !shown_;
  if (full) {
    // Cleared with the terminal's own colours, so that whatever lies outside
    // the 80x25 area of a larger terminal is blank too.
    out += Sgr("0") + std::string(kEscape) + "2J";
    attributes_.reset();
    row_ = 0;
  }
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    for (int column = 1; column <= ScreenModel::kColumns; ++column) {
      const Cell& cell = model.At(row, column);
      if (!full && shown_->At(row, column) == cell) continue;
      DrawCell(out, row, column, cell);
    }
  }
  shown_ = model;
  PlaceCursor(out, model.cursor);
  return out;
}

}  // namespace netmeridian
