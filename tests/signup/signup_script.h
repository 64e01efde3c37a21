#pragma once

#include <string>
#include <vector>

#include "shell/applicant_record.h"
#include "shell/console.h"
#include "support/memory_console.h"
#include "shell/screen_model.h"

namespace netmeridian::test_support {

// One answer as the applicant gives it: the characters typed, then the key
// that ends the field (Enter unless said otherwise).
struct Answer {
  Answer(const char* text) : typed(text) {}  // NOLINT: lists read like the dialogue
  Answer(std::string text, std::string endingKey = "\r")
      : typed(std::move(text)), ending(std::move(endingKey)) {}
  std::string typed;
  std::string ending = "\r";
};

inline const std::string kEscapeKey(1, keys::kEscape);
inline const std::string kTabKey(1, keys::kTab);

void Script(MemoryConsole& console, const std::vector<Answer>& answers);
std::vector<Answer> Joined(std::initializer_list<std::vector<Answer>> parts);

// The field being edited while the program waits: the one run of cells in
// the editing colours 1 on 7. row is 0 when no cell is highlighted and -1
// when more than one run is.
struct FieldView {
  int row = 0;
  int column = 0;
  std::string text;
  CursorState cursor;
};
FieldView HighlightedField(const ScreenModel& screen);

// The screen at every key wait of a run.
struct WaitRecorder {
  std::vector<ScreenModel> waits;
  std::vector<std::size_t> keysLeft;  // at each wait, before its key is taken
  void Attach(MemoryConsole& console);
  // The fields asked, in order: one entry per visit, however many keys it
  // took (consecutive waits on the same field count once).
  std::vector<FieldView> FieldVisits() const;
  // The field at the first key of each answer, for a run whose keys are
  // exactly `answers` (a field asked twice in a row shows twice here).
  std::vector<FieldView> AtEachAnswer(const std::vector<Answer>& answers) const;
  // What the field at (row, column) showed at each wait on it, in order.
  std::vector<std::string> TextsAt(int row, int column) const;
};

// Field-by-field comparison, naming the field that differs.
void ExpectRecord(const ApplicantRecord& actual, const ApplicantRecord& expected);

}  // namespace netmeridian::test_support
