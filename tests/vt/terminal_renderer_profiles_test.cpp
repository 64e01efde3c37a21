// What each kind of terminal gets: the colour parameters its entry allows,
// a monochrome screen that keeps every field visible, the repeat sequence
// where it saves bytes, and the strings of the entry at start and end.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/memory_console.h"
#include "vt/renderer_checks.h"
#include "vt/terminal_renderer.h"
#include "vt/vt_screen.h"

namespace netmeridian {
namespace {

using namespace test_support;

// The parameters of every SGR sequence in `bytes`.
std::vector<int> SgrParameters(const std::string& bytes) {
  std::vector<int> parameters;
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
       at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && ((bytes[end] >= '0' && bytes[end] <= '9') || bytes[end] == ';')) {
      ++end;
    }
    if (end >= bytes.size() || bytes[end] != 'm') continue;
    int value = 0;
    for (std::size_t index = at + 2; index <= end; ++index) {
      if (bytes[index] == ';' || bytes[index] == 'm') {
        parameters.push_back(value);
        value = 0;
      } else {
        value = value * 10 + (bytes[index] - '0');
      }
    }
  }
  return parameters;
}

// Frames of random colours, blinking and text, as the screens change.
std::string RandomFrames(const TerminalProfile& profile, VtScreen& terminal,
                         std::string& mismatch) {
  std::mt19937 random(20261224);
  MemoryConsole console;
  console.SetColor(7, 1);
  console.ClearScreen();
  TerminalRenderer renderer(profile);
  std::string bytes = renderer.StartSequence();
  terminal.Feed(bytes);
  for (int step = 0; step < 200 && mismatch.empty(); ++step) {
    console.SetColor(static_cast<int>(random() % 32), static_cast<int>(random() % 8));
    console.Locate(1 + static_cast<int>(random() % 25), 1 + static_cast<int>(random() % 70));
    console.PrintText(std::string(1 + random() % 12, static_cast<char>(random() % 2 ? ' ' : 219)));
    const std::string frame = renderer.Frame(console.Screen());
    terminal.Feed(frame);
    bytes += frame;
    mismatch = Difference(terminal, console.Screen(), profile);
  }
  return bytes;
}

TEST(RendererProfileTest, EightColoursShowBrightAsBoldAndNeverSgr90To107) {
  for (const TerminalProfile& profile : {kAnsiUtf8, kLinuxUtf8}) {
    VtScreen terminal(25, 80, profile.capabilities.backgroundColourErase);
    std::string mismatch;
    const std::string bytes = RandomFrames(profile, terminal, mismatch);
    EXPECT_EQ(mismatch, "");
    for (const int parameter : SgrParameters(bytes)) {
      EXPECT_LT(parameter, 90) << "SGR " << parameter;
      // No "off" parameters either: the PC's ANSI driver knew only the reset.
      EXPECT_TRUE(parameter != 22 && parameter != 25) << "SGR " << parameter;
    }
  }
}

TEST(RendererProfileTest, MonochromeSendsNoColourAndKeepsFieldsVisible) {
  VtScreen terminal(25, 80, false);
  std::string mismatch;
  const std::string bytes = RandomFrames(kMonochromeUtf8, terminal, mismatch);
  EXPECT_EQ(mismatch, "");  // Difference checks reverse video and bold on every cell
  for (const int parameter : SgrParameters(bytes)) {
    EXPECT_TRUE(parameter == 0 || parameter == 1 || parameter == 5 || parameter == 7)
        << "SGR " << parameter;
  }

  // The looks: a field being edited (1 on 7) in reverse video, the normal
  // pair plain, blinking bright white as bold and blink.
  struct LookCase {
    int foreground, background;
    bool blink;
    bool reverse, bold;
  };
  const LookCase looks[] = {
      {1, 7, false, true, false},  {7, 1, false, false, false}, {15, 1, true, false, true},
      {0, 7, false, true, false},  {14, 1, false, false, true}, {9, 7, false, true, true},
      {15, 7, false, false, true}, {7, 0, false, false, false},
  };
  for (const LookCase& look : looks) {
    SCOPED_TRACE(std::to_string(look.foreground) + " on " + std::to_string(look.background));
    MemoryConsole console;
    console.SetColor(look.foreground + (look.blink ? 16 : 0), look.background);
    console.ClearScreen();
    console.PrintText("Field");
    TerminalRenderer renderer(kMonochromeUtf8);
    VtScreen shown(25, 80, false);
    shown.Feed(renderer.Frame(console.Screen()));
    EXPECT_EQ(shown.At(1, 1).glyph, "F");
    EXPECT_EQ(shown.At(1, 1).reverse, look.reverse);
    EXPECT_EQ(shown.At(1, 1).bold, look.bold);
    EXPECT_EQ(shown.At(1, 1).blink, look.blink);
    EXPECT_EQ(shown.At(1, 1).foreground, -1);
  }
}

// The banner's runs of full blocks: written once and repeated by the
// terminal where its entry has the repeat sequence.
TEST(RendererProfileTest, RunsAreRepeatedWhereThatSavesBytes) {
  const auto draw = [](const TerminalProfile& profile, std::string& mismatch) {
    DrawnScreen screen(profile);
    screen.console.Locate(2, 4);
    screen.console.PrintText(std::string(6, '\xdb') + " " + std::string(2, '\xdb') + " A");
    const std::string bytes = screen.Draw();
    mismatch = screen.Mismatch();
    return bytes;
  };
  TerminalProfile withRepeat = kXtermUtf8;
  withRepeat.capabilities.repeatCharacter = true;
  std::string mismatch;
  const std::string repeated = draw(withRepeat, mismatch);
  EXPECT_EQ(mismatch, "");
  const std::string plain = draw(kXtermUtf8, mismatch);
  EXPECT_EQ(mismatch, "");
  // Six blocks (18 bytes of UTF-8) as one and ESC [ 5 b; two stay two.
  EXPECT_NE(repeated.find("\u2588\x1b[5b \u2588\u2588 A"), std::string::npos)
      << ::testing::PrintToString(repeated);
  EXPECT_EQ(plain.find("\x1b[5b"), std::string::npos);
  EXPECT_LT(repeated.size(), plain.size());

  // A run of blanks where no erase may be used (no background colour
  // erase): one blank, repeated.
  DrawnScreen ansi(kAnsiUtf8);
  EXPECT_EQ(ansi.Mismatch(), "");
  ansi.console.SetColor(1, 7);
  ansi.console.Locate(10, 1);
  ansi.console.PrintText(std::string(40, ' '));
  const std::string blanks = ansi.Draw();
  EXPECT_EQ(ansi.Mismatch(), "");
  EXPECT_NE(blanks.find(" \x1b[39b"), std::string::npos) << ::testing::PrintToString(blanks);
}

TEST(RendererProfileTest, TheEntrysStringsAtStartAndEnd) {
  TerminalCapabilities capabilities = XtermCapabilities();
  capabilities.keypadTransmit = "<smkx>";
  capabilities.keypadLocal = "<rmkx>";
  capabilities.autoWrapOff = "<rmam>";
  capabilities.autoWrapOn = "<smam>";
  capabilities.cursorVisible = "<cnorm>";
  capabilities.cursorInvisible = "<civis>";
  capabilities.cursorShapes = CursorShapeForm::kEntry;
  capabilities.lineCursor = "<line>";
  capabilities.blockCursor = "<block>";
  capabilities.defaultCursor = "<Se>";
  TerminalRenderer renderer(TerminalProfile{capabilities, Utf8CharacterSet()});
  EXPECT_EQ(renderer.StartSequence(), "<smkx><rmam>");
  EXPECT_EQ(renderer.RestoreSequence(false), "\x1b[0m<cnorm><Se><smam><rmkx>");

  // A visible cursor's string may reset the shape (the Linux console's
  // does): the shape follows it each time the cursor is shown again.
  ScreenModel model;
  model.cursor = CursorState{1, 1, false, 7, 7};
  const std::string hidden = renderer.Frame(model);
  EXPECT_NE(hidden.find("<civis>"), std::string::npos);
  model.cursor.visible = true;
  EXPECT_EQ(renderer.Frame(model), "<cnorm><line>");
}

}  // namespace
}  // namespace netmeridian
