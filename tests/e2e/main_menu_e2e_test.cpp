// The main menu as a user works it: the frame, the one-cell answer, the
// prompt after an answer that is no choice, and the screens it leads to.
#include <gtest/gtest.h>

#include <string>

#include "e2e/harness/keys.h"
#include "e2e/harness/program_session.h"

namespace netmeridian::e2e {
namespace {

TEST(MainMenuTest, ShowsTheFramedMenuWithTheAnswerCellBeingEdited) {
  ProgramSession session;
  ASSERT_TRUE(session.PassStartScreen());
  const VtermScreen& screen = session.Screen();

  EXPECT_TRUE(screen.RowIsBlank(1));
  EXPECT_TRUE(screen.HasTextAt(2, 1, "  ╔" + Repeat("═", 70) + "╗")) << screen.Dump();
  EXPECT_TRUE(screen.HasTextAt(3, 3, "║        " + std::string(kMenuTitle)));
  EXPECT_TRUE(screen.HasTextAt(3, 74, "║"));
  const char* const items[] = {
      "1. General Description Of Service",
      "2. Connected Bulletin Board Systems",
      "3. Cities With Outdial Capability",
      "4. Customer Service Hours Of Operation",
      "5. Display List Of Supported Exchanges",
      "6. Sign Up For Netmeridian Service",
      "7. End Program",
  };
  for (int index = 0; index < 7; ++index) {
    const int row = 5 + index;
    EXPECT_TRUE(screen.HasTextAt(row, 3, "║" + std::string(14, ' ') + items[index]))
        << "row " << row << "\n"
        << screen.Dump();
    EXPECT_TRUE(screen.HasTextAt(row, 74, "║")) << "row " << row;
  }
  EXPECT_TRUE(screen.HasTextAt(13, 3, "║" + std::string(22, ' ') + std::string(kMenuPrompt)));
  EXPECT_TRUE(screen.HasTextAt(13, 74, "║"));
  EXPECT_TRUE(screen.HasTextAt(15, 1, "  ╚" + Repeat("═", 70) + "╝"));
  EXPECT_TRUE(screen.RowIsBlank(16));

  // The one-cell field: 1 on 7 while it is edited, a thin cursor on it.
  EXPECT_EQ(screen.Foreground(13, 48), 1);
  EXPECT_EQ(screen.Background(13, 48), 7);
  EXPECT_EQ(screen.Background(13, 47), 1);
  EXPECT_EQ(screen.Background(13, 49), 1);
  EXPECT_EQ(screen.Shape(), VtermScreen::CursorShape::kUnderline);

  session.Send("3");
  EXPECT_TRUE(session.WaitUntil("the 3 in the field with the cursor still on it",
                                [](const VtermScreen& shown) {
                                  return shown.HasTextAt(13, 48, "3") && shown.CursorRow() == 13 &&
                                         shown.CursorColumn() == 48;
                                }));
  session.Send("a");  // a letter does not pass a digit position
  session.Send("\r");
  EXPECT_TRUE(session.WaitForText(23, 20, kPressAKey));
  EXPECT_FALSE(session.Screen().HasTextAt(13, 26, kMenuPrompt)) << "choice 3 shows its own screen";
}

// An answer that is no choice shows the prompt under the menu; any key,
// an extended one included, brings the menu back.
struct PromptCase {
  const char* answer;
  std::string_view promptKey;
};

TEST(MainMenuTest, AnswerOutsideTheChoicesShowsThePromptUntilAKey) {
  const PromptCase cases[] = {
      {"", keys::kUp},     {"0", keys::kF1},       {"8", "x"},
      {"9", keys::kEnter}, {"-", keys::kPageDown}, {" ", keys::kBackspace},
  };
  for (const PromptCase& promptCase : cases) {
    SCOPED_TRACE(std::string("answer \"") + promptCase.answer + "\"");
    ProgramSession session;
    ASSERT_TRUE(session.PassStartScreen());
    session.Send(std::string(promptCase.answer) + "\r");
    ASSERT_TRUE(session.WaitForText(23, 20, kPressAKey));
    const VtermScreen& screen = session.Screen();
    EXPECT_TRUE(screen.HasTextAt(13, 26, kMenuPrompt)) << screen.Dump();
    // The answer stays in the cell, now in the normal colours.
    const std::string shown = *promptCase.answer == '\0' ? " " : promptCase.answer;
    EXPECT_TRUE(screen.HasTextAt(13, 48, shown)) << screen.Dump();
    EXPECT_EQ(screen.Background(13, 48), 1);
    EXPECT_EQ(screen.Foreground(23, 20), 7);
    EXPECT_EQ(screen.Background(23, 20), 1);
    EXPECT_TRUE(session.HoldsFor(
        "the prompt waiting",
        [](const VtermScreen& now) { return now.HasTextAt(23, 20, kPressAKey); },
        milliseconds(150)));

    session.Send(promptCase.promptKey);
    EXPECT_TRUE(
        session.WaitUntil("the menu drawn again, the prompt gone and an empty cell being edited",
                          [](const VtermScreen& now) {
                            return ShowsMenuAwaitingChoice(now) && now.RowIsBlank(23) &&
                                   now.HasTextAt(13, 48, " ") && now.Background(13, 48) == 7;
                          }));
  }
}

TEST(MainMenuTest, KeysTypedAheadAreNotLost) {
  ProgramSession session;
  ASSERT_TRUE(session.WaitUntil("the banner", ShowsBanner));
  // Start screen key, an empty answer, the prompt's key and choice 7, all
  // at once.
  session.Send(" \rx7\r");
  EXPECT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
  EXPECT_TRUE(session.Screen().HasTextAt(19, 15, kThankYou)) << session.Screen().Dump();
}

// Choices 1 to 4: the screen's text stays above the prompt until a key,
// then the menu comes back.
struct InformationCase {
  char choice;
  int row;
  const char* text;  // the screen's first line
};

TEST(MainMenuTest, InformationScreensStayWithThePromptUntilAKey) {
  const InformationCase cases[] = {
      {'1', 2, "Netmeridian provides a way for you to connect with the most popular"},
      {'2', 2, "The Following Bulletin Board Systems are directly connected to Netmeridian"},
      {'3', 2, "The Following Cities have Netmeridian Outdial Capability"},
      {'4', 2, "The Netmeridian Customer Service Department is open from 8AM until 10PM,"},
  };
  for (const InformationCase& information : cases) {
    SCOPED_TRACE(std::string("choice ") + information.choice);
    ProgramSession session;
    ASSERT_TRUE(session.PassStartScreen());
    session.Choose(information.choice);
    ASSERT_TRUE(session.WaitForText(information.row, 1, information.text));
    ASSERT_TRUE(session.WaitForText(23, 20, kPressAKey));
    EXPECT_TRUE(session.HoldsFor(
        "the text and the prompt staying",
        [&](const VtermScreen& screen) {
          return screen.HasTextAt(information.row, 1, information.text) &&
                 screen.HasTextAt(23, 20, kPressAKey) && !screen.HasTextAt(13, 26, kMenuPrompt);
        },
        milliseconds(150)));
    session.Send(keys::kDown);
    EXPECT_TRUE(session.WaitUntil("the menu again", [](const VtermScreen& screen) {
      return ShowsMenuAwaitingChoice(screen) && screen.RowIsBlank(23);
    }));
  }
}

TEST(MainMenuTest, LookupEndsStraightBackAtTheMenu) {
  ProgramSession session;
  ASSERT_TRUE(session.PassStartScreen());
  session.Choose('5');
  ASSERT_TRUE(session.WaitForText(7, 1, "Enter area code to display  (999 to quit) : "));
  session.Send("999\r");
  ASSERT_TRUE(session.WaitUntil("the menu", ShowsMenuAwaitingChoice));
  EXPECT_TRUE(session.HoldsFor(
      "the menu with no prompt under it",
      [](const VtermScreen& screen) {
        return ShowsMenuAwaitingChoice(screen) && screen.RowIsBlank(23);
      },
      milliseconds(200)));
}

// Backspace as terminals send it: ^H and DEL are both Backspace (code 8),
// whatever the pty's VERASE, except under the ANSI-BBS terminal types, where
// DEL is the Delete key. Seen in the lookup's three-cell field (row 7,
// columns 45 to 47): after "12", Backspace blanks the cell under the cursor
// and moves left, so two of them leave "1" with the cursor on the first
// cell, and a 9 typed then overwrites the 1. Delete on the blank third cell
// changes nothing, and the 9 lands there.
struct EraseCase {
  const char* terminal;
  const char* term;
  unsigned char verase;
  std::string_view key;
  const char* fieldAfterNine;
  int cursorColumnAfterNine;
};

TEST(FieldEditingTest, BackspaceAsTheTerminalSendsItErasesInADigitField) {
  const EraseCase cases[] = {
      {"xterm, DEL is erase", "xterm-256color", 127, keys::kBackspace, "9  ", 46},
      {"xterm, DEL is erase, ^H sent", "xterm-256color", 127, keys::kCtrlH, "9  ", 46},
      {"^H is erase", "xterm-256color", 8, keys::kCtrlH, "9  ", 46},
      {"^H is erase, DEL sent", "xterm-256color", 8, keys::kBackspace, "9  ", 46},
      {"SyncTERM's Backspace", "syncterm", 127, keys::kCtrlH, "9  ", 46},
      {"SyncTERM's Delete", "syncterm", 127, keys::kBackspace, "129", 47},
      {"TERM=ansi, DEL", "ansi", 8, keys::kBackspace, "129", 47},
  };
  for (const EraseCase& eraseCase : cases) {
    SCOPED_TRACE(eraseCase.terminal);
    ProgramOptions options;
    options.environment["TERM"] = eraseCase.term;
    const unsigned char verase = eraseCase.verase;
    options.adjustSettings = [verase](termios& settings) { settings.c_cc[VERASE] = verase; };
    ProgramSession session(options);
    ASSERT_TRUE(session.PassStartScreen());
    session.Choose('5');
    ASSERT_TRUE(session.WaitForText(7, 1, "Enter area code to display  (999 to quit) : "));
    ASSERT_TRUE(session.WaitUntil("the cursor in the area-code field", [](const VtermScreen& s) {
      return s.CursorRow() == 7 && s.CursorColumn() == 45 && s.Background(7, 45) == 7;
    }));
    session.Send("12");
    ASSERT_TRUE(session.WaitUntil("12 typed", [](const VtermScreen& s) {
      return s.HasTextAt(7, 45, "12 ") && s.CursorColumn() == 47;
    }));
    session.Send(std::string(eraseCase.key) + std::string(eraseCase.key) + "9");
    const std::string expected = eraseCase.fieldAfterNine;
    const int column = eraseCase.cursorColumnAfterNine;
    EXPECT_TRUE(session.WaitUntil(
        "\"" + expected + "\" with the cursor at column " + std::to_string(column),
        [&](const VtermScreen& s) {
          return s.HasTextAt(7, 45, expected) && s.CursorRow() == 7 && s.CursorColumn() == column;
        }));
  }
}

}  // namespace
}  // namespace netmeridian::e2e
