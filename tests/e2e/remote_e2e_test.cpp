// What callers from far away meet: a pty without a size, whose terminal is
// asked instead, and key sequences that a slow link splits.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "e2e/harness/dialogues.h"
#include "e2e/harness/keys.h"
#include "e2e/harness/program_session.h"

namespace netmeridian::e2e {
namespace {

TEST(RemoteTest, PtyWithoutSizeAsksTheTerminalAndStarts) {
  ProgramOptions options;
  options.ptyWithoutSize = true;
  ProgramSession session(options);
  // libvterm answers the cursor position report as a terminal would.
  ASSERT_TRUE(session.PassStartScreen());
  // The question came before anything else: cursor saved, moved as far as
  // it goes, its position asked for, and put back.
  const std::string question = "\x1b" "7" "\x1b[999;999H\x1b[6n\x1b" "8";
  EXPECT_EQ(session.Output().substr(0, question.size()), question);
  session.Choose('7');
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
  EXPECT_TRUE(AnyRowContains(session.Screen(), kThankYou));
  EXPECT_TRUE(SettingsRestored(session));
}

TEST(RemoteTest, ArrowSplitByTheNetworkWithinEscdelayIsAnArrow) {
  ProgramOptions options;
  options.environment["ESCDELAY"] = "1000";
  ProgramSession session(options);
  ASSERT_TRUE(session.PassStartScreen());
  session.Choose('5');
  ASSERT_TRUE(session.WaitForText(7, 1, kLookupPrompt));
  session.Send("12");
  ASSERT_TRUE(session.WaitUntil("12 typed", [](const VtermScreen& s) {
    return s.HasTextAt(7, 45, "12 ") && s.CursorColumn() == 47;
  }));
  // ESC, then the rest of Left 120 ms later: one key, not Escape and two
  // characters.
  session.Send(keys::kEscape);
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  session.Send("[D");
  EXPECT_TRUE(session.WaitUntil("the cursor one cell left in the same field",
                                [](const VtermScreen& s) {
                                  return s.HasTextAt(7, 45, "12 ") && s.CursorRow() == 7 &&
                                         s.CursorColumn() == 46;
                                }));
  session.Send("9\r");
  EXPECT_TRUE(session.WaitUntil("the lookup of 19", [](const VtermScreen& s) {
    return AnyRowContains(s, std::string(kPressAKey));
  }));
}

}  // namespace
}  // namespace netmeridian::e2e
