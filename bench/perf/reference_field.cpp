/*
 * Edits one fixed-width field in a loop: EditField draws the text, waits for a key and passes it
 * to HandleKey until that reports an ending key. The text stays padded with blanks to the mask's
 * width, so a redraw covers what stood there before; only the returned copy is trimmed. The mask
 * needs at least one position, because the cursor indexes both mask and text. Ctrl+C leaves
 * through the exception WaitForKey throws, without a result.
 */
#include "reference_field.h"

#include <curses.h>

#include "reference_screens.h"

namespace reference {

namespace {

constexpr int kEnter = 13;
constexpr int kLineFeed = 10;  // Enter after the terminal's CR to NL mapping
constexpr int kTab = 9;
constexpr int kEscape = 27;
constexpr int kCtrlE = 5;
constexpr int kBackspaceCode = 8;

struct Field {
  std::string mask;
  std::string text;
  int cursor = 1;  // 1 to the width
  bool insert = false;
  bool firstKey = true;

  int Width() const { return static_cast<int>(mask.size()); }
  char KindAt(int position) const { return mask[static_cast<std::size_t>(position - 1)]; }
};

std::string TrimLeft(std::string text) {
  const auto first = text.find_first_not_of(' ');
  text.erase(0, first == std::string::npos ? text.size() : first);
  return text;
}

std::string TrimRight(std::string text) {
  const auto last = text.find_last_not_of(' ');
  text.erase(last == std::string::npos ? 0 : last + 1);
  return text;
}

// Serves the letter test alone; a typed letter is stored in the case it came in.
int UpperCase(int key) { return key >= 'a' && key <= 'z' ? key - 32 : key; }

bool PassesPosition(char kind, int key) {
  switch (kind) {
    case '@': {
      const int upper = UpperCase(key);
      return (upper >= 'A' && upper <= 'Z') || key == ' ' || key == kBackspaceCode;
    }
    case '#':
      return true;
    default:
      // Compares character codes, so '9' (57) admits 32 to 57, blanks and punctuation such as '-'
      // included, and Backspace (8) as well.
      return key <= kind;  // a digit position
  }
}

void TypeCharacter(Field& field, char character) {
  const std::size_t width = field.mask.size();
  if (!field.insert) {
    if (field.firstKey) field.text.assign(width, ' ');
    field.text[static_cast<std::size_t>(field.cursor - 1)] = character;
    ++field.cursor;
    return;
  }
  if (field.cursor == field.Width()) {
    beep();
    return;
  }
  const std::size_t cut = static_cast<std::size_t>(field.cursor - 1);
  // With width 5, text "ABC" and the cursor at 2, typing X joins "A", "X" and "BC" into "AXBC",
  // padded back to 5. In a full field the resize cuts off the last character.
  std::string joined = TrimLeft(field.text.substr(0, cut)) + character +
                       TrimRight(field.text.substr(cut));
  joined.resize(width, ' ');
  field.text = joined;
  ++field.cursor;
}

// True when the key ends the edit.
bool HandleKey(Field& field, int key) {
  switch (key) {
    case kEnter:
    case kLineFeed:
    case kTab:
    case KEY_UP:
    case KEY_DOWN:
    case KEY_PPAGE:
    case KEY_NPAGE:
      return true;
    case kEscape:
      field.text.assign(field.mask.size(), ' ');
      return true;
    case kCtrlE:
      field.text.assign(field.mask.size(), ' ');
      field.cursor = 1;
      return false;
    case KEY_LEFT:
      if (field.cursor > 1) --field.cursor;
      return false;
    case KEY_RIGHT:
      // May step to width + 1, as typing does in the last position; EditField pulls the cursor
      // back before it is used as an index again.
      ++field.cursor;
      return false;
    case KEY_HOME:
      field.cursor = 1;
      return false;
    case KEY_END:
      field.cursor = field.Width();
      return false;
    case KEY_IC:
      field.insert = !field.insert;
      return false;
    case KEY_DC:
      field.text.erase(static_cast<std::size_t>(field.cursor - 1), 1);
      // The blank makes up for the erased character and keeps the text at the mask's width.
      field.text += ' ';
      return false;
    case KEY_BACKSPACE:
    case 127:
    case kBackspaceCode:
      if (PassesPosition(field.KindAt(field.cursor), kBackspaceCode) && field.cursor > 1) {
        // Blanks the position under the cursor and then steps left; the characters to the right do
        // not move.
        field.text[static_cast<std::size_t>(field.cursor - 1)] = ' ';
        --field.cursor;
      }
      return false;
    default:
      if (key >= 32 && key <= 126 && PassesPosition(field.KindAt(field.cursor), key)) {
        TypeCharacter(field, static_cast<char>(key));
      }
      return false;
  }
}

}  // namespace

std::string EditField(int row, int column, std::string_view mask) {
  Field field{std::string(mask), std::string(mask.size(), ' ')};
  attrset(COLOR_PAIR(kField));
  for (;;) {
    if (field.cursor > field.Width()) field.cursor = field.Width();
    PutText(row, column, field.text);
    MoveTo(row, column + field.cursor - 1);
    SetCursorLook(field.insert ? CursorLook::kBlock : CursorLook::kLine);
    const int key = WaitForKey();
    const bool ends = HandleKey(field, key);
    field.firstKey = false;
    if (ends) break;
  }
  attrset(COLOR_PAIR(kNormal));
  // Redraws in the normal colours, but reaches the terminal only with the next refresh.
  PutText(row, column, field.text);
  SetCursorLook(CursorLook::kHidden);
  return TrimLeft(TrimRight(field.text));
}

}  // namespace reference
