/*
 * Runs libvterm as the terminal under test and reads its screen back as UTF-8 text, DOS colour
 * numbers and cursor state. Bytes given to Feed pass first through Interpret, which holds a
 * control sequence until its final byte; EndSequence then drops, forwards or extends it as the
 * TerminalBehaviour says. What libvterm reports comes back through callbacks: its answers go to
 * the reply function, property changes and bells to the object's own fields. The text and colour
 * readers go through Cell, which turns 1-based positions into libvterm's 0-based ones.
 */
#include "e2e/harness/vterm_screen.h"

#include <array>
#include <cstdint>
#include <sstream>

namespace netmeridian::e2e {

namespace {

// ANSI colour index (0-7) to DOS colour number. The two orders differ in
// red and blue, which swap places, as do yellow (brown) and cyan.
constexpr std::array<int, 8> kDosOfAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// The lead byte carries the top bits and each later byte six more: U+2550 becomes E2 95 90.
void AppendUtf8(std::string& out, std::uint32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

// -1 default, -2 RGB, else the DOS number of the palette index.
int DosColour(const VTermColor& colour, bool defaultFlag, bool bold) {
  // Tested first because the default mark is a flag beside the colour's type, so a default colour
  // can also look like an indexed or RGB one.
  if (defaultFlag) return -1;
  if (!VTERM_COLOR_IS_INDEXED(&colour)) return -2;
  const int index = colour.indexed.idx;
  if (index >= 16) return -2;
  // Bright index and bold do not add up: index 9, index 1 with bold and index 9 with bold all give
  // 4 + 8 = 12.
  const int bright = (index >= 8 || bold) ? 8 : 0;
  return kDosOfAnsi[static_cast<std::size_t>(index & 7)] + bright;
}

int OnSetTerminalProperty(VTermProp property, VTermValue* value, void* user) {
  static_cast<VtermScreen*>(user)->OnTerminalProperty(property, value);
  return 1;
}

int OnBell(void* user) {
  static_cast<VtermScreen*>(user)->OnBell();
  return 1;
}

void OnOutput(const char* bytes, std::size_t length, void* user) {
  (*static_cast<std::function<void(std::string_view)>*>(user))(std::string_view(bytes, length));
}

// The entries are matched by position, so their order must stay that of VTermScreenCallbacks; a
// null entry leaves that event unreported.
const VTermScreenCallbacks kCallbacks = {
    nullptr,                // damage
    nullptr,                // moverect
    nullptr,                // movecursor
    OnSetTerminalProperty,  // settermprop
    OnBell,                 // bell
    nullptr,                // resize
    nullptr,                // sb_pushline
    nullptr,                // sb_popline
};

}  // namespace

VtermScreen::VtermScreen(int rows, int columns, std::function<void(std::string_view)> reply,
                         TerminalBehaviour behaviour)
    : rows_(rows), columns_(columns), reply_(std::move(reply)), behaviour_(behaviour) {
  terminal_ = vterm_new(rows, columns);
  vterm_set_utf8(terminal_, 1);
  // libvterm keeps the address of `reply_` and, below, of this object, so neither may move while
  // the terminal lives; the deleted copy operations see to that.
  vterm_output_set_callback(terminal_, OnOutput, &reply_);
  screen_ = vterm_obtain_screen(terminal_);
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  // The reset comes after the callbacks are set, so the cursor properties it establishes already
  // reach OnTerminalProperty.
  vterm_screen_reset(screen_, 1);
}

// Frees the screen layer too, so `screen_` needs no call of its own.
VtermScreen::~VtermScreen() { vterm_free(terminal_); }

void VtermScreen::Feed(std::string_view bytes) {
  // May be shorter than `bytes`, even empty, while a sequence is still incomplete.
  const std::string interpreted = Interpret(bytes);
  vterm_input_write(terminal_, interpreted.data(), interpreted.size());
}

void VtermScreen::Resize(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  vterm_set_size(terminal_, rows, columns);
}

VTermScreenCell VtermScreen::Cell(int row, int column) const {
  VTermScreenCell cell{};
  // Outside the screen the zeroed cell is returned, which TextAt reads as a blank.
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return cell;
  vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &cell);
  return cell;
}

std::string VtermScreen::TextAt(int row, int column, int length) const {
  std::string text;
  for (int at = column; at < column + length; ++at) {
    const VTermScreenCell cell = Cell(row, at);
    const std::uint32_t first = cell.chars[0];
    if (first == 0xFFFFFFFFu) continue;  // right half of a wide character
    if (first == 0) {
      text += ' ';
      continue;
    }
    // A cell holds a base character and any combining ones, ended by a zero unless the array is
    // full.
    for (int index = 0; index < VTERM_MAX_CHARS_PER_CELL && cell.chars[index] != 0; ++index) {
      AppendUtf8(text, cell.chars[index]);
    }
  }
  return text;
}

std::string VtermScreen::RowText(int row) const { return TextAt(row, 1, columns_); }

bool VtermScreen::HasTextAt(int row, int column, std::string_view text) const {
  // Counting cells by code points is enough: the program shows no
  // combining or wide characters.
  int cells = 0;
  for (const char byte : text) {
    // Continuation bytes (10xxxxxx) are skipped, so the four bytes E2 95 91 41 count as two cells.
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++cells;
  }
  return TextAt(row, column, cells) == text;
}

bool VtermScreen::RowIsBlank(int row) const {
  return RowText(row).find_first_not_of(' ') == std::string::npos;
}

int VtermScreen::Foreground(int row, int column) const {
  const VTermScreenCell cell = Cell(row, column);
  return DosColour(cell.fg, VTERM_COLOR_IS_DEFAULT_FG(&cell.fg), cell.attrs.bold != 0);
}

int VtermScreen::Background(int row, int column) const {
  const VTermScreenCell cell = Cell(row, column);
  // Bold brightens only the foreground, hence the fixed false.
  return DosColour(cell.bg, VTERM_COLOR_IS_DEFAULT_BG(&cell.bg), false);
}

bool VtermScreen::Blink(int row, int column) const { return Cell(row, column).attrs.blink != 0; }

bool VtermScreen::Bold(int row, int column) const { return Cell(row, column).attrs.bold != 0; }

bool VtermScreen::Reverse(int row, int column) const {
  return Cell(row, column).attrs.reverse != 0;
}

int VtermScreen::CursorRow() const {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
  return position.row + 1;
}

int VtermScreen::CursorColumn() const {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &position);
  return position.col + 1;
}

void VtermScreen::OnTerminalProperty(int property, const void* value) {
  // Which union member is valid depends on the property: boolean for visibility and blinking,
  // number for the shape.
  const auto& typed = *static_cast<const VTermValue*>(value);
  switch (property) {
    case VTERM_PROP_CURSORVISIBLE:
      cursorVisible_ = typed.boolean != 0;
      break;
    case VTERM_PROP_CURSORBLINK:
      cursorBlink_ = typed.boolean != 0;
      break;
    case VTERM_PROP_CURSORSHAPE:
      cursorShape_ = typed.number == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? CursorShape::kUnderline
                     : typed.number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? CursorShape::kBarLeft
                                                                       : CursorShape::kBlock;
      break;
    default:
      break;
  }
}

// `scan_` and `sequence_` outlive the call: ESC [ 2 in one piece yields nothing, and J in the next
// releases the whole sequence.
std::string VtermScreen::Interpret(std::string_view bytes) {
  constexpr char kEscape = '\x1b';
  std::string out;
  out.reserve(bytes.size());
  for (const char byte : bytes) {
    switch (scan_) {
      case ScanState::kText:
        if (byte == kEscape) {
          sequence_.assign(1, byte);
          scan_ = ScanState::kEscape;
          break;
        }
        // Control characters change nothing here, so a line feed after a UTF-8 character leaves
        // the flag false.
        if (static_cast<unsigned char>(byte) >= 0x80) {
          lastCharacterAscii_ = false;
        } else if (byte >= 0x20 && byte < 0x7F) {
          lastCharacterAscii_ = true;
        }
        out += byte;
        break;
      case ScanState::kEscape:
        if (byte == '[') {
          sequence_ += byte;
          scan_ = ScanState::kControlSequence;
          break;
        }
        out += sequence_;
        // `sequence_` already holds a single ESC and the state stays kEscape, so ESC ESC [ 2 J is
        // still judged as a clear.
        if (byte == kEscape) break;  // the first ESC alone; this one starts anew
        if (byte == 'c') autoWrap_ = true;  // RIS: full reset
        out += byte;
        scan_ = ScanState::kText;
        break;
      case ScanState::kControlSequence:
        if (byte == kEscape) {  // broken off: passed on as it came
          out += sequence_;
          sequence_.assign(1, byte);
          scan_ = ScanState::kEscape;
          break;
        }
        sequence_ += byte;
        // Parameter and intermediate bytes lie below 0x40, so the first byte in this range is the
        // final one.
        if (byte >= 0x40 && byte <= 0x7E) {
          EndSequence(out);
          scan_ = ScanState::kText;
        }
        break;
    }
  }
  return out;
}

void VtermScreen::EndSequence(std::string& out) {
  // ESC [ parameters final, with no intermediate byte in the cases below.
  const char final = sequence_.back();
  // Drops ESC, [ and the final byte: ESC [ ? 7 h leaves "?7". The shortest sequence has three
  // bytes, so the length cannot go below zero.
  const std::string parameters = sequence_.substr(2, sequence_.size() - 3);
  // Empty parameters pass this test as well, so a bare ESC [ b counts as a repeat.
  if (final == 'b' && parameters.find_first_not_of("0123456789") == std::string::npos) {
    const bool repeats =
        behaviour_.repeat == TerminalBehaviour::Repeat::kEvery ||
        (behaviour_.repeat == TerminalBehaviour::Repeat::kAsciiOnly && lastCharacterAscii_);
    if (!repeats) return;
  }
  // Without the question libvterm produces no answer, so the program hears nothing back.
  if (final == 'n' && parameters == "6" && !behaviour_.reportsPosition) return;
  if ((final == 'h' || final == 'l') && parameters.starts_with('?')) {
    std::istringstream modes(parameters.substr(1));
    std::string mode;
    // One sequence may set several modes: "?7;25l" switches wrapping off and is still forwarded
    // whole for the cursor.
    while (std::getline(modes, mode, ';')) {
      if (mode == "7") autoWrap_ = final == 'h';
    }
  }
  out += sequence_;
  // The homing follows the clear in the same output, and only for the exact parameter "2"; ESC [ J
  // leaves the cursor alone.
  if (final == 'J' && parameters == "2" && behaviour_.clearHomesCursor) out += "\x1b[H";
}

std::string VtermScreen::Dump() const {
  std::ostringstream out;
  out << "screen " << columns_ << "x" << rows_ << ", cursor at row " << CursorRow() << " column "
      << CursorColumn() << (cursorVisible_ ? " (visible)" : " (hidden)") << "\n";
  out << "    +" << std::string(static_cast<std::size_t>(columns_), '-') << "+\n";
  for (int row = 1; row <= rows_; ++row) {
    // Padding keeps the bars under the border's + for row numbers up to 99.
    out << (row < 10 ? "  " : " ") << row << " |" << RowText(row) << "|\n";
  }
  out << "    +" << std::string(static_cast<std::size_t>(columns_), '-') << "+\n";
  return out.str();
}

}  // namespace netmeridian::e2e
