/*
 * Scripts key input for an in-memory console and works out, from the screens shown while the
 * program waited, which fields were asked and what they held. The recorder's hook stores a screen
 * and the count of unread keys at each wait, in two lists that share their indexes. The recorder's
 * queries read those lists and find the field through one shared colour scan. Attach has to run
 * before the dialogue does, or there are no waits to query.
 */
#include "signup/signup_script.h"

#include <gtest/gtest.h>

namespace netmeridian::test_support {

void Script(MemoryConsole& console, const std::vector<Answer>& answers) {
  for (const Answer& answer : answers) {
    console.Type(answer.typed);
    console.Press(answer.ending);
  }
}

std::vector<Answer> Joined(std::initializer_list<std::vector<Answer>> parts) {
  std::vector<Answer> all;
  for (const std::vector<Answer>& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

FieldView HighlightedField(const ScreenModel& screen) {
  FieldView view;
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    for (int column = 1; column <= ScreenModel::kColumns; ++column) {
      const Cell& cell = screen.At(row, column);
      const bool editing = cell.foreground == 1 && cell.background == 7;
      if (!editing) continue;
      // Cells are scanned left to right, so a run goes on only at its start column plus its length
      // so far: a run from column 67 holding 4 characters continues at 71.
      const bool continuesRun =
          view.row == row && view.column + static_cast<int>(view.text.size()) == column;
      if (view.row == 0) {
        view.row = row;
        view.column = column;
      } else if (!continuesRun) {
        // A highlighted cell anywhere else starts a second run, even one that resumes at the start
        // of the next row.
        return FieldView{-1, 0, {}, screen.cursor};
      }
      view.text.push_back(static_cast<char>(cell.character));
    }
  }
  view.cursor = screen.cursor;
  return view;
}

void WaitRecorder::Attach(MemoryConsole& console) {
  // The hook keeps pointers to the recorder and the console, so both must stay in place for as
  // long as the console can wait.
  console.onWait = [this, &console](const ScreenModel& screen) {
    waits.push_back(screen);
    keysLeft.push_back(console.KeysLeft());
  };
}

std::vector<FieldView> WaitRecorder::FieldVisits() const {
  std::vector<FieldView> visits;
  int lastRow = 0;
  int lastColumn = 0;
  for (const ScreenModel& screen : waits) {
    const FieldView field = HighlightedField(screen);
    // Only the position is compared, so typing into a field adds no visit. A wait with no field in
    // between resets the position, and the same field then counts again.
    if (field.row == lastRow && field.column == lastColumn) continue;
    lastRow = field.row;
    lastColumn = field.column;
    if (field.row > 0) visits.push_back(field);
  }
  return visits;
}

std::vector<FieldView> WaitRecorder::AtEachAnswer(const std::vector<Answer>& answers) const {
  std::size_t total = 0;
  // The ending counts as one key, however long its string is.
  for (const Answer& answer : answers) total += answer.typed.size() + 1;
  std::vector<FieldView> views;
  std::size_t start = 0;
  for (const Answer& answer : answers) {
    for (std::size_t index = 0; index < waits.size(); ++index) {
      // For the answers "Y" and "N" the total is 4, so they begin at the first waits with 4 and 2
      // keys left. An answer with no such wait adds no view.
      if (keysLeft[index] == total - start) {
        views.push_back(HighlightedField(waits[index]));
        break;
      }
    }
    start += answer.typed.size() + 1;
  }
  return views;
}

std::vector<std::string> WaitRecorder::TextsAt(int row, int column) const {
  std::vector<std::string> texts;
  for (const ScreenModel& screen : waits) {
    const FieldView field = HighlightedField(screen);
    if (field.row == row && field.column == column) texts.push_back(field.text);
  }
  return texts;
}

void ExpectRecord(const ApplicantRecord& actual, const ApplicantRecord& expected) {
  struct Field {
    const char* name;
    std::string ApplicantRecord::*member;
  };
  static const Field kFields[] = {
      {"applicantName", &ApplicantRecord::applicantName},
      {"streetAddress", &ApplicantRecord::streetAddress},
      {"cityStateZip", &ApplicantRecord::cityStateZip},
      {"homePhone", &ApplicantRecord::homePhone},
      {"workPhone", &ApplicantRecord::workPhone},
      {"occupation", &ApplicantRecord::occupation},
      {"socialSecurityNumber", &ApplicantRecord::socialSecurityNumber},
      {"networkPassword", &ApplicantRecord::networkPassword},
      {"paymentMethod", &ApplicantRecord::paymentMethod},
      {"cardNumber", &ApplicantRecord::cardNumber},
      {"cardExpiry", &ApplicantRecord::cardExpiry},
      {"accountType", &ApplicantRecord::accountType},
      {"hoursPlan", &ApplicantRecord::hoursPlan},
      {"modemBaudRate", &ApplicantRecord::modemBaudRate},
      {"modemBrand", &ApplicantRecord::modemBrand},
  };
  // The expectations do not stop at a mismatch, so one call reports each listed field that
  // differs.
  for (const Field& field : kFields) {
    EXPECT_EQ(actual.*field.member, expected.*field.member) << field.name;
  }
}

}  // namespace netmeridian::test_support
