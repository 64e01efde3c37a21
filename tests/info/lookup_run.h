#pragma once

#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "shell/screen_model.h"
#include "support/session_fixture.h"

namespace netmeridian::test_support {

inline const std::string kPausePrompt = "                 [ Press A Key To Continue ]";
inline const std::string kCodePrompt = "Enter area code to display  (999 to quit) : ";

// One run of the area-code lookup on a phone list in a temporary folder,
// with the screen captured at every page pause and at every code prompt.
struct LookupRun {
  TempFolder folder;
  SessionFixture run;
  std::vector<ScreenModel> pauses;
  std::vector<ScreenModel> codePrompts;  // as the prompt first shows, before any key
  int otherWaits = 0;

  LookupRun();
  std::string ListPath() const;
  void WriteList(std::string_view bytes) const;
  // LookUpAreaCode with the scripted keys; fails the test unless it returns.
  void Run();
};

// The rows a scrolling listing shows: `transcript` is every line written
// since the screen was cleared, the last one being the line the cursor is
// on. Fewer than 25 stand from row 1; more leave the last 25 in view.
std::vector<std::string> ScreenOfTranscript(const std::vector<std::string>& transcript);

// Rows 1 to 25 of the screen, each trimmed of trailing blanks.
std::vector<std::string> AllRows(const ScreenModel& screen);

}  // namespace netmeridian::test_support
