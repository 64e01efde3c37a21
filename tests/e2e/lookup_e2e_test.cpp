// The outdial area-code lookup as a user pages through it: menu choice 5,
// an area code, a listing that pauses every 18 entries and at the end of
// the phone list, and "999" back to the menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/harness/dialogues.h"
#include "e2e/harness/keys.h"
#include "e2e/harness/program_session.h"

namespace netmeridian::e2e {
namespace {

// The pause's prompt line: 17 blanks, the prompt, and the 27 blanks that
// end the line once a key is pressed.
const std::string kPauseLine = std::string(17, ' ') + std::string(kPressAKey);

std::string EntryText(int number) {
  return "Dallas TX outdial line " + std::string(number < 10 ? "0" : "") + std::to_string(number);
}

// 40 lines of code 214, with lines of other codes, a blank line and an END
// line between them that the listing passes over.
std::string PhoneListOf40() {
  std::string list;
  for (int number = 1; number <= 40; ++number) {
    list += "214  " + EntryText(number) + "\r\n";
    if (number % 7 == 0) list += "817  Fort Worth TX outdial\r\n";
    if (number == 20) list += "\r\n";
  }
  return list + "312  Chicago IL outdial\r\nEND\r\n";
}

// The 25 rows a pause should show: "entry N" stands for EntryText(N), ""
// for an empty row, "pause" for the prompt line.
using Rows = std::vector<std::string>;

std::string Padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

::testing::AssertionResult ShowsRows(const VtermScreen& screen, const Rows& rows) {
  for (int row = 1; row <= 25; ++row) {
    const std::string expected = Padded(rows[static_cast<std::size_t>(row - 1)]);
    if (screen.RowText(row) != expected) {
      return ::testing::AssertionFailure() << "row " << row << " should be \"" << expected << "\"\n"
                                           << screen.Dump();
    }
  }
  return ::testing::AssertionSuccess();
}

// A pause as the screen shows it: the rows, with the cursor after the
// prompt on the last prompt line.
::testing::AssertionResult WaitForPause(ProgramSession& session, const Rows& rows, int promptRow) {
  return session.WaitUntil("the page pause", [&](const VtermScreen& screen) {
    return screen.CursorRow() == promptRow && screen.CursorColumn() == 45 &&
           ShowsRows(screen, rows);
  });
}

Rows Entries(int first, int last) {
  Rows rows;
  for (int number = first; number <= last; ++number) rows.push_back(EntryText(number));
  return rows;
}

Rows Joined(std::initializer_list<Rows> parts) {
  Rows rows;
  for (const Rows& part : parts) rows.insert(rows.end(), part.begin(), part.end());
  return rows;
}

TEST(LookupTest, FortyEntriesPauseAfterTheEighteenthAndThirtySixthAndAtTheEnd) {
  ProgramOptions options;
  options.phoneList = PhoneListOf40();
  ProgramSession session(options);
  ASSERT_TRUE(session.PassStartScreen());
  session.Choose('5');
  ASSERT_TRUE(session.WaitForText(7, 1, kLookupPrompt));
  session.Send("214\r");

  // Page one from row 1: 18 entries, an empty row, the prompt; the rest of
  // the screen is still empty.
  const Rows first = Joined({Entries(1, 18), {"", kPauseLine}, Rows(5, "")});
  ASSERT_TRUE(WaitForPause(session, first, 20));
  EXPECT_TRUE(session.HoldsFor(
      "the pause waiting for a key",
      [&](const VtermScreen& screen) { return ShowsRows(screen, first); }, milliseconds(150)));

  // Page two runs on below the first prompt and scrolls the screen: the
  // last three entries of page one are still in view at the top.
  session.Send("x");
  const Rows second =
      Joined({Entries(16, 18), {"", kPauseLine}, Entries(19, 36), {"", kPauseLine}});
  ASSERT_TRUE(WaitForPause(session, second, 25));

  // An extended key answers a pause as well. The end of the list pauses
  // after the last four entries.
  session.Send(keys::kDown);
  const Rows third = Joined({Entries(20, 36), {"", kPauseLine}, Entries(37, 40), {"", kPauseLine}});
  ASSERT_TRUE(WaitForPause(session, third, 25));

  // The prompt again, on a cleared screen.
  session.Send(" ");
  ASSERT_TRUE(session.WaitUntil("the lookup prompt again", [](const VtermScreen& screen) {
    return screen.HasTextAt(7, 1, kLookupPrompt) && screen.CursorRow() == 7 &&
           screen.CursorColumn() == 45 && screen.RowIsBlank(20) && screen.RowIsBlank(25);
  }));

  // A code with no entry: only the end-of-list pause, on row 2.
  session.Send("202\r");
  ASSERT_TRUE(WaitForPause(session, Joined({{"", kPauseLine}, Rows(23, "")}), 2));
  session.Send(" ");
  ASSERT_TRUE(session.WaitForText(7, 1, kLookupPrompt));

  session.Send("999\r");
  EXPECT_TRUE(session.WaitUntil("the menu", ShowsMenuAwaitingChoice));
}

}  // namespace
}  // namespace netmeridian::e2e
