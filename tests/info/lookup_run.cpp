/*
 * Runs the area-code lookup with scripted keys and sorts its waits for a key into page pauses,
 * code prompts and others. The constructor installs the list path, the colours and the wait
 * callback; a test then writes its list and calls Run.
 */
#include "info/lookup_run.h"

#include <gtest/gtest.h>

#include "info/area_code_lookup.h"
#include "support/screen_text.h"

namespace netmeridian::test_support {

LookupRun::LookupRun() {
  run.session.phoneListPath = ListPath();
  // The colours the program runs in, as the main menu leaves them.
  run.console.SetColor(kNormalColours);
  // The callback holds this, so a LookupRun must stay where it was built.
  run.console.onWait = [this](const ScreenModel& screen) {
    const int row = screen.cursor.row;
    if (screen.cursor.column == 45 && RowTrimmed(screen, row) == kPausePrompt) {
      pauses.push_back(screen);
    } else if (row == 7 && screen.cursor.column == 45 && Text(screen, 7, 1, 44) == kCodePrompt) {
      // Both prompts are 44 characters, hence column 45. This one ends in a blank, which
      // RowTrimmed would drop.
      codePrompts.push_back(screen);
    } else {
      ++otherWaits;
    }
  };
}

std::string LookupRun::ListPath() const { return (folder.Path() / "fonelist.txt").string(); }

void LookupRun::WriteList(std::string_view bytes) const { folder.Write("fonelist.txt", bytes); }

void LookupRun::Run() {
  LookUpAreaCode(run.session);
  EXPECT_EQ(run.console.KeysLeft(), 0u) << "the lookup returned before using all its keys";
}

std::vector<std::string> ScreenOfTranscript(const std::vector<std::string>& transcript) {
  std::vector<std::string> rows(ScreenModel::kRows);
  const std::size_t first =
      transcript.size() > rows.size() ? transcript.size() - rows.size() : 0;
  for (std::size_t index = first; index < transcript.size(); ++index) {
    std::string line = transcript[index];
    while (!line.empty() && line.back() == ' ') line.pop_back();
    rows[index - first] = line;
  }
  return rows;
}

std::vector<std::string> AllRows(const ScreenModel& screen) {
  return Rows(screen, 1, ScreenModel::kRows);
}

}  // namespace netmeridian::test_support
