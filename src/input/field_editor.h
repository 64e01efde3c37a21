#pragma once

#include <string>

#include "input/exit_key.h"
#include "input/field_mask.h"

namespace netmeridian {

// The editing state of one InputField call and what each key does to it,
// without any screen I/O. Positions count from 1.
struct FieldEditor {
  explicit FieldEditor(std::string_view startData, FieldMask fieldMask);

  FieldMask mask;
  std::string literalChars;
  std::string fieldText;
  std::string entryText;
  int width = 0;
  int cursorPos = 1;
  int insertMode = 0;
  int firstKey = 1;
  int exitKey = 0;
  int caseMode = 0;
  bool beepRequested = false;  // set by a refused insert, cleared by the caller

  bool Literal(int position) const;
  // Edit loop step 1: onto the nearest data position at or right of the
  // cursor, or the last data position when none lies to the right.
  void SettleCursor();

  void HandleOrdinary(unsigned char code);
  void HandleExtended(unsigned char scanCode);

  // The data characters without markers, trimmed of blanks.
  std::string Result() const;

 private:
  void Type(unsigned char code);
  void TypeInsert(char character);
  void Backspace();
  void ClearField();
  void DeleteUnderCursor();
  void MoveLeft();
};

}  // namespace netmeridian
