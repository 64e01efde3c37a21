#include "vt/short_screen_view.h"

#include <gtest/gtest.h>

#include <string>

#include "vt/renderer_checks.h"
#include "vt/terminal_renderer.h"
#include "vt/vt_screen.h"

namespace netmeridian {
namespace {

using test_support::ExpectedGlyph;
using test_support::kAllProfiles;

void Write(ScreenModel& screen, int row, const std::string& text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    screen.At(row, static_cast<int>(at) + 1).character = static_cast<std::uint8_t>(text[at]);
  }
}

// Which rows a 24-row terminal shows: the cursor's row first, then text on
// row 25; coloured blanks are no text.
TEST(ShortScreenViewTest, TheCursorAndTheBottomRowsTextDecide) {
  const struct {
    const char* name;
    int cursorRow;
    bool textOnRow1;
    bool textOnRow25;
    bool colouredRow25;
    int offset;
  } cases[] = {
      {"nothing on either end", 12, false, false, false, 0},
      {"text on row 1 only", 12, true, false, false, 0},
      {"a question on row 25", 12, false, true, false, 1},
      {"both ends, the cursor between", 12, true, true, false, 1},
      {"the cursor on row 25", 25, true, false, false, 1},
      {"the cursor on row 1 under a question on row 25", 1, true, true, false, 0},
      {"a coloured but blank row 25", 12, false, false, true, 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.name);
    ScreenModel screen;
    screen.cursor.row = test.cursorRow;
    if (test.textOnRow1) Write(screen, 1, "top");
    if (test.textOnRow25) Write(screen, 25, " Is a printer attached?");
    if (test.colouredRow25) {
      for (int column = 1; column <= ScreenModel::kColumns; ++column) {
        screen.At(25, column).background = 1;
      }
    }
    EXPECT_EQ(ShortViewOffset(screen), test.offset);
  }
}

// On a terminal of 24 rows the renderer draws the view and nothing below
// it: no byte reaches a 25th row, nothing scrolls, and the cursor stands
// where the view has it, in every profile, as the view moves.
TEST(ShortScreenViewTest, RendererDrawsTheViewOnTwentyFourRows) {
  ScreenModel screen;
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    Write(screen, row, "row " + std::to_string(row) + " of the screen");
    screen.At(row, 40).foreground = static_cast<std::uint8_t>(row % 16);
  }
  int profileNumber = 0;
  for (const TerminalProfile& profile : kAllProfiles) {
    ++profileNumber;
    // Row 24 is the bottom row for auto-wrap too, whenever the terminal wraps.
    for (const bool wrapsAtOnce : {false, true}) {
      TerminalRenderer renderer(profile);
      renderer.SetTerminalSize(80, 24);
      test_support::VtScreen terminal(24, 80);
      terminal.SetWrapsAtOnce(wrapsAtOnce);
      terminal.Feed(renderer.StartSequence());
      for (const int cursorRow : {10, 1, 25, 3}) {
        SCOPED_TRACE("profile " + std::to_string(profileNumber) + ", cursor on row " +
                     std::to_string(cursorRow) + (wrapsAtOnce ? ", wraps at once" : ""));
        screen.cursor.row = cursorRow;
        const int offset = ShortViewOffset(screen);
        terminal.Feed(renderer.Frame(screen));
        ASSERT_TRUE(terminal.Errors().empty()) << terminal.Errors().front();
        EXPECT_EQ(terminal.Scrolls(), 0);
        EXPECT_EQ(terminal.Row(), cursorRow - offset);
        for (int row = 1; row <= 24; ++row) {
          for (int column = 1; column <= ScreenModel::kColumns; ++column) {
            ASSERT_EQ(terminal.At(row, column).glyph,
                      ExpectedGlyph(profile, screen.At(row + offset, column).character))
                << row << "," << column;
          }
        }
      }
      // The cursor below the last row seen, for the shell: a fresh line.
      terminal.Feed(renderer.RestoreSequence(true));
      EXPECT_EQ(terminal.Scrolls(), 1);
    }
  }
}

}  // namespace
}  // namespace netmeridian
