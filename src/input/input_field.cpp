/*
 * Runs the keyboard editing of one screen field and builds simpler questions on it. InputField
 * draws the field at the current cursor position, feeds keys to a FieldEditor until one sets an
 * exit key, then redraws the text in normal colours. AskField wraps it for an empty field,
 * AskYesNo narrows that to one letter, and AskYesNoOverScreen repeats it until the answer is
 * valid.
 */
#include "input/input_field.h"

#include "input/field_editor.h"
#include "shell/text_helpers.h"

namespace netmeridian {

std::string InputField(Console& console, std::string& fieldData, FieldMask& mask, int& caseMode,
                       int& exitKey, FieldSwitches& switches) {
  // Whatever the caller passed in is overwritten.
  switches = FieldSwitches{1, 1, 1, 1, 1, 1, 1};
  const int fieldRow = console.CursorRow();
  const int fieldColumn = console.CursorColumn();
  FieldEditor editor(fieldData, mask);
  editor.caseMode = caseMode;
  const bool cursorHidden = mask.find('~') != std::string::npos;

  console.SetColor(fieldForeground, fieldBackground);
  console.Locate(fieldRow, fieldColumn);
  console.PrintText(editor.fieldText);

  // Exit key values start at 1, so 0 means the edit is still going on.
  while (editor.exitKey == 0) {
    editor.SettleCursor();
    console.Locate(fieldRow, fieldColumn);
    console.PrintText(editor.fieldText);
    // Both numbers count from 1: a field at column 10 with the cursor on position 3 gives column
    // 12.
    const int cursorColumn = fieldColumn + editor.cursorPos - 1;
    if (editor.insertMode == 1) {
      console.Locate(fieldRow, cursorColumn, 1, 0, 15);
    } else {
      console.Locate(fieldRow, cursorColumn, 1, 7, 7);
    }
    if (cursorHidden) console.Locate(fieldRow, cursorColumn, 0, 7, 7);

    const std::string key = console.NextKey();
    console.Locate({}, {}, 0);
    // An extended key arrives as a zero byte followed by its scan code.
    if (key.size() >= 2 && key[0] == '\0') {
      editor.HandleExtended(static_cast<unsigned char>(key[1]));
    } else {
      editor.HandleOrdinary(static_cast<unsigned char>(key[0]));
    }
    if (editor.beepRequested) {
      editor.beepRequested = false;
      console.Beep();
    }
    editor.firstKey = 0;
  }

  console.SetColor(kNormalColours);
  console.Locate(fieldRow, fieldColumn, 0);
  console.PrintText(editor.fieldText);
  exitKey = editor.exitKey;
  std::string result = editor.Result();
  // The caller's data and mask are emptied, so both must be filled again before another call.
  fieldData.clear();
  mask.clear();
  return result;
}

// The exit key is dropped here, so callers cannot tell which key ended the field.
std::string AskField(Console& console, std::string_view mask) {
  std::string fieldData;
  FieldMask fieldMask(mask);
  int caseMode = 0;
  int exitKey = 0;
  FieldSwitches switches;
  return InputField(console, fieldData, fieldMask, caseMode, exitKey, switches);
}

// "Y/N" is literal text and only "*" takes input, so typing "y" returns "Y".
std::string AskYesNo(Console& console) {
  return AsciiUpperCased(AskField(console, "Y/N*"));
}

bool AskYesNoOverScreen(Console& console, std::string_view question) {
  std::string answer;
  console.Overlay([&] {
    while (answer != "Y" && answer != "N") {
      console.SetColor(kNormalColours);
      console.Locate(ScreenModel::kRows, 1);
      // Wipes the previous question and answer before each new attempt.
      console.PrintText(std::string(ScreenModel::kColumns, ' '));
      console.Locate(ScreenModel::kRows, 2);
      console.PrintText(question);
      answer = AskYesNo(console);
    }
  });
  console.Present();
  return answer == "Y";
}

}  // namespace netmeridian
