// The console repeats (ESC [ n b) only what the terminal has shown it
// repeats: the question goes out with the first frame, which does not wait
// for the answer, and the answer counts whenever it comes among the keys.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "terminal/fake_terminal_device.h"
#include "terminal/terminal_console.h"

namespace netmeridian {
namespace {

using test_support::FakeTerminalDevice;
using test_support::XtermProfile;

// The question of an xterm in UTF-8: "#" repeated twice, the full block
// once, and where the cursor is: column 3 for no repeat, 4 for the block's,
// 5 for ASCII's, 6 for both.
constexpr std::string_view kQuestion = "\x1b[2H#\x1b[2b\xe2\x96\x88\x1b[b\x1b[6n";

// A screen with a run of ASCII and a run beyond it (code page 437's double
// rule), which a terminal that repeats gets as one glyph and a repeat.
void DrawRuns(Console& console, int row) {
  console.SetColor(7, 1);
  console.ClearScreen();
  console.Locate(row, 5);
  console.PrintText(std::string(20, '-'));
  console.Locate(row + 1, 5);
  console.PrintText(std::string(20, '\xcd'));
}

// xterm-256color as its terminfo entry has it: with the repeat.
TerminalProfile RepeatingXterm() {
  TerminalProfile profile = XtermProfile();
  profile.capabilities.repeatCharacter = true;
  return profile;
}

bool RepeatsAfter(const std::string& frame, std::string_view glyph) {
  return std::regex_search(frame, std::regex(std::string(glyph) + "\x1b\\[[0-9]+b"));
}

struct AnswerCase {
  const char* name;
  std::vector<std::string> typed;  // one read each, the last key "k"
  std::string keys;                // the keys among them
  bool ascii;
  bool other;
};

TEST(TerminalConsoleRepeatTest, TheFramesAfterTheAnswerRepeatWhatItShowed) {
  const AnswerCase cases[] = {
      {"both repeated", {"\x1b[2;6R", "k"}, "k", true, true},
      {"ASCII only, as tmux", {"\x1b[2;5R", "k"}, "k", true, false},
      {"only beyond ASCII", {"\x1b[2;4R", "k"}, "k", false, true},
      {"nothing repeated", {"\x1b[2;3R", "k"}, "k", false, false},
      {"no answer", {"k"}, "k", false, false},
      {"split and among keys", {"x\x1b[2", ";6", "Ryk"}, "xyk", true, true},
      {"the first of two answers decides", {"\x1b[2;3R\x1b[2;6R", "k"}, "k", false, false},
      {"the full block drawn two columns wide", {"\x1b[2;8R", "k"}, "k", false, false},
      {"a column no outcome gives", {"\x1b[2;2R", "k"}, "k", false, false},
      {"a late second answer to the size query first",
       {"\x1b[25;80R", "\x1b[2;6Rk"},
       "k",
       true,
       true},
  };
  for (const AnswerCase& answer : cases) {
    SCOPED_TRACE(answer.name);
    FakeTerminalDevice device;
    for (const std::string& read : answer.typed) device.Type(read);
    TerminalConsole console(device, RepeatingXterm());
    device.TakeWritten();
    DrawRuns(console, 5);
    console.Present();
    const std::string first = device.TakeWritten();
    // The question first, then the screen cleared over it, drawn without a
    // repeat.
    EXPECT_EQ(first.rfind(kQuestion, 0), 0u) << ::testing::PrintToString(first);
    EXPECT_TRUE(std::regex_search(first.substr(kQuestion.size()),
                                  std::regex("^(\x1b\\[[0-9;]*m)*\x1b\\[2J")));
    EXPECT_FALSE(RepeatsAfter(first, "-"));
    EXPECT_FALSE(RepeatsAfter(first, "\xe2\x95\x90"));

    std::string keys;
    for (std::string key = console.NextKey(); key != "k"; key = console.NextKey()) keys += key;
    keys += "k";
    EXPECT_EQ(keys, answer.keys);
    DrawRuns(console, 10);
    console.Present();
    const std::string later = device.TakeWritten();
    EXPECT_EQ(later.find("\x1b[6n"), std::string::npos) << "asked once";
    EXPECT_EQ(RepeatsAfter(later, "-"), answer.ascii) << ::testing::PrintToString(later);
    EXPECT_EQ(RepeatsAfter(later, "\xe2\x95\x90"), answer.other) << ::testing::PrintToString(later);
  }
}

TEST(TerminalConsoleRepeatTest, AnAnswerThatComesLateCountsFromTheNextFrameOn) {
  FakeTerminalDevice device;
  device.Type("a").Type("\x1b[2;4R" "b");
  TerminalConsole console(device, RepeatingXterm());
  DrawRuns(console, 5);
  console.Present();
  EXPECT_EQ(console.NextKey(), "a");
  DrawRuns(console, 10);
  console.Present();
  EXPECT_FALSE(RepeatsAfter(device.TakeWritten(), "\xe2\x95\x90")) << "no answer yet";
  EXPECT_EQ(console.NextKey(), "b");
  DrawRuns(console, 15);
  console.Present();
  const std::string frame = device.TakeWritten();
  EXPECT_TRUE(RepeatsAfter(frame, "\xe2\x95\x90"));
  EXPECT_FALSE(RepeatsAfter(frame, "-")) << "the ASCII glyph was not repeated";
}

// Where the profile has no repeat (the ANSI-BBS caller of a door, vt100),
// nothing is asked.
TEST(TerminalConsoleRepeatTest, NoQuestionWithoutARepeatToUse) {
  TerminalProfile bbs = XtermProfile();
  bbs.capabilities = AnsiBbsCapabilities();
  bbs.termName = "ansi-bbs";
  TerminalProfile plain = RepeatingXterm();
  plain.capabilities.repeatCharacter = false;
  plain.termName = "vt100";
  for (const TerminalProfile& profile : {bbs, plain}) {
    SCOPED_TRACE(*profile.termName);
    FakeTerminalDevice device;
    TerminalConsole console(device, profile);
    DrawRuns(console, 5);
    console.Present();
    EXPECT_EQ(device.written.find("\x1b[6n"), std::string::npos);
  }
}

}  // namespace
}  // namespace netmeridian
