/*
 * Holds one field's text, cursor and modes, and turns each key into a change of them. A key edits
 * the text, moves the cursor or sets exitKey, which ends the edit. Typing and moving right may
 * leave the cursor on a literal or past the field, so SettleCursor must run before the next key is
 * handled. Insert and delete take the data out from between the literals, change it and lay it
 * back through ApplyMask.
 */
#include "input/field_editor.h"

#include <algorithm>

#include "shell/console.h"
#include "shell/text_helpers.h"

namespace netmeridian {

namespace {

std::string TrimLeadingBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string TrimTrailingBlanks(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

char ApplyCase(char character, int caseMode) {
  if (caseMode == 1) return AsciiUpper(character);
  if (caseMode == 2) return AsciiLower(character);
  return character;
}

}  // namespace

// The members are built in the order the struct declares them; literalChars, fieldText and width
// read mask because fieldMask has been moved from by then.
FieldEditor::FieldEditor(std::string_view startData, FieldMask fieldMask)
    : mask(std::move(fieldMask)),
      literalChars(LiteralChars(mask)),
      // Markers in the starting data would be shown; they are dropped here.
      fieldText(ApplyMask(RemoveChar(startData, kMarker), mask)),
      entryText(fieldText),
      width(static_cast<int>(mask.size())) {}

bool FieldEditor::Literal(int position) const {
  return IsLiteralPosition(mask, literalChars, position);
}

void FieldEditor::SettleCursor() {
  if (width == 0) {
    cursorPos = 1;
    return;
  }
  // With "Y/N*" the first scan takes the cursor from 1 to 4. After a character is typed there it
  // stands at 5, past the width, and the second scan brings it back to 4.
  if (HasDataPosition(mask)) {
    int position = std::max(cursorPos, 1);
    while (position <= width && Literal(position)) ++position;
    if (position > width) {
      position = width;
      while (position >= 1 && Literal(position)) --position;
    }
    cursorPos = position;
  }
  cursorPos = std::clamp(cursorPos, 1, width);
}

void FieldEditor::HandleOrdinary(unsigned char code) {
  const char maskCharacter = width > 0 ? mask[static_cast<std::size_t>(cursorPos - 1)] : ' ';
  switch (code) {
    case keys::kEnter:
      exitKey = kEndedByEnter;
      return;
    case keys::kTab:
      exitKey = kEndedByTab;
      return;
    case keys::kCtrlE:
      ClearField();
      return;
    case keys::kEscape:
      // Escape gives up the edits: Result then reads the text as it was at the start.
      fieldText = entryText;
      cursorPos = 1;
      exitKey = kEndedByEscape;
      return;
    default:
      break;
  }
  if (width == 0 || Literal(cursorPos) || !PassesPositionTest(maskCharacter, code)) return;
  // A "#" position passes every code, so this range is what keeps control codes and codes above
  // 127 out of the text.
  if (code >= 32 && code <= 126) {
    Type(code);
  } else if (code == 8 || code == 127) {
    Backspace();
  }
}

void FieldEditor::Type(unsigned char code) {
  const char character = ApplyCase(static_cast<char>(code), caseMode);
  if (insertMode == 1) {
    TypeInsert(character);
    return;
  }
  fieldText[static_cast<std::size_t>(cursorPos - 1)] = character;
  ++cursorPos;
  if (firstKey == 1) {
    // The first typed key replaces whatever the field held at the start.
    std::string data(static_cast<std::size_t>(width), ' ');
    data[0] = character;
    // The character lands in the first data position and the others go blank: with mask "999-999",
    // typing 5 turns "123-456" into "5  -   ".
    fieldText = ApplyMask(data, mask);
  }
}

void FieldEditor::TypeInsert(char character) {
  std::string marked = fieldText;
  // With mask "999-999", text "123-4  " and the cursor at 2, inserting 9 joins "1", "9" and "23",
  // a marker, "4". Without the marker that is 19234, laid out as "192-34 ".
  for (int position = 1; position <= width; ++position) {
    if (Literal(position)) marked[static_cast<std::size_t>(position - 1)] = kMarker;
  }
  if (cursorPos < width) {
    const auto split = static_cast<std::size_t>(cursorPos - 1);
    std::string joined = TrimLeadingBlanks(std::string_view(marked).substr(0, split));
    joined.push_back(character);
    joined += TrimTrailingBlanks(std::string_view(marked).substr(split));
    // A full field loses its last character: inserting 9 at 2 in "123-456" gives "192-345".
    marked = joined.substr(0, static_cast<std::size_t>(width));
    ++cursorPos;
  } else {
    beepRequested = true;
  }
  fieldText = ApplyMask(RemoveChar(marked, kMarker), mask);
}

// Blanks the character under the cursor, not the one to its left, then steps left over literals;
// nothing closes up. With "999-999" and the cursor at 5, position 5 is blanked and the cursor goes
// to 3.
void FieldEditor::Backspace() {
  if (cursorPos <= 1) return;
  if (!Literal(cursorPos)) {
    fieldText[static_cast<std::size_t>(cursorPos - 1)] = ' ';
    --cursorPos;
  }
  while (cursorPos > 0 && Literal(cursorPos)) --cursorPos;
  if (cursorPos == 0) cursorPos = 1;
}

void FieldEditor::ClearField() {
  fieldText = ApplyMask("", mask);
  cursorPos = 1;
}

void FieldEditor::DeleteUnderCursor() {
  std::string marked = fieldText;
  // The data to the right closes up across literals: "123-456" with the cursor at 2 becomes
  // "134-56 ".
  marked[static_cast<std::size_t>(cursorPos - 1)] = kMarker;
  for (int position = 1; position <= width; ++position) {
    if (Literal(position)) marked[static_cast<std::size_t>(position - 1)] = kMarker;
  }
  fieldText = ApplyMask(RemoveChar(marked, kMarker), mask);
}

void FieldEditor::MoveLeft() {
  if (cursorPos <= 1) return;
  --cursorPos;
  while (cursorPos > 0 && Literal(cursorPos)) --cursorPos;
  if (cursorPos == 0) cursorPos = 1;  // SettleCursor walks right from there
}

void FieldEditor::HandleExtended(unsigned char scanCode) {
  switch (scanCode) {
    case keys::kScanUp:
      exitKey = kEndedByUp;
      break;
    case keys::kScanPageUp:
      exitKey = kEndedByPageUp;
      break;
    case keys::kScanDown:
      exitKey = kEndedByDown;
      break;
    case keys::kScanPageDown:
      exitKey = kEndedByPageDown;
      break;
    case keys::kScanLeft:
      MoveLeft();
      break;
    case keys::kScanRight:
      ++cursorPos;
      break;
    case keys::kScanHome:
      cursorPos = 1;
      break;
    case keys::kScanEnd:
      cursorPos = std::max(width, 1);
      break;
    case keys::kScanInsert:
      insertMode = 1 - insertMode;
      break;
    case keys::kScanDelete:
      if (width > 0) DeleteUnderCursor();
      break;
    default:
      break;
  }
}

std::string FieldEditor::Result() const {
  std::string data;
  for (int position = 1; position <= width; ++position) {
    const char character = fieldText[static_cast<std::size_t>(position - 1)];
    if (!Literal(position) && character != kMarker) data.push_back(character);
  }
  return TrimTrailingBlanks(TrimLeadingBlanks(data));
}

}  // namespace netmeridian
