// The program on the terminals people run it in: xterm and its kin, tmux
// and screen, the Linux console; UTF-8 and plain ASCII locales; and the
// key sequences each of them sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/harness/dialogues.h"
#include "e2e/harness/keys.h"
#include "e2e/harness/program_session.h"
#include "support/crafted_terminfo.h"

namespace netmeridian::e2e {
namespace {

bool Contains(std::string_view output, std::string_view piece) {
  return output.find(piece) != std::string_view::npos;
}

bool HasSgrWith(std::string_view output, std::initializer_list<int> parameters) {
  for (const std::vector<int>& list : SgrParameterLists(output)) {
    if (std::all_of(parameters.begin(), parameters.end(), [&](int wanted) {
          return std::find(list.begin(), list.end(), wanted) != list.end();
        })) {
      return true;
    }
  }
  return false;
}

bool HasBrightColourParameter(std::string_view output) {
  for (const std::vector<int>& list : SgrParameterLists(output)) {
    for (const int parameter : list) {
      if ((parameter >= 90 && parameter <= 97) || (parameter >= 100 && parameter <= 107)) {
        return true;
      }
    }
  }
  return false;
}

struct TerminalCase {
  const char* term;
  bool linuxConsole;
  bool brightAsBold;  // the entry declares 8 colours
};

// Through the menu with the cursor switched to a block and back (Insert),
// to the blinking bright white thank-you line: what the user sees is the
// same on every terminal, the bytes that say it differ.
TEST(TerminalTypeTest, ColoursAndCursorShapesInEachTerminalsOwnDialect) {
  const TerminalCase cases[] = {
      {"xterm-256color", false, false},
      {"screen", false, true},
      {"tmux-256color", false, false},
      {"linux", true, true},
  };
  for (const TerminalCase& terminal : cases) {
    SCOPED_TRACE(terminal.term);
    ProgramOptions options;
    options.environment["TERM"] = terminal.term;
    ProgramSession session(options);
    ASSERT_TRUE(session.PassStartScreen());
    const std::string block = terminal.linuxConsole ? "\x1b[?6c" : "\x1b[1 q";
    const std::string line = terminal.linuxConsole ? "\x1b[?2c" : "\x1b[3 q";
    session.Send(keys::kInsert);
    ASSERT_TRUE(session.WaitUntil("the block cursor asked for", [&](const VtermScreen&) {
      return Contains(session.Output(), block);
    }));
    const std::size_t afterBlock = session.Output().rfind(block);
    session.Send(keys::kInsert);
    ASSERT_TRUE(session.WaitUntil("the thin cursor again", [&](const VtermScreen&) {
      return session.Output().rfind(line) > afterBlock &&
             session.Output().rfind(line) != std::string::npos;
    }));
    session.Choose('7');
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));

    const VtermScreen& screen = session.Screen();
    EXPECT_TRUE(screen.HasTextAt(8, 7, "╔" + Repeat("═", 26) + "╗")) << screen.Dump();
    EXPECT_TRUE(screen.HasTextAt(19, 15, kThankYou)) << screen.Dump();
    for (const int column : {15, 34, 53}) {
      EXPECT_EQ(screen.Foreground(19, column), 15) << "column " << column;
      EXPECT_EQ(screen.Background(19, column), 1) << "column " << column;
      EXPECT_TRUE(screen.Blink(19, column)) << "column " << column;
    }
    EXPECT_EQ(screen.Foreground(19, 54), 7) << "back to light grey after the line";
    EXPECT_FALSE(screen.Blink(19, 54));

    const std::string& output = session.Output();
    EXPECT_TRUE(HasSgrWith(output, {5})) << "blinking is SGR 5";
    if (terminal.brightAsBold) {
      // With 8 colours bold is the bright colour; 90-97 are not there.
      EXPECT_TRUE(HasSgrWith(output, {1}));
      EXPECT_FALSE(HasBrightColourParameter(output));
    } else {
      EXPECT_TRUE(HasSgrWith(output, {97}));
    }
    if (!terminal.linuxConsole) {
      EXPECT_FALSE(Contains(output, "\x1b[?2c"));
      EXPECT_FALSE(Contains(output, "\x1b[?6c"));
    }
    // For the Linux console this also finds any DECSCUSR that slipped out.
    EXPECT_TRUE(TerminalGivenBack(session, terminal.linuxConsole));
  }
}

// Insert mode shows "INS" at the right end of row 25 on every terminal, in
// the field's colours, since many that claim cursor shapes ignore them
// (PuTTY, zutty); where the entry has shapes the block is asked for as
// well. A second Insert gives the row back as it was.
TEST(TerminalTypeTest, InsertModeMarkedOnTheBottomRowOnEveryTerminal) {
  const std::pair<const char*, const char*> cases[] = {
      {"vt100", nullptr},
      {"ansi", nullptr},
      {"xterm-256color", "\x1b[1 q"},
      {"putty", "\x1b[1 q"},
  };
  for (const auto& [term, block] : cases) {
    SCOPED_TRACE(term);
    ProgramOptions options;
    options.environment["TERM"] = term;
    ProgramSession session(options);
    ASSERT_TRUE(session.PassStartScreen());
    const std::string bottomRow = session.Screen().RowText(25);
    ASSERT_NE(bottomRow.substr(77), "INS");
    const VtermScreen& screen = session.Screen();
    const int row = screen.CursorRow();
    const int column = screen.CursorColumn();
    const int fieldColours[] = {screen.Foreground(row, column), screen.Background(row, column),
                                screen.Reverse(row, column) ? 1 : 0};
    session.Send(keys::kInsert);
    ASSERT_TRUE(session.WaitForText(25, 78, "INS"));
    EXPECT_EQ(screen.RowText(25).substr(0, 77), bottomRow.substr(0, 77));
    for (int marked = 78; marked <= 80; ++marked) {
      EXPECT_EQ(screen.Foreground(25, marked), fieldColours[0]) << marked;
      EXPECT_EQ(screen.Background(25, marked), fieldColours[1]) << marked;
      EXPECT_EQ(screen.Reverse(25, marked) ? 1 : 0, fieldColours[2]) << marked;
    }
    if (block != nullptr) {
      EXPECT_TRUE(Contains(session.Output(), block));
    }
    session.Send(keys::kInsert);
    ASSERT_TRUE(session.WaitUntil("row 25 as it was", [&](const VtermScreen& screen) {
      return screen.RowText(25) == bottomRow;
    }));
    session.Choose('7');
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
  }
}

struct RefusedCase {
  const char* name;
  std::optional<std::string> term;
  const char* named;  // what the message must name
  // xterm's entry under the name of `term` with this cup, or none.
  const char* craftedCup = nullptr;
};

TEST(TerminalTypeTest, TerminalsThatCannotAddressTheCursorAreRefused) {
  const std::string cannotAddress = "cannot position the cursor or show colours";
  const RefusedCase cases[] = {
      {"TERM=dumb", "dumb", "dumb"},
      {"TERM not set", std::nullopt, "TERM"},
      {"TERM=glasstty", "glasstty", "glasstty"},
      // A hardcopy terminal, which ncurses declines.
      {"TERM=tty33", "tty33", "tty33"},
      // A string parameter where the row goes: unusable, not a crash.
      {"cup with %s", "netmeridian-crafted", "crafted",
       "\\E[%p1%s;%p2%dH"},
  };
  for (const RefusedCase& refused : cases) {
    SCOPED_TRACE(refused.name);
    ProgramOptions options;
    options.environment["TERM"] = refused.term;
    std::optional<test_support::CraftedTerminfo> crafted;
    if (refused.craftedCup != nullptr) {
      crafted.emplace("xterm-256color", *refused.term,
                      std::map<std::string, std::string>{{"cup", refused.craftedCup}});
      ASSERT_EQ(crafted->Problem(), "");
      options.environment["TERMINFO"] = crafted->Folder();
    }
    ProgramSession session(options);
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(2)));
    EXPECT_TRUE(AnyRowContains(session.Screen(), refused.named)) << session.Screen().Dump();
    // The message wraps on the screen; the bytes hold it on one line.
    if (refused.term) {
      EXPECT_TRUE(Contains(session.Output(), "TERM=" + *refused.term + " " + cannotAddress))
          << session.Output();
    }
    EXPECT_TRUE(HasNoEscapeSequence(session.Output()));
    EXPECT_TRUE(SettingsRestored(session));
  }
}

struct LocaleCase {
  const char* name;
  std::map<std::string, std::optional<std::string>> environment;
  bool utf8;
};

TEST(LocaleTest, BoxCharactersInAUtf8LocaleAsciiStandInsOtherwise) {
  const LocaleCase cases[] = {
      {"LC_ALL=C.UTF-8", {{"LC_ALL", "C.UTF-8"}}, true},
      {"LANG=C.UTF-8 alone",
       {{"LC_ALL", std::nullopt}, {"LC_CTYPE", std::nullopt}, {"LANG", "C.UTF-8"}},
       true},
      {"LC_CTYPE=C.UTF-8 over LANG=C",
       {{"LC_ALL", std::nullopt}, {"LC_CTYPE", "C.UTF-8"}, {"LANG", "C"}},
       true},
      {"LC_ALL=C", {{"LC_ALL", "C"}}, false},
      {"LC_ALL=POSIX over LANG=C.UTF-8", {{"LC_ALL", "POSIX"}, {"LANG", "C.UTF-8"}}, false},
      {"no locale set",
       {{"LC_ALL", std::nullopt}, {"LC_CTYPE", std::nullopt}, {"LANG", std::nullopt}},
       false},
      // Locales the host has not installed, as a caller's LANG arrives
      // over SSH: the code set in the name decides.
      {"LANG=nl_BE.UTF-8, not installed",
       {{"LC_ALL", std::nullopt}, {"LC_CTYPE", std::nullopt}, {"LANG", "nl_BE.UTF-8"}},
       true},
      {"LC_ALL=de_DE.utf8@euro, not installed", {{"LC_ALL", "de_DE.utf8@euro"}}, true},
      {"LC_CTYPE=C.UTF-8 over LANG=nl_BE.UTF-8, not installed",
       {{"LC_ALL", std::nullopt}, {"LC_CTYPE", "C.UTF-8"}, {"LANG", "nl_BE.UTF-8"}},
       true},
      {"LANG=nl_BE, not installed and no code set named",
       {{"LC_ALL", std::nullopt}, {"LC_CTYPE", std::nullopt}, {"LANG", "nl_BE"}},
       false},
  };
  // The thank-you screen of the first UTF-8 case, which every other UTF-8
  // case must show cell for cell.
  std::optional<std::vector<std::string>> utf8Rows;
  for (const LocaleCase& locale : cases) {
    SCOPED_TRACE(locale.name);
    ProgramOptions options;
    options.environment = locale.environment;
    ProgramSession session(options);
    ASSERT_TRUE(session.PassStartScreen());
    session.Choose('7');
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
    const VtermScreen& screen = session.Screen();
    EXPECT_TRUE(screen.HasTextAt(14, 15, kCompanyName)) << screen.Dump();
    EXPECT_TRUE(screen.HasTextAt(19, 15, kThankYou)) << screen.Dump();

    const std::string& output = session.Output();
    EXPECT_TRUE(HasSgrWith(output, {5})) << "blinking is SGR 5";
    const bool anyHighByte = std::any_of(output.begin(), output.end(), [](char byte) {
      return static_cast<unsigned char>(byte) >= 0x80;
    });
    if (locale.utf8) {
      EXPECT_TRUE(screen.HasTextAt(8, 7, "╔" + Repeat("═", 26) + "╗")) << screen.Dump();
      EXPECT_TRUE(screen.HasTextAt(2, 4, "██")) << screen.Dump();
      std::vector<std::string> rows;
      for (int row = 1; row <= 25; ++row) rows.push_back(screen.RowText(row));
      if (!utf8Rows) utf8Rows = rows;
      EXPECT_EQ(rows, *utf8Rows);
    } else {
      EXPECT_FALSE(anyHighByte) << "a byte of 128 or more in a non-UTF-8 locale";
      // The frame of the banner's box: one printable stand-in for the line,
      // others for the corners, none of them blank.
      const std::string top = screen.TextAt(8, 7, 28);
      const char horizontal = top[1];
      EXPECT_TRUE(horizontal > ' ' && horizontal < 0x7f) << screen.Dump();
      EXPECT_EQ(top.substr(1, 26), std::string(26, horizontal)) << screen.Dump();
      EXPECT_NE(top[0], ' ');
      EXPECT_NE(top[27], ' ');
      EXPECT_NE(screen.TextAt(9, 7, 1), " ") << "the box's side";
    }
  }
}

// The keys' sequences of each terminal family, seen in the lookup's
// three-cell field (row 7, columns 45 to 47): "123", Home, Delete leaves
// "23 " with the cursor on the first cell; End goes to the last cell, Left
// one back, and a 9 typed there gives "29 ".
struct KeyFamilyCase {
  const char* family;
  const char* term;
  std::string_view home;
  std::string_view end;
  std::string_view deleteKey;
  std::string_view left;
};

TEST(KeySequenceTest, HomeEndDeleteAndLeftOfEachTerminalFamilyEditAField) {
  const KeyFamilyCase cases[] = {
      {"xterm", "xterm-256color", "\x1b[H", "\x1b[F", "\x1b[3~", "\x1b[D"},
      {"xterm, application cursor keys", "xterm-256color", "\x1bOH", "\x1bOF", "\x1b[3~", "\x1bOD"},
      {"xterm, with Ctrl held", "xterm-256color", "\x1b[1;5H", "\x1b[1;5F", "\x1b[3;5~",
       "\x1b[1;5D"},
      {"rxvt", "rxvt-unicode-256color", "\x1b[7~", "\x1b[8~", "\x1b[3~", "\x1b[D"},
      {"rxvt, with Ctrl held", "rxvt-unicode-256color", "\x1b[7^", "\x1b[8^", "\x1b[3^", "\x1bOd"},
      {"Linux console", "linux", "\x1b[1~", "\x1b[4~", "\x1b[3~", "\x1b[D"},
      {"tmux", "tmux-256color", "\x1b[1~", "\x1b[4~", "\x1b[3~", "\x1bOD"},
  };
  for (const KeyFamilyCase& family : cases) {
    SCOPED_TRACE(family.family);
    ProgramOptions options;
    options.environment["TERM"] = family.term;
    ProgramSession session(options);
    ASSERT_TRUE(session.PassStartScreen());
    session.Choose('5');
    ASSERT_TRUE(session.WaitForText(7, 1, kLookupPrompt));
    const auto field = [&](std::string_view text, int cursorColumn) {
      return session.WaitUntil(
          "\"" + std::string(text) + "\" with the cursor at column " + std::to_string(cursorColumn),
          [&](const VtermScreen& screen) {
            return screen.HasTextAt(7, 45, text) && screen.CursorRow() == 7 &&
                   screen.CursorColumn() == cursorColumn;
          });
    };
    session.Send("123");
    ASSERT_TRUE(field("123", 47));
    session.Send(family.home);
    EXPECT_TRUE(field("123", 45));
    session.Send(family.deleteKey);
    EXPECT_TRUE(field("23 ", 45));
    session.Send(family.end);
    EXPECT_TRUE(field("23 ", 47));
    session.Send(family.left);
    EXPECT_TRUE(field("23 ", 46));
    session.Send("9");
    EXPECT_TRUE(field("29 ", 47));
    session.Send(keys::kCtrlC);
    EXPECT_TRUE(session.ExitsWith(ExitStatus::Exited(130)));
  }
}

}  // namespace
}  // namespace netmeridian::e2e
