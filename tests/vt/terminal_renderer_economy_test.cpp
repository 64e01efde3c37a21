#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "shell/key_wait.h"
#include "shell/screen_furniture.h"
#include "vt/renderer_checks.h"
#include "vt/terminal_renderer.h"

// How few bytes the renderer sends: cursor moves, erases, clears and
// rewritten gaps, each checked on an emulated terminal as well.
namespace netmeridian {
namespace {

using namespace test_support;

TEST(TerminalRendererTest, CursorMovesTakeTheShortestForm) {
  struct Case {
    int fromRow, fromColumn, toRow, toColumn;
    const char* bytes;
  };
  // Over blanks in the colours in force, writing them again is a move too.
  const Case cases[] = {
      {5, 10, 5, 9, "\b"},           {5, 10, 5, 7, "\b\b\b"},      {5, 10, 5, 1, "\r"},
      {5, 10, 5, 11, " "},           {5, 10, 5, 12, "  "},          {5, 10, 5, 15, "\x1b[5C"},
      {5, 10, 6, 1, "\r\n"},         {5, 10, 7, 1, "\r\n\n"},       {5, 10, 6, 10, "\x1b[B"},
      {5, 10, 4, 10, "\x1b[A"},      {15, 10, 5, 10, "\x1b[5d"},    {5, 10, 1, 1, "\x1b[H"},
      {5, 10, 9, 20, "\x1b[9;20H"},  {24, 5, 25, 1, "\r\n"},        {25, 5, 25, 1, "\r"},
      {25, 5, 24, 5, "\x1b[A"},      {25, 80, 25, 79, "\b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.fromRow) + "," + std::to_string(c.fromColumn) + " to " +
                 std::to_string(c.toRow) + "," + std::to_string(c.toColumn));
    DrawnScreen screen;
    screen.console.Locate(c.fromRow, c.fromColumn);
    screen.Draw();
    screen.console.Locate(c.toRow, c.toColumn);
    EXPECT_EQ(screen.Draw(), c.bytes);
    EXPECT_EQ(screen.Mismatch(), "");
    EXPECT_EQ(screen.terminal.Scrolls(), 0);
  }
}

TEST(TerminalRendererTest, AfterColumn80TheCursorStandsOnTheTerminalsLastColumn) {
  // With auto-wrap off, writing the last column leaves the cursor on it:
  // column 80 of a terminal 80 wide, column 81 of a wider one.
  struct Case {
    const char* name;
    std::optional<int> columns;
    const char* tail;
  };
  const Case cases[] = {{"80 wide", 80, "A\b"},
                        {"100 wide", 100, "A\b\b"},
                        {"width not told", std::nullopt, "A\x1b[79G"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalRenderer renderer(kXtermUtf8);
    if (c.columns) renderer.SetTerminalSize(*c.columns, 25);
    VtScreen terminal(25, c.columns.value_or(80));
    MemoryConsole console;
    console.SetColor(7, 1);
    console.ClearScreen();
    terminal.Feed(renderer.StartSequence() + renderer.Frame(console.Screen()));
    console.Locate(5, 80);
    console.PrintText("A");
    console.Locate(5, 79);
    const std::string bytes = renderer.Frame(console.Screen());
    EXPECT_TRUE(bytes.ends_with(c.tail)) << bytes;
    terminal.Feed(bytes);
    EXPECT_EQ(Difference(terminal, console.Screen(), kXtermUtf8), "");
  }
}

TEST(TerminalRendererTest, BlanksAreErasedInTheirOwnColours) {
  using Edit = std::function<void(MemoryConsole&)>;
  // Rows 1 and 24 stay, so that no erase of the screen or its rest fits.
  const Edit frame = [](MemoryConsole& console) {
    console.PrintText("Netmeridian Communications Incorporated");
    console.Locate(24, 20);
    console.PrintText("[ Press A Key To Continue ]");
  };
  const Edit selection = [frame](MemoryConsole& console) {
    frame(console);
    console.Locate(10, 5);
    console.PrintText("Enter your selection");
  };
  const Edit lines = [](MemoryConsole& console) {
    console.PrintText("Netmeridian Communications Incorporated");
    for (int row = 12; row <= 20; ++row) {
      console.Locate(row, 3);
      console.PrintText("line " + std::to_string(row));
    }
  };
  // Drawn last, so that blink is still on when the blanks come.
  const Edit blinking = [frame](MemoryConsole& console) {
    frame(console);
    console.SetColor(31, 1);
    console.Locate(25, 50);
    console.PrintText("Thank you");
    console.SetColor(7, 1);
  };
  auto blanks = [](int row, int column, int count, int foreground, int background) -> Edit {
    return [=](MemoryConsole& console) {
      console.SetColor(foreground, background);
      console.Locate(row, column);
      console.PrintText(std::string(static_cast<std::size_t>(count), ' '));
    };
  };
  const Edit blankLines = [](MemoryConsole& console) {
    for (int row = 12; row <= 20; ++row) {
      console.Locate(row, 3);
      console.PrintText(std::string(10, ' '));
    }
  };
  struct Case {
    const char* name;
    TerminalProfile profile;
    Edit before;
    Edit edit;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const Case cases[] = {
      {"a row blanked to its end", kXtermUtf8, selection, blanks(10, 5, 20, 7, 1), {"\x1b[K"}, {}},
      {"a stretch in a field's colours", kXtermUtf8, selection, blanks(10, 5, 15, 1, 7),
       {"\x1b[34;47m\x1b[15X"}, {}},
      {"the rest of the screen", kXtermUtf8, lines, blankLines, {"\x1b[J"}, {"\x1b[K"}},
      {"blink off before erasing", kXtermUtf8, blinking, blanks(25, 50, 9, 7, 1),
       {"\x1b[37;25m\x1b["}, {}},
      {"bright blanks on an xterm", kXtermUtf8, selection, blanks(10, 5, 20, 15, 1),
       {"\x1b[97m\x1b[20X"}, {}},
      // Erasing there gives normal intensity, not the bright foreground.
      {"bright blanks on the Linux console", kLinuxUtf8, selection, blanks(10, 5, 20, 15, 1),
       {}, {"\x1b[K", "X"}},
      {"dark blanks on the Linux console", kLinuxUtf8, selection, blanks(10, 5, 20, 7, 1),
       {"\x1b[K"}, {}},
      {"no background colour erase", kScreenUtf8, selection, blanks(10, 5, 20, 7, 1), {},
       {"\x1b[K", "X"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawnScreen screen(c.profile);
    c.before(screen.console);
    screen.Draw();
    c.edit(screen.console);
    const std::string bytes = screen.Draw();
    for (const std::string& sequence : c.present) {
      EXPECT_NE(bytes.find(sequence), std::string::npos) << bytes;
    }
    for (const std::string& sequence : c.absent) {
      EXPECT_EQ(bytes.find(sequence), std::string::npos) << bytes;
    }
    EXPECT_EQ(screen.Mismatch(), "");
  }
}

TEST(TerminalRendererTest, FirstFrameClearsToTheCommonBlankAndDrawsTheRest) {
  struct Case {
    const char* name;
    int foreground, background;
    int columns, rows;
    const char* start;
    std::size_t most;
  };
  // The text, its move, the cursor's move, shape and visibility are about
  // 50 bytes; the old way, every cell, took over 2000.
  const Case cases[] = {
      {"blue", 7, 1, 80, 25, "\x1b[0;37;44m\x1b[2J", 64},
      {"grey", 1, 7, 80, 25, "\x1b[0;34;47m\x1b[2J", 64},
      // Only the 80x25 area takes the colours; blanks go by erasing cells.
      {"larger terminal", 7, 1, 100, 30, "\x1b[0m\x1b[2J", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryConsole console;
    console.SetColor(c.foreground, c.background);
    console.ClearScreen();
    console.Locate(3, 10);
    console.PrintText("Enter your selection");
    console.Locate(13, 48, 1, 7, 7);
    TerminalRenderer renderer(kXtermUtf8);
    renderer.SetTerminalSize(c.columns, c.rows);
    VtScreen terminal(c.rows, c.columns);
    terminal.Feed("\x1b[0;31;42m\x1b[2Jwhat was there before");
    const std::string bytes = renderer.Frame(console.Screen());
    EXPECT_TRUE(bytes.starts_with(c.start)) << bytes;
    EXPECT_LE(bytes.size(), c.most);
    terminal.Feed(renderer.StartSequence() + bytes);
    EXPECT_EQ(Difference(terminal, console.Screen(), kXtermUtf8), "");
    EXPECT_EQ(OutsideDifference(terminal, c.rows, c.columns), "");
  }
}

TEST(TerminalRendererTest, ShortUnchangedGapIsWrittenOverWhereThatIsShorter) {
  struct Case {
    const char* name;
    int gapForeground, gapBackground;
    const char* bytes;
  };
  const Case cases[] = {
      {"gap in the colours in force", 7, 1, "\x1b[3;10HX Z"},
      // Two colour changes cost more than a move over the cell.
      {"gap in other colours", 1, 7, "\x1b[3;10H\x1b[37;44mX\x1b[CZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawnScreen screen;
    screen.console.SetColor(c.gapForeground, c.gapBackground);
    screen.console.Locate(3, 11);
    screen.console.PrintText(" ");
    screen.console.Locate(1, 1);
    screen.Draw();
    screen.console.SetColor(7, 1);
    screen.console.Locate(3, 10);
    screen.console.PrintText("X");
    screen.console.Locate(3, 12);
    screen.console.PrintText("Z");
    EXPECT_EQ(screen.Draw(), c.bytes);
    EXPECT_EQ(screen.Mismatch(), "");
  }
}

// The start screen as the program shows it: the banner on blue and the
// prompt.
void DrawStartScreen(MemoryConsole& console) {
  console.SetColor(7, 1);
  console.ClearScreen();
  DrawBanner(console);
  console.Press(" ");  // the key the prompt waits for
  PressAnyKeyPrompt(console);
}

// Where no erase may be used (no background colour erase), a first frame
// writes every cell. On a terminal of the screen's size that needs no
// clear, and with auto-wrap on each row runs on into the next without a
// move, whether the terminal wraps at once or when the next glyph comes.
TEST(TerminalRendererTest, EveryCellWrittenRowsRunOnWithoutAClear) {
  MemoryConsole console;
  DrawStartScreen(console);
  const auto firstFrame = [&](const TerminalProfile& profile, std::optional<int> columns,
                              int rows) {
    TerminalRenderer renderer(profile);
    renderer.SetRepeatable({});  // the first frame goes out before the repeat is known
    if (columns) renderer.SetTerminalSize(*columns, rows);
    return renderer.Frame(console.Screen());
  };
  TerminalProfile noMargins = kAnsiUtf8;
  noMargins.capabilities.autoMargins = false;
  struct Case {
    const char* name;
    TerminalProfile profile;
    std::optional<int> columns;  // empty: the size not told
    int rows;
    bool runsOn;
    bool clears;
  };
  const Case cases[] = {
      {"ansi 80x25", kAnsiUtf8, 80, 25, true, false},
      {"screen 80x25", kScreenUtf8, 80, 25, true, false},
      {"without automatic margins", noMargins, 80, 25, false, false},
      {"size not told", kAnsiUtf8, std::nullopt, 25, false, true},
      {"80x30", kAnsiUtf8, 80, 30, true, true},
      {"100x25", kAnsiUtf8, 100, 25, false, true},
  };
  for (const Case& c : cases) {
    const std::string bytes = firstFrame(c.profile, c.columns, c.rows);
    for (const bool wrapsAtOnce : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (wrapsAtOnce ? ", wraps at once" : ""));
      const int columns = c.columns.value_or(80);
      VtScreen terminal(c.rows, columns, false);
      terminal.SetWrapsAtOnce(wrapsAtOnce);
      terminal.Feed("\x1b[0;31;42m\x1b[2Jwhat was there before");
      terminal.Feed(TerminalRenderer(c.profile).StartSequence() + bytes);
      EXPECT_EQ(Difference(terminal, console.Screen(), c.profile), "");
      EXPECT_EQ(OutsideDifference(terminal, c.rows, columns), "");
      EXPECT_EQ(terminal.Scrolls(), 0);
      EXPECT_FALSE(terminal.AutoWrap()) << "auto-wrap off again after the frame";
    }
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bytes.find("\x1b[2J") != std::string::npos, c.clears) << bytes;
    EXPECT_EQ(bytes.find("\x1b[?7h") != std::string::npos, c.runsOn) << bytes;
    TerminalProfile rowByRow = c.profile;
    rowByRow.capabilities.autoMargins = false;
    const std::size_t withoutRunningOn = firstFrame(rowByRow, c.columns, c.rows).size();
    if (!c.runsOn) {
      EXPECT_EQ(bytes.size(), withoutRunningOn);
    } else if (!c.clears) {
      // Each of the 24 row ends saves its CR LF; turning auto-wrap on and
      // off again costs 10 bytes.
      EXPECT_EQ(bytes.find("\r\n"), std::string::npos) << bytes;
      EXPECT_EQ(bytes.size() + 24 * 2 - 10, withoutRunningOn);
    } else {
      EXPECT_LT(bytes.size(), withoutRunningOn);
    }
  }
}

// Code page 437 on the wire, as a BBS caller's terminal takes it: every
// glyph its own byte.
CharacterSet CodePage437() {
  CharacterSet set;
  set.name = "CP437";
  set.input = CharacterSet::Input::kSingleByte;
  std::array<std::string, 256> encoded;
  for (int code = 0; code < 256; ++code) encoded[code] = std::string(1, static_cast<char>(code));
  SetGlyphs(set, encoded);
  return set;
}

// The start screen for a caller whose terminal has no repeat sequence: the
// blue blanks as one clear, moves and erases, not written out.
TEST(TerminalRendererTest, TheStartScreenWithoutRepeatInFewBytes) {
  MemoryConsole console;
  DrawStartScreen(console);

  TerminalRenderer bbs(TerminalProfile{AnsiBbsCapabilities(), CodePage437()});
  bbs.SetTerminalSize(80, 25);
  const std::string bytes = bbs.StartSequence() + bbs.Frame(console.Screen());
  EXPECT_LE(bytes.size(), 1100u);
  EXPECT_EQ(bytes.find("b"), std::string::npos) << "no ESC [ n b, nor a letter b on the screen";
  EXPECT_NE(bytes.find("\xdb\xdb"), std::string::npos);

  // The same frame in UTF-8 shows the screen exactly.
  TerminalRenderer shown(kAnsiBbsUtf8);
  shown.SetTerminalSize(80, 25);
  VtScreen terminal(25, 80, true);
  terminal.Feed(shown.StartSequence() + shown.Frame(console.Screen()));
  EXPECT_EQ(Difference(terminal, console.Screen(), kAnsiBbsUtf8), "");
}

}  // namespace
}  // namespace netmeridian
