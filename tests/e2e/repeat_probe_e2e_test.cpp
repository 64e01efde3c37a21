// The repeat sequence (ESC [ n b) only where the terminal has shown that it
// repeats: many terminals that take TERM=xterm repeat nothing, tmux repeats
// only ASCII. Whatever the terminal does with a repeat, and whether it
// answers at all, its screens are those of a terminal that repeats every
// character.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "e2e/harness/dialogues.h"
#include "e2e/harness/program_session.h"

namespace netmeridian::e2e {
namespace {

// The walk: the start screen, the menu, the first four choices' screens
// with the menu after each, and the thank-you screen.
struct Stop {
  std::string keys;  // what leads there
  std::function<bool(const VtermScreen&)> shown;
};

std::vector<Stop> Walk() {
  const auto prompt = [](const VtermScreen& screen) {
    return screen.HasTextAt(23, 20, kPressAKey);
  };
  std::vector<Stop> stops = {
      {"",
       [](const VtermScreen& screen) {
         return ShowsBanner(screen) && AnyRowContains(screen, kPressAKey);
       }},
      {" ", ShowsMenuAwaitingChoice},
  };
  for (const char choice : {'1', '2', '3', '4'}) {
    stops.push_back({std::string(1, choice) + "\r", prompt});
    stops.push_back({" ", ShowsMenuAwaitingChoice});
  }
  return stops;
}

struct Recording {
  std::vector<Seen> seen;
  std::string startScreen;  // the bytes up to the first key
  std::string afterStart;   // the bytes from the first key to the end
};

::testing::AssertionResult WalkThrough(ProgramSession& session, const std::vector<Seen>* expected,
                                       Recording& recorded) {
  const std::vector<Stop> stops = Walk();
  for (std::size_t index = 0; index < stops.size(); ++index) {
    if (index == 1) recorded.startScreen = session.Output();
    session.Send(stops[index].keys);
    // Another run's screens are waited for whole: each terminal shows them
    // at its own pace.
    std::function<bool(const VtermScreen&)> shown = stops[index].shown;
    if (expected != nullptr) {
      shown = [&](const VtermScreen& screen) { return SeenOn(screen) == (*expected)[index]; };
    }
    if (auto stop = session.WaitUntil("stop " + std::to_string(index), shown); !stop) return stop;
    recorded.seen.push_back(SeenOn(session.Screen()));
  }
  session.Choose('7');
  if (auto end = session.ExitsWith(ExitStatus::Exited(0)); !end) return end;
  if (!AnyRowContains(session.Screen(), kThankYou)) {
    return ::testing::AssertionFailure() << "no thank-you line:\n" << session.Screen().Dump();
  }
  recorded.afterStart = session.Output().substr(recorded.startScreen.size());
  return ::testing::AssertionSuccess();
}

std::size_t CountOf(const std::string& output, const std::regex& pattern) {
  return static_cast<std::size_t>(
      std::distance(std::sregex_iterator(output.begin(), output.end(), pattern),
                    std::sregex_iterator()));
}

const std::regex kRepeat("\x1b\\[[0-9]*b");
// A repeat right after a character beyond ASCII (the end of a UTF-8 one).
const std::regex kRepeatAfterOther("[\x80-\xbf]\x1b\\[[0-9]*b");

// What comes after the start screen's clear: the start screen as drawn.
std::string AfterTheFirstClear(const std::string& output) {
  const std::size_t clear = output.find("\x1b[2J");
  return clear == std::string::npos ? output : output.substr(clear);
}

struct ProbeCase {
  const char* name;
  TerminalBehaviour behaviour;
  bool repeatsAscii;  // what the program may then repeat
  bool repeatsOther;
};

TEST(RepeatProbeTest, EveryTerminalShowsTheScreensOfOneThatRepeats) {
  ProgramSession reference;
  Recording expected;
  ASSERT_TRUE(WalkThrough(reference, nullptr, expected));
  // The banner and the boxes as a terminal that repeats shows them.
  EXPECT_EQ(expected.seen[0].rows[1],
            "   ██  ██ ██████ ██████ ██    ██ ██████ █████  ██ (07/01/91)" + std::string(20, ' '));
  EXPECT_EQ(expected.seen[0].rows[7],
            "      ╔" + Repeat("═", 26) + "╗       █████  ██  ████  ██  ██" +
                std::string(16, ' '));
  EXPECT_EQ(expected.seen[1].rows[1], "  ╔" + Repeat("═", 70) + "╗" + std::string(6, ' '));
  // Where the terminal repeats, the frames after the first use it, for
  // the box rules too.
  EXPECT_GT(CountOf(expected.afterStart, kRepeatAfterOther), 0u);

  const ProbeCase cases[] = {
      {"repeats nothing (urxvt as xterm)", {.repeat = TerminalBehaviour::Repeat::kNothing}, false, false},
      {"repeats ASCII only (tmux)", {.repeat = TerminalBehaviour::Repeat::kAsciiOnly}, true, false},
      {"does not answer", {.reportsPosition = false}, false, false},
      {"repeats nothing and does not answer",
       {.repeat = TerminalBehaviour::Repeat::kNothing, .reportsPosition = false},
       false,
       false},
  };
  for (const ProbeCase& probeCase : cases) {
    SCOPED_TRACE(probeCase.name);
    ProgramOptions options;
    options.behaviour = probeCase.behaviour;
    ProgramSession session(options);
    Recording run;
    ASSERT_TRUE(WalkThrough(session, &expected.seen, run));
    EXPECT_EQ(run.seen, expected.seen);
    if (!probeCase.repeatsAscii) {
      EXPECT_EQ(CountOf(run.afterStart, kRepeat), 0u);
    }
    if (!probeCase.repeatsOther) {
      EXPECT_EQ(CountOf(run.afterStart, kRepeatAfterOther), 0u);
    }
  }
  // The start screen never waits for the answer, and so never repeats.
  EXPECT_EQ(CountOf(AfterTheFirstClear(expected.startScreen), kRepeat), 0u);
}

// A telnet caller without a window size is asked its size first, by a
// cursor position report as well: the two answers are not taken for each
// other.
TEST(RepeatProbeTest, TheSizeQuestionAndTheRepeatQuestionKeepTheirAnswersApart) {
  ProgramSession reference;
  Recording expected;
  ASSERT_TRUE(WalkThrough(reference, nullptr, expected));
  ProgramOptions options;
  options.ptyWithoutSize = true;
  ProgramSession session(options);
  Recording run;
  ASSERT_TRUE(WalkThrough(session, &expected.seen, run));
  EXPECT_EQ(run.startScreen.rfind("\x1b" "7" "\x1b[999;999H\x1b[6n", 0), 0u);
  EXPECT_EQ(run.seen, expected.seen);
  EXPECT_GT(CountOf(run.afterStart, kRepeatAfterOther), 0u);
}

}  // namespace
}  // namespace netmeridian::e2e
