/*
 * Checks the bytes a TerminalRenderer sends, mostly by a round trip. StartSequence and then the
 * frames are fed to a VtScreen, and Difference, which is empty on a match, compares the resulting
 * cells with the model. The colour and cursor tests compare exact escape sequences instead. A
 * renderer remembers what it has sent, so order matters: its start sequence goes in first, and a
 * frame has to reach the terminal before the next one is judged. Models are filled cell by cell or
 * drawn through a MemoryConsole.
 */
#include "vt/terminal_renderer.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/memory_console.h"
#include "vt/cp437.h"
#include "vt/renderer_checks.h"
#include "vt/vt_screen.h"

namespace netmeridian {
namespace {

using namespace test_support;

// Every code 0-255 with varied colours, blink and a block cursor.
ScreenModel AllCodesModel() {
  ScreenModel model;
  for (int row = 1; row <= ScreenModel::kRows; ++row) {
    for (int column = 1; column <= ScreenModel::kColumns; ++column) {
      // Counts cells from 0, row by row, up to 1999. The colours depend on the code alone, as 16
      // divides 256: code 200 has foreground 8 and background 4 at index 200 and again at 456.
      // Only the blink differs between repeats, since 7 does not divide 256.
      const int index = (row - 1) * ScreenModel::kColumns + column - 1;
      model.At(row, column) = Cell{static_cast<std::uint8_t>(index % 256),
                                   static_cast<std::uint8_t>(index % 16),
                                   static_cast<std::uint8_t>((index / 16) % 8), index % 7 == 0};
    }
  }
  // The cursor sits on the last cell, and 0-15 makes it a block, which
  // FirstFrameDrawsEveryCellAndTheCursor relies on.
  model.cursor = CursorState{25, 80, true, 0, 15};
  return model;
}

TEST(TerminalRendererTest, ForegroundColoursWithSixteenAndEightColours) {
  struct Case {
    int dosColour;
    const char* xterm;
    const char* linuxConsole;
  };
  // DOS counts blue as 1 and red as 4, ANSI the other way round, so 1 becomes 34 and 4 becomes 31.
  // From 8 up the colour is bright: 12 is 8 + 4, which xterm gets as 91 and the Linux console as
  // bold plus 31.
  const Case cases[] = {
      {0, "30", "30"},    {1, "34", "34"},    {2, "32", "32"},    {3, "36", "36"},
      {4, "31", "31"},    {5, "35", "35"},    {6, "33", "33"},    {7, "37", "37"},
      {8, "90", "1;30"},  {9, "94", "1;34"},  {10, "92", "1;32"}, {11, "96", "1;36"},
      {12, "91", "1;31"}, {13, "95", "1;35"}, {14, "93", "1;33"}, {15, "97", "1;37"},
  };
  for (const Case& c : cases) {
    const Cell cell{'A', static_cast<std::uint8_t>(c.dosColour), 0, false};
    // The sequence opens with 0, so it holds whatever attributes were in force before; colour 9 on
    // xterm gives 0;94;40.
    EXPECT_EQ(FullAttributeSequence(XtermCapabilities(), cell),
              std::string("\x1b[0;") + c.xterm + ";40m")
        << "DOS colour " << c.dosColour;
    EXPECT_EQ(FullAttributeSequence(LinuxConsoleCapabilities(), cell),
              std::string("\x1b[0;") + c.linuxConsole + ";40m")
        << "DOS colour " << c.dosColour;
  }
}

TEST(TerminalRendererTest, BackgroundColoursAndBlink) {
  // Indexed by DOS background, with the same exchange of red and blue as in the foregrounds: 1 is
  // 44 and 4 is 41.
  const char* const expected[8] = {"40", "44", "42", "46", "41", "45", "43", "47"};
  for (int background = 0; background < 8; ++background) {
    const Cell cell{' ', 7, static_cast<std::uint8_t>(background), false};
    EXPECT_EQ(FullAttributeSequence(XtermCapabilities(), cell),
              std::string("\x1b[0;37;") + expected[background] + "m");
  }
  // The thank-you line: 31 on 1 is blinking bright white on blue.
  const Cell thankYou{'T', 15, 1, true};
  // 31 is 16 for blink plus 15 for bright white. The Linux form needs one more parameter, because
  // its brightness comes from bold: 1;37 in place of 97.
  EXPECT_EQ(FullAttributeSequence(XtermCapabilities(), thankYou), "\x1b[0;97;44;5m");
  EXPECT_EQ(FullAttributeSequence(LinuxConsoleCapabilities(), thankYou), "\x1b[0;1;37;44;5m");
}

TEST(TerminalRendererTest, CursorSequencesOfBothFamilies) {
  const TerminalCapabilities xterm = XtermCapabilities();
  const TerminalCapabilities linuxConsole = LinuxConsoleCapabilities();
  EXPECT_EQ(CursorShapeSequence(xterm, CursorShape::kLine), "\x1b[3 q");
  EXPECT_EQ(CursorShapeSequence(xterm, CursorShape::kBlock), "\x1b[1 q");
  EXPECT_EQ(DefaultCursorShapeSequence(xterm), "\x1b[0 q");
  EXPECT_EQ(CursorShapeSequence(linuxConsole, CursorShape::kLine), "\x1b[?2c");
  EXPECT_EQ(CursorShapeSequence(linuxConsole, CursorShape::kBlock), "\x1b[?6c");
  EXPECT_EQ(DefaultCursorShapeSequence(linuxConsole), "\x1b[?0c");
  EXPECT_EQ(CursorVisibilitySequence(xterm, true), "\x1b[?25h");
  EXPECT_EQ(CursorVisibilitySequence(xterm, false), "\x1b[?25l");
  // An entry's own strings, and none where it has neither.
  TerminalCapabilities entry = XtermCapabilities();
  // With kEntry the three strings below are sent as they stand, so made-up markers are enough to
  // show which one was picked.
  entry.cursorShapes = CursorShapeForm::kEntry;
  entry.lineCursor = "<line>";
  entry.blockCursor = "<block>";
  entry.defaultCursor = "<default>";
  EXPECT_EQ(CursorShapeSequence(entry, CursorShape::kLine), "<line>");
  EXPECT_EQ(CursorShapeSequence(entry, CursorShape::kBlock), "<block>");
  EXPECT_EQ(DefaultCursorShapeSequence(entry), "<default>");
  // Without any form of cursor shape the answer is an empty string, which a caller can append or
  // search for without a special case.
  EXPECT_EQ(CursorShapeSequence(BuiltInAnsiCapabilities(), CursorShape::kBlock), "");

  struct ShapeCase {
    int start, end;
    CursorShape shape;
  };
  // The shape follows from the start and end lines of the cursor: 7-7 and 6-7 are thin enough for
  // a line, while 0-7 is a block. 15-0 shows that a start below the end counts as a block too.
  const ShapeCase shapes[] = {{7, 7, CursorShape::kLine},   {6, 7, CursorShape::kLine},
                              {0, 15, CursorShape::kBlock}, {0, 7, CursorShape::kBlock},
                              {15, 0, CursorShape::kBlock}};
  for (const ShapeCase& c : shapes) {
    EXPECT_EQ(ShapeOf(CursorState{1, 1, true, c.start, c.end}), c.shape) << c.start << "-" << c.end;
  }
}

TEST(TerminalRendererTest, FirstFrameDrawsEveryCellAndTheCursor) {
  for (const TerminalProfile& profile : kAllProfiles) {
    TerminalRenderer renderer(profile);
    VtScreen terminal;
    terminal.Feed(renderer.StartSequence());
    const ScreenModel model = AllCodesModel();
    terminal.Feed(renderer.Frame(model));
    EXPECT_EQ(Difference(terminal, model, profile), "") << profile.characters.name;
    const bool shapes = profile.capabilities.cursorShapes != CursorShapeForm::kNone;
    // A terminal that was sent no shape sequence still reports the shape it began with.
    EXPECT_EQ(terminal.CursorShape(), shapes ? "block" : "default");
    // The model fills row 25 up to column 80, the one place where writing a glyph could push the
    // screen up.
    EXPECT_EQ(terminal.Scrolls(), 0);
  }
}

TEST(TerminalRendererTest, GlyphsAsUtf8OrAscii) {
  // Double-line corner, full block, smiley and a letter.
  EXPECT_EQ(GlyphFor(kXtermUtf8, 201), "\u2554");
  EXPECT_EQ(GlyphFor(kXtermUtf8, 219), "\u2588");
  EXPECT_EQ(GlyphFor(kXtermUtf8, 1), "\u263a");
  EXPECT_EQ(GlyphFor(kXtermUtf8, 'A'), "A");
  EXPECT_EQ(GlyphFor(kXtermAscii, 201), "+");
  EXPECT_EQ(GlyphFor(kXtermAscii, 'A'), "A");
  // Without UTF-8 every cell is one printable ASCII byte, the code page's
  // stand-in.
  for (int code = 0; code < 256; ++code) {
    const std::string ascii = GlyphFor(kXtermAscii, static_cast<std::uint8_t>(code));
    // ASSERT rather than EXPECT, because the two checks below look at the first byte only and mean
    // little for any other length.
    ASSERT_EQ(ascii.size(), 1u) << code;
    // Holds whether char is signed or not: a byte of 128 or more is either negative or above 126,
    // and fails both ways.
    EXPECT_TRUE(ascii[0] >= 32 && ascii[0] < 127) << code;
    EXPECT_EQ(ascii[0], cp437::ToAscii(static_cast<unsigned char>(code))) << code;
  }
}

// Walks the output: every ESC must open a complete CSI sequence, and no
// other byte may be a C0 control but the cursor moves CR, LF and BS, nor
// DEL, nor (in UTF-8) a C1 control.
std::string FirstControl(const std::string& out) {
  // Returns the first offence as text and an empty string if there is none, so that a failing
  // EXPECT_EQ prints the reason.
  for (std::size_t index = 0; index < out.size(); ++index) {
    const auto byte = static_cast<unsigned char>(out[index]);
    if (byte == 0x1b) {
      if (index + 1 >= out.size() || out[index + 1] != '[') return "bare ESC";
      // Steps over ESC and the bracket to the parameters. For ESC[0;37m the loop passes 0;37 and
      // stops at m, the first byte from 0x40 to 0x7e.
      index += 2;
      while (index < out.size() && (out[index] < 0x40 || out[index] > 0x7e)) {
        // Only parameter and intermediate bytes, 0x20 to 0x3f, may come before the final byte. A
        // control byte or a UTF-8 byte here means that the sequence was broken off.
        if (out[index] < 0x20 || out[index] > 0x3f) return "bad byte inside a sequence";
        ++index;
      }
      if (index >= out.size()) return "unfinished sequence";
      // The index is on the final byte, and the loop's own increment moves past it.
      continue;
    }
    if (byte == '\r' || byte == '\n' || byte == '\b') continue;
    if (byte < 0x20 || byte == 0x7f) return "control byte " + std::to_string(byte);
    // U+0080 to U+009F are encoded as 0xc2 followed by 0x80 to 0x9f. So 0xc2 0x9b is refused,
    // while 0xc2 0xa0, the no-break space, passes.
    if (byte == 0xc2 && index + 1 < out.size() &&
        static_cast<unsigned char>(out[index + 1]) <= 0x9f) {
      return "C1 control";
    }
  }
  return {};
}

TEST(TerminalRendererTest, NoControlBytesForAnyCode) {
  for (const TerminalProfile& profile : kAllProfiles) {
    TerminalRenderer renderer(profile);
    // Only a frame is walked here, as FirstControl accepts no escape sequence other than CSI.
    EXPECT_EQ(FirstControl(renderer.Frame(AllCodesModel())), "") << profile.characters.name;
  }
}

TEST(TerminalRendererTest, UnchangedModelSendsNothingAndTypedCharacterFewBytes) {
  MemoryConsole console;
  console.SetColor(7, 1);
  console.ClearScreen();
  console.PrintLine("Name:");
  // Sets the line cursor at the field; printing the five blanks moves it on, so it is located
  // again afterwards.
  console.Locate(13, 48, 1, 7, 7);
  console.SetColor(1, 7);
  console.PrintText("     ");
  console.Locate(13, 48);

  TerminalRenderer renderer(kXtermUtf8);
  VtScreen terminal;
  terminal.Feed(renderer.StartSequence());
  terminal.Feed(renderer.Frame(console.Screen()));
  // The model has not changed since the last frame. As the result is empty, the terminal misses
  // nothing by not being fed it.
  EXPECT_EQ(renderer.Frame(console.Screen()), "");

  console.PrintText("J");  // typed into the field; the cursor follows
  const std::string typed = renderer.Frame(console.Screen());
  // The field's full colour sequence, ESC[0;34;47m, takes 10 bytes and the J one more, which
  // leaves 5 for anything else. A redrawn row or field would not fit.
  EXPECT_LE(typed.size(), 16u) << typed;
  terminal.Feed(typed);
  EXPECT_EQ(Difference(terminal, console.Screen(), kXtermUtf8), "");

  console.PrintText("o");  // the next one needs no cursor move at all
  // One byte is enough only if the renderer knows that the J moved the terminal's cursor to column
  // 49 and that the field's colours are still in force.
  EXPECT_EQ(renderer.Frame(console.Screen()), "o");
}

TEST(TerminalRendererTest, RandomEditsKeepTheTerminalEqualToTheModel) {
  struct Terminal {
    const char* name;
    TerminalProfile profile;
    int columns;
    int rows;
    // Says whether SetTerminalSize is called. The entries without it are all 80x25, so the
    // renderer has to cope without knowing that nothing lies beyond column 80.
    bool sizeTold;
    bool lineFeedReturns = false;
    bool clearHomesCursor = false;
    bool wrapsAtOnce = false;
  };
  const Terminal terminals[] = {
      {"xterm", kXtermUtf8, 80, 25, false},        {"xterm ascii", kXtermAscii, 80, 25, false},
      {"linux", kLinuxUtf8, 80, 25, false},        {"linux ascii", kLinuxAscii, 80, 25, false},
      {"screen", kScreenUtf8, 80, 25, false},      {"xterm 80x25 told", kXtermUtf8, 80, 25, true},
      {"xterm 100x30", kXtermUtf8, 100, 30, true}, {"linux 80x30", kLinuxUtf8, 80, 30, true},
      {"xterm 90x25", kXtermUtf8, 90, 25, true},
      {"xterm, LF as CR LF", kXtermUtf8, 80, 25, false, true},
      {"xterm whose clear homes the cursor", kXtermUtf8, 80, 25, false, false, true},
      {"ANSI-BBS, clear homes the cursor", kAnsiBbsUtf8, 80, 25, false, false, true},
      {"ansi", kAnsiUtf8, 80, 25, false},          {"ansi 100x30", kAnsiUtf8, 100, 30, true},
      {"monochrome", kMonochromeUtf8, 80, 25, false},
      {"monochrome 90x25", kMonochromeUtf8, 90, 25, true},
      // Told 80 columns, the renderer may let rows run on with auto-wrap on.
      {"ansi 80x25 told", kAnsiUtf8, 80, 25, true},
      {"ansi 80x25 told, wraps at once", kAnsiUtf8, 80, 25, true, false, false, true},
      {"screen 80x25 told", kScreenUtf8, 80, 25, true},
      {"xterm 80x25 told, wraps at once", kXtermUtf8, 80, 25, true, false, false, true},
      {"monochrome 80x30 told, wraps at once", kMonochromeUtf8, 80, 30, true, false, false, true},
  };
  for (const Terminal& t : terminals) {
    SCOPED_TRACE(t.name);
    // Seeded afresh for each terminal, so all of them go through the same edits, and a failing
    // step comes up again on the next run.
    std::mt19937 random(20240229);
    MemoryConsole console;
    console.SetColor(7, 1);
    console.ClearScreen();
    TerminalRenderer renderer(t.profile);
    // The size is given before StartSequence and the first frame, so that both can depend on it.
    if (t.sizeTold) renderer.SetTerminalSize(t.columns, t.rows);
    // The terminal erases in the way the profile claims. If the two disagreed, blanks made by
    // erasing would come out in the wrong background.
    VtScreen terminal(t.rows, t.columns, t.profile.capabilities.backgroundColourErase);
    terminal.SetLineFeedReturns(t.lineFeedReturns);
    terminal.SetClearHomesCursor(t.clearHomesCursor);
    terminal.SetWrapsAtOnce(t.wrapsAtOnce);
    terminal.Feed(renderer.StartSequence());
    for (int step = 0; step < 400; ++step) {
      const int action = static_cast<int>(random() % 7);
      // Positions stay within the model's 25 rows and 80 columns even when the terminal is larger.
      const int row = 1 + static_cast<int>(random() % 25);
      const int column = 1 + static_cast<int>(random() % 80);
      if (action == 0) {
        // Foregrounds 16 to 31 are the blinking forms of 0 to 15.
        console.SetColor(static_cast<int>(random() % 32), static_cast<int>(random() % 8));
      } else if (action == 1) {
        console.Locate(row, column, static_cast<int>(random() % 2), random() % 2 ? 7 : 0,
                       random() % 2 ? 7 : 15);
      } else if (action == 2) {
        std::string text;
        // Up to 89 characters, so text can run past the end of a row; the codes include those that
        // are control characters in ASCII.
        for (std::size_t length = random() % 90; length > 0; --length) {
          text.push_back(static_cast<char>(random() % 256));
        }
        console.PrintText(text);
      } else if (action == 3) {
        console.PrintLine("scrolled at the bottom");  // scrolling from row 25
      } else if (action == 4) {
        console.PrintText(std::string(random() % 81, ' '));  // blanks to erase
      } else if (action == 5 && random() % 4 == 0) {
        // The extra draw makes clearing rare, about one step in 28. When it fails no later branch
        // matches, and the step edits nothing.
        console.ClearScreen();
      } else if (action == 6 && random() % 8 == 0) {
        // Something else wrote on the terminal (a resume, a resize): the
        // next frame must put every cell right again.
        terminal.Feed("\x1b[0;31;42m\x1b[2J\x1b[3;3Hscribbled\x1b[0m");
        // Without this the renderer would go on comparing with its last frame and leave the
        // scribbled cells alone. The mark has to last over skipped frames, since the next line may
        // put off the redraw.
        renderer.Invalidate();
      }
      // About one step in three sends no frame, so a single frame may have to carry a scroll, a
      // clear and some text together.
      if (random() % 3 == 0) continue;  // several edits between frames too
      terminal.Feed(renderer.Frame(console.Screen()));
      ASSERT_EQ(Difference(terminal, console.Screen(), t.profile), "") << "step " << step;
      ASSERT_EQ(OutsideDifference(terminal, t.rows, t.columns), "") << "step " << step;
      if (t.profile.capabilities.cursorShapes != CursorShapeForm::kNone) {
        // Checked only where the profile can set a shape; elsewhere the terminal stays at its
        // default whatever the model asks.
        ASSERT_EQ(terminal.CursorShape(),
                  ShapeOf(console.Screen().cursor) == CursorShape::kLine ? "line" : "block");
      }
    }
    // The model does scroll, through PrintLine on row 25, but the renderer must show that by
    // rewriting cells. The count covers the whole run, so one scroll at any step fails here.
    EXPECT_EQ(terminal.Scrolls(), 0) << "the terminal must never scroll by itself";
  }
}

TEST(TerminalRendererTest, BottomRightCellWithoutScrolling) {
  MemoryConsole console;
  console.SetColor(7, 1);
  console.ClearScreen();
  TerminalRenderer renderer(kXtermUtf8);
  VtScreen terminal;
  terminal.Feed(renderer.StartSequence());
  // The blank screen is sent first, so that the next frame has just the corner cell and the cursor
  // to deal with.
  terminal.Feed(renderer.Frame(console.Screen()));
  console.Locate(25, 80);
  console.PrintText("\xdb");
  terminal.Feed(renderer.Frame(console.Screen()));
  // Code 0xdb is 219, the full block. Reading the cell directly proves that it was written and not
  // left out to avoid the scroll.
  EXPECT_EQ(terminal.At(25, 80).glyph, "\u2588");
  EXPECT_EQ(terminal.Scrolls(), 0);
  EXPECT_EQ(Difference(terminal, console.Screen(), kXtermUtf8), "");
}

// Insert mode's block cursor: "INS" at the right end of row 25, in the
// field's colours, while the block is visible, on every terminal (many
// that claim cursor shapes ignore them); the line cursor puts those cells
// back as the model has them. Terminals with cursor shapes are asked for
// the block as well.
TEST(TerminalRendererTest, InsertMarkerOnEveryTerminal) {
  // A terminal with neither cursor shapes nor UTF-8, on which the marker is the only sign of
  // insert mode.
  TerminalCapabilities vt100 = MonochromeCapabilities();
  vt100.cursorShapes = CursorShapeForm::kNone;
  const TerminalProfile vt100Profile{vt100, AsciiCharacterSet()};
  const std::pair<const char*, TerminalProfile> cases[] = {
      {"ansi", kAnsiUtf8},   {"vt100", vt100Profile},          {"xterm", kXtermUtf8},
      {"linux", kLinuxUtf8}, {"monochrome", kMonochromeUtf8},
  };
  for (const auto& [name, profile] : cases) {
    SCOPED_TRACE(name);
    DrawnScreen screen(profile);
    // Row 25 as a screen may have it: text up to column 80 in two colours.
    screen.console.Locate(25, 61);
    screen.console.SetColor(14, 4);
    // These 17 characters fill columns 61 to 77, so XYZ lands on 78 to 80, the very cells that the
    // marker covers.
    screen.console.PrintText("bottom row text 1");
    screen.console.SetColor(0, 7);
    screen.console.PrintText("XYZ");
    screen.console.Locate(7, 45);
    screen.console.SetColor(1, 7);  // a field being edited
    screen.console.PrintText("abc");
    screen.console.Locate(7, 45, 1, 7, 7);
    screen.Draw();
    // Copied, not referenced, as are the three cells below: later calls of Draw change the
    // terminal, and the old values are compared after that.
    const VtScreen::Cell field = screen.terminal.At(7, 46);
    const std::vector<VtScreen::Cell> before = {screen.terminal.At(25, 78),
                                                screen.terminal.At(25, 79),
                                                screen.terminal.At(25, 80)};
    ASSERT_EQ(before[0].glyph, "X");

    screen.console.Locate(7, 46, 1, 0, 15);  // Insert: the block
    // Draw returns the bytes it sent, which are searched for the block sequence further down.
    const std::string insert = screen.Draw();
    EXPECT_EQ(screen.Mismatch(), "");
    const std::string shown = screen.terminal.At(25, 78).glyph + screen.terminal.At(25, 79).glyph +
                              screen.terminal.At(25, 80).glyph;
    EXPECT_EQ(shown, "INS");
    const VtScreen::Cell& marker = screen.terminal.At(25, 78);
    // Reverse is compared along with the colours, so that a terminal whose field stands out by
    // reverse video alone is covered as well.
    EXPECT_EQ(marker.reverse, field.reverse);
    EXPECT_EQ(marker.foreground, field.foreground);
    EXPECT_EQ(marker.background, field.background);
    const std::string block = CursorShapeSequence(profile.capabilities, CursorShape::kBlock);
    // Empty for a profile without shapes, such as the vt100 above. Finding an empty string always
    // succeeds, so the check would say nothing there.
    if (!block.empty()) {
      EXPECT_NE(insert.find(block), std::string::npos);
    }
    // Drawing the marker takes the cursor down to row 25, so the frame has to bring it back to the
    // field.
    EXPECT_EQ(screen.terminal.Row(), 7) << "the cursor stays in the field";
    EXPECT_EQ(screen.terminal.Column(), 46);

    // Hidden while the key is handled: no marker either.
    screen.console.Locate({}, {}, 0);
    screen.Draw();
    // Left out for a terminal that has no string for hiding its cursor.
    if (!profile.capabilities.cursorInvisible.empty()) {
      EXPECT_EQ(screen.terminal.At(25, 78).glyph, "X");
    }
    screen.console.Locate(7, 46, 1, 0, 15);
    screen.Draw();
    // A character typed in insert mode costs what it costs without the
    // marker: the marker leaves the field's colours in force.
    screen.console.PrintText("X");
    screen.console.Locate(7, 47);
    const std::string typed = screen.Draw();
    // The one character typed is an X, so an m in the output could only be the end of a colour
    // sequence.
    EXPECT_EQ(typed.find('m'), std::string::npos) << "no SGR: " << ::testing::PrintToString(typed);
    EXPECT_EQ(screen.Mismatch(), "");

    screen.console.Locate(7, 46, 1, 7, 7);  // Insert again: the line
    screen.Draw();
    EXPECT_EQ(screen.Mismatch(), "");
    for (int column = 78; column <= 80; ++column) {
      const VtScreen::Cell& cell = screen.terminal.At(25, column);
      // Columns 78 to 80 map to entries 0 to 2 of the cells saved before the marker appeared.
      const VtScreen::Cell& was = before[static_cast<std::size_t>(column - 78)];
      EXPECT_EQ(cell.glyph, was.glyph) << column;
      EXPECT_EQ(cell.foreground, was.foreground) << column;
      EXPECT_EQ(cell.background, was.background) << column;
      EXPECT_EQ(cell.reverse, was.reverse) << column;
      EXPECT_EQ(cell.bold, was.bold) << column;
    }
  }
}

TEST(TerminalRendererTest, RestoreGivesTheTerminalBack) {
  for (const bool belowScreen : {false, true}) {
    TerminalRenderer renderer(kXtermUtf8);
    VtScreen terminal;
    terminal.Feed(renderer.StartSequence());
    ScreenModel model = AllCodesModel();
    model.cursor = CursorState{20, 1, false, 0, 15};  // hidden block on row 20
    terminal.Feed(renderer.Frame(model));
    // Makes sure that auto-wrap really was off; otherwise finding it on after the restore would
    // prove nothing.
    ASSERT_FALSE(terminal.AutoWrap());
    terminal.Feed(renderer.RestoreSequence(belowScreen));
    EXPECT_TRUE(terminal.AutoWrap());
    EXPECT_TRUE(terminal.CursorVisible());
    EXPECT_EQ(terminal.CursorShape(), "default");
    EXPECT_TRUE(terminal.Errors().empty());
    if (belowScreen) {
      // A terminal of exactly 25 rows scrolls once, so the message gets its
      // own line and row 25 of the screen stays visible above it.
      EXPECT_EQ(terminal.Row(), 25);
      EXPECT_EQ(terminal.Column(), 1);
      EXPECT_EQ(terminal.Scrolls(), 1);
    } else {
      // Without the move below the screen the cursor stays where the model had it, at row 20,
      // column 1.
      EXPECT_EQ(terminal.Row(), 20);
      EXPECT_EQ(terminal.Column(), 1);
      EXPECT_EQ(terminal.Scrolls(), 0);
    }
  }
  // This renderer has sent nothing yet and still gives the whole restore: attributes reset, cursor
  // shown, default shape, auto-wrap on.
  EXPECT_EQ(TerminalRenderer(kLinuxUtf8).RestoreSequence(false),
            "\x1b[0m\x1b[?25h\x1b[?0c\x1b[?7h");
}

TEST(TerminalRendererTest, SizeNoticeThenFullRedraw) {
  TerminalRenderer renderer(kXtermUtf8);
  VtScreen terminal;
  terminal.Feed(renderer.StartSequence());
  const ScreenModel model = AllCodesModel();
  terminal.Feed(renderer.Frame(model));
  const std::string notice = renderer.SizeNotice(78, 22);
  // The sentence is 74 characters long, so it fits on one line of 78 columns and can be searched
  // for unbroken.
  EXPECT_NE(notice.find("Netmeridian needs an 80x24 terminal; this one is 78x22. Please enlarge it."),
            std::string::npos);
  terminal.Feed(notice);
  EXPECT_EQ(terminal.At(1, 1).glyph, "N");
  // The same model as before the notice, and Invalidate is not called: the notice itself must make
  // the renderer forget its last frame, or this one would be empty and leave the text standing.
  terminal.Feed(renderer.Frame(model));
  EXPECT_EQ(Difference(terminal, model, kXtermUtf8), "");
}

TEST(TerminalRendererTest, SizeNoticeFitsANarrowTerminal) {
  // With auto-wrap off a line longer than the terminal would be cut off:
  // the notice comes in lines broken at blanks instead.
  TerminalRenderer renderer(kXtermUtf8);
  VtScreen terminal(10, 40);
  terminal.Feed(renderer.StartSequence());
  // SizeNotice takes columns first, while the VtScreen constructor takes rows first.
  terminal.Feed(renderer.SizeNotice(40, 10));
  EXPECT_TRUE(terminal.Errors().empty());
  std::vector<std::string> shown;
  for (int row = 1; row <= 10; ++row) {
    std::string line;
    for (int column = 1; column <= 40; ++column) line += terminal.At(row, column).glyph;
    // On a blank row find_last_not_of gives npos, and adding 1 wraps that to 0, so the whole line
    // is erased and compares equal to an empty string.
    line.erase(line.find_last_not_of(' ') + 1);
    shown.push_back(line);
  }
  // The hint about status lines starts a line of its own.
  const std::vector<std::string> expected = {
      "Netmeridian needs an 80x24 terminal;", "this one is 40x10. Please enlarge it.",
      "Keys typed now are ignored.",
      "A terminal's status line may take a row:", "hide it, or choose an 80x25 screen.",
      "", "", "", "", ""};
  // The first line ends after 36 characters because the word "this" would bring it to 41. The
  // fourth is exactly 40 long and must not be broken.
  EXPECT_EQ(shown, expected);
}

TEST(TerminalRendererTest, LinuxConsoleBrightAndNormalAlternate) {
  // Bold must be switched off again when a normal colour follows a bright
  // one, or the Linux console would show it bright.
  ScreenModel model;
  // On this terminal the four cells need 1;37, 37, 1;33 and 36. The C blinks as well, so both bold
  // and blink have to be gone before the D.
  model.At(1, 1) = Cell{'A', 15, 1, false};
  model.At(1, 2) = Cell{'B', 7, 1, false};
  model.At(1, 3) = Cell{'C', 14, 1, true};
  model.At(1, 4) = Cell{'D', 6, 1, false};
  TerminalRenderer renderer(kLinuxUtf8);
  VtScreen terminal;
  terminal.Feed(renderer.StartSequence());
  terminal.Feed(renderer.Frame(model));
  EXPECT_EQ(Difference(terminal, model, kLinuxUtf8), "");
}

}  // namespace
}  // namespace netmeridian
