// The program under the terminals its users bring, each as its terminfo
// entry describes it: the bytes use only what the entry offers, and the
// screens read through libvterm are the screens of an xterm, in characters
// and, where the terminal has colours, in colours.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/harness/dialogues.h"
#include "e2e/harness/program_session.h"

namespace netmeridian::e2e {
namespace {

// A capability of the entry as tput gives it (empty where it has none).
std::string Capability(const std::string& term, const std::string& name) {
  const std::string command = "tput -T '" + term + "' " + name + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string value;
  char buffer[256];
  std::size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) value.append(buffer, count);
  ::pclose(pipe);
  return value;
}

// The control sequences ESC [ parameters final of the output, as text
// "parameters final" (intermediates kept).
std::vector<std::string> Sequences(const std::string& output) {
  std::vector<std::string> found;
  for (std::size_t at = output.find("\x1b["); at != std::string::npos;
       at = output.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < output.size() && static_cast<unsigned char>(output[end]) >= 0x20 &&
           static_cast<unsigned char>(output[end]) <= 0x3f) {
      ++end;
    }
    while (end < output.size() && static_cast<unsigned char>(output[end]) >= 0x20 &&
           static_cast<unsigned char>(output[end]) <= 0x2f) {
      ++end;
    }
    if (end < output.size()) found.push_back(output.substr(at + 2, end - at - 1));
  }
  return found;
}

enum class Colours { kSixteen, kEight, kNone };

struct TableCase {
  const char* name;
  std::optional<std::string> term;
  std::map<std::string, std::optional<std::string>> environment;
  Colours colours;
  bool known = true;
};

// What a user sees at the start screen, the menu (its answer cell in the
// field colours, 1 on 7) and the end.
struct Screens {
  std::vector<Picture> pictures;
  std::vector<std::string> names;
  std::string output;
  // Per picture, per cell: what the colours of the picture do not hold.
  std::vector<std::vector<bool>> reverse, bold, blink;
  std::vector<std::vector<int>> foreground, background;
};

::testing::AssertionResult RunThroughTheMenu(const TableCase& table, Screens& screens) {
  ProgramOptions options;
  options.environment = table.environment;
  options.environment["TERM"] = table.term;
  ProgramSession session(options);
  const auto take = [&](const char* name) {
    // What is still on its way belongs to the same screen.
    (void)session.HoldsFor("the screen as drawn", [](const VtermScreen&) { return true; },
                           milliseconds(60));
    const VtermScreen& screen = session.Screen();
    screens.pictures.push_back(PictureOf(screen));
    screens.names.push_back(name);
    std::vector<bool> reverse, bold, blink;
    std::vector<int> foreground, background;
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        reverse.push_back(screen.Reverse(row, column));
        bold.push_back(screen.Bold(row, column));
        blink.push_back(screen.Blink(row, column));
        foreground.push_back(screen.Foreground(row, column));
        background.push_back(screen.Background(row, column));
      }
    }
    screens.reverse.push_back(reverse);
    screens.bold.push_back(bold);
    screens.blink.push_back(blink);
    screens.foreground.push_back(foreground);
    screens.background.push_back(background);
  };
  if (auto start = session.WaitUntil("the whole start screen", [](const VtermScreen& screen) {
        return ShowsBanner(screen) && AnyRowContains(screen, kPressAKey);
      });
      !start) {
    return start;
  }
  take("start");
  session.Send(" ");
  if (auto menu = session.WaitUntil("the menu", ShowsMenuAwaitingChoice); !menu) return menu;
  take("menu");
  session.Choose('7');
  if (auto end = session.ExitsWith(ExitStatus::Exited(0)); !end) return end;
  take("end");
  screens.output = session.Output();
  if (auto settings = SettingsRestored(session); !settings) return settings;
  const std::string notice = "TERM=" + *table.term + " is not in the terminfo database";
  if (!table.known && !AnyRowContains(session.Screen(), notice)) {
    return ::testing::AssertionFailure() << "no line about the unknown TERM:\n"
                                         << session.Screen().Dump();
  }
  return ::testing::AssertionSuccess();
}

// As the renderer judges lightness: the luma of the VGA palette.
int Lightness(int dosColour) {
  static const int kLightness[16] = {0, 19, 100, 119, 51, 70, 101, 170,
                                     85, 104, 180, 199, 132, 151, 236, 255};
  return kLightness[dosColour & 15];
}

TEST(TerminalTableTest, EveryTerminalShowsTheScreensWithWhatItsEntryOffers) {
  const TableCase reference{"xterm-256color", "xterm-256color", {}, Colours::kSixteen};
  const TableCase cases[] = {
      {"st-256color", "st-256color", {}, Colours::kSixteen},
      {"rxvt-unicode-256color", "rxvt-unicode-256color", {}, Colours::kSixteen},
      {"putty-256color", "putty-256color", {}, Colours::kSixteen},
      {"ansi", "ansi", {}, Colours::kEight},
      {"pc3", "pc3", {}, Colours::kEight},
      {"linux", "linux", {}, Colours::kEight},
      {"vt100", "vt100", {}, Colours::kNone},
      {"xterm-mono", "xterm-mono", {}, Colours::kNone},
      {"an unknown name", "netmeridian-unknown-terminal", {}, Colours::kEight, false},
      {"NO_COLOR on xterm-256color", "xterm-256color", {{"NO_COLOR", "1"}}, Colours::kNone},
      {"NO_COLOR empty counts as unset", "xterm-256color", {{"NO_COLOR", ""}}, Colours::kSixteen},
  };
  Screens expected;
  ASSERT_TRUE(RunThroughTheMenu(reference, expected));
  EXPECT_TRUE(expected.pictures[1].rows[12].find("Enter your selection") != std::string::npos);

  for (const TableCase& table : cases) {
    SCOPED_TRACE(table.name);
    Screens shown;
    ASSERT_TRUE(RunThroughTheMenu(table, shown));
    const std::string& term = *table.term;

    // The bytes: colour parameters only as far as the terminal has them.
    for (const std::string& sequence : Sequences(shown.output)) {
      if (sequence.back() != 'm') continue;
      std::size_t at = 0;
      while (at < sequence.size() - 1) {
        const std::size_t end = sequence.find_first_of(";m", at);
        const int parameter = end == at ? 0 : std::stoi(sequence.substr(at, end - at));
        at = end + 1;
        if (table.colours != Colours::kSixteen) {
          EXPECT_FALSE(parameter >= 90 && parameter <= 107) << "SGR " << parameter;
        }
        if (table.colours == Colours::kNone) {
          EXPECT_FALSE(parameter >= 30 && parameter <= 49) << "SGR " << parameter;
        }
      }
    }
    if (table.known) {
      const std::string keypad = Capability(term, "smkx");
      if (!keypad.empty()) {
        EXPECT_EQ(shown.output.find(keypad), 0u) << "the keypad to transmit mode first";
        EXPECT_NE(shown.output.rfind(Capability(term, "rmkx")), std::string::npos);
      }
      // No erase, repeat, column or line position, hidden cursor or
      // DECSCUSR where the entry has none of them.
      const std::map<std::string, char> sequenceOf = {
          {"ech", 'X'}, {"rep", 'b'}, {"hpa", 'G'}, {"vpa", 'd'}};
      for (const auto& [name, final] : sequenceOf) {
        if (!Capability(term, name).empty()) continue;
        for (const std::string& sequence : Sequences(shown.output)) {
          EXPECT_NE(sequence.back(), final) << "ESC [ " << sequence << " without " << name;
        }
      }
      if (Capability(term, "civis").empty()) {
        EXPECT_EQ(shown.output.find("\x1b[?25l"), std::string::npos);
      }
      if (Capability(term, "Ss").empty() && Capability(term, "kmous").empty()) {
        for (const std::string& sequence : Sequences(shown.output)) {
          EXPECT_FALSE(sequence.ends_with(" q")) << "DECSCUSR ESC [ " << sequence;
        }
      }
    } else {
      EXPECT_EQ(shown.output.find("\x1b[?1h"), std::string::npos);
    }

    // The screens. A TERM the database does not know ends with a line
    // below the last screen, which scrolls it: its end is left out.
    const std::size_t compared = table.known ? 3 : 2;
    // Blinking where the terminal can (xterm-mono cannot).
    const bool blinks = !table.known || !Capability(term, "blink").empty();
    for (std::size_t index = 0; index < compared; ++index) {
      SCOPED_TRACE(expected.names[index]);
      const Picture& want = expected.pictures[index];
      const Picture& got = shown.pictures[index];
      EXPECT_EQ(got.rows, want.rows);
      EXPECT_EQ(got.cursorRow, want.cursorRow);
      EXPECT_EQ(got.cursorColumn, want.cursorColumn);
      int wrong = 0;
      for (std::size_t cell = 0; cell < want.colours.size() && wrong < 5; ++cell) {
        const int colour = want.colours[cell];
        const int foreground = expected.foreground[index][cell];
        const int background = expected.background[index][cell];
        const std::string where = "row " + std::to_string(cell / 80 + 1) + " column " +
                                  std::to_string(cell % 80 + 1);
        bool right = true;
        if (table.colours != Colours::kNone) {
          right = got.colours[cell] == colour;
        } else {
          // No colour at all; fields in reverse video, bright as bold.
          const bool reverse = Lightness(background) > Lightness(foreground);
          right = shown.foreground[index][cell] == -1 && shown.background[index][cell] == -1 &&
                  shown.reverse[index][cell] == reverse &&
                  shown.bold[index][cell] == (foreground >= 8) &&
                  shown.blink[index][cell] == (expected.blink[index][cell] && blinks);
        }
        if (!right) {
          ++wrong;
          ADD_FAILURE() << "colours at " << where << ": " << got.colours[cell] << " for "
                        << colour;
        }
      }
    }
  }
}

// Keys that only the terminal's entry names, in the lookup's three-cell
// field (row 7, columns 45 to 47): the ANSI terminals' Insert (ESC [ L),
// and the keypad's digits once it is in transmit mode (ESC O q is 1).
struct EntryKeyCase {
  const char* term;
  std::string keys;
  const char* field;
};

TEST(TerminalTableTest, KeysThatOnlyTheEntryNamesWorkInAField) {
  const EntryKeyCase cases[] = {
      // "12", Home, Insert, "9": inserted before the 1.
      {"ansi", "12\x1b[H\x1b[L" "9", "912"},
      {"pc3", "12\x1b[H\x1b[L" "9", "912"},
      {"xterm-256color", "\x1bOq\x1bOr\x1bOs", "123"},
      {"putty-256color", "\x1bOw\x1bOp", "70 "},
  };
  for (const EntryKeyCase& entry : cases) {
    SCOPED_TRACE(entry.term);
    ProgramOptions options;
    options.environment["TERM"] = entry.term;
    ProgramSession session(options);
    ASSERT_TRUE(session.PassStartScreen());
    session.Choose('5');
    ASSERT_TRUE(session.WaitForText(7, 1, kLookupPrompt));
    ASSERT_TRUE(session.WaitUntil("the cursor in the area-code field", [](const VtermScreen& s) {
      return s.CursorRow() == 7 && s.CursorColumn() == 45;
    }));
    session.Send(entry.keys);
    EXPECT_TRUE(session.WaitForText(7, 45, entry.field));
    session.Send("\x03");
    EXPECT_TRUE(session.ExitsWith(ExitStatus::Exited(130)));
  }
}

}  // namespace
}  // namespace netmeridian::e2e
