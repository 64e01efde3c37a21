#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "info/area_code_lookup.h"
#include "info/lookup_run.h"
#include "support/screen_text.h"

namespace netmeridian {
namespace {

using test_support::AllRows;
using test_support::kPausePrompt;
using test_support::LookupRun;
using test_support::RowTrimmed;
using test_support::ScreenOfTranscript;
using test_support::Text;

// Everything written since the listing cleared the screen, line by line,
// with the screen expected at each page pause.
struct Transcript {
  std::vector<std::string> lines;
  std::vector<std::vector<std::string>> atPauses;

  Transcript& Shown(const std::string& text) {
    lines.push_back(text);
    return *this;
  }
  // An empty line, then the prompt line the cursor stays on while waiting.
  Transcript& Pause() {
    lines.push_back("");
    lines.push_back(kPausePrompt);
    atPauses.push_back(ScreenOfTranscript(lines));
    return *this;
  }
};

std::string EntryText(int number) {
  const std::string two = (number < 10 ? "0" : "") + std::to_string(number);
  return "Tampa exchange " + two + "   (813) 555-01" + two + "  2400";
}

// `matches` lines of 813 among lines of other codes, blank lines and a
// closing END, as a phone list laid out in groups would have them.
std::string ListWithMatches(int matches) {
  std::string file = "202  Washington   (202) 555-0101\r\n\r\n";
  for (int number = 1; number <= matches; ++number) {
    file += "813  " + EntryText(number) + "\r\n";
    if (number % 5 == 0) file += "\r\n214  Dallas   (214) 555-0111\r\n\r\n";
  }
  return file + "\r\n817  Fort Worth   (817) 555-0199\r\nEND\r\n";
}

TEST(LookUpAreaCode, PromptScreenAndQuitWithoutTouchingTheFile) {
  LookupRun lookup;  // no phone list exists at all
  lookup.run.console.Type("999\r");
  lookup.Run();
  ASSERT_EQ(lookup.codePrompts.size(), 1u);
  const ScreenModel& prompt = lookup.codePrompts[0];
  const std::vector<std::string> rows = {
      "",
      "",
      "The following area codes are supported for outdial calls:",
      "",
      "202, 206, 213, 214, 301, 305, 312, 404, 408, 414, 617, 703, 708, 713, 813, 817",
      "",
      "Enter area code to display  (999 to quit) :",
  };
  EXPECT_EQ(test_support::Rows(prompt, 1, 7), rows);
  EXPECT_EQ(test_support::Rows(prompt, 8, 25), std::vector<std::string>(18, ""));
  // Three entry cells in the field colours, columns 45 to 47.
  for (int column = 44; column <= 48; ++column) {
    EXPECT_EQ(test_support::Colours(prompt.At(7, column)),
              column >= 45 && column <= 47 ? "1/7" : "7/1")
        << column;
  }
  EXPECT_EQ(prompt.cursor.row, 7);
  EXPECT_EQ(prompt.cursor.column, 45);
  EXPECT_TRUE(lookup.pauses.empty());
  EXPECT_EQ(lookup.otherWaits, 3);  // the keys 9, 9 and Enter
  // "999" clears the screen and returns at once; no file was needed.
  EXPECT_EQ(AllRows(lookup.run.Screen()), std::vector<std::string>(25, ""));
  EXPECT_FALSE(std::filesystem::exists(lookup.ListPath()));
}

TEST(LookUpAreaCode, PagesOfEighteenThenTheEndOfFilePause) {
  struct PagingCase {
    const char* name;
    int matches;
    std::vector<int> pauseAfter;  // line numbers followed by a page pause
  };
  const std::vector<PagingCase> cases = {
      {"no match: the pause alone, on row 2", 0, {}},
      {"one match", 1, {}},
      {"17 matches", 17, {}},
      {"18 matches: the end-of-file pause follows at once", 18, {18}},
      {"19 matches: the 19th stands between the pauses", 19, {18}},
      {"40 matches", 40, {18, 36}},
  };
  for (const PagingCase& paging : cases) {
    SCOPED_TRACE(paging.name);
    LookupRun lookup;
    lookup.WriteList(ListWithMatches(paging.matches));
    Transcript expected;
    for (int number = 1; number <= paging.matches; ++number) {
      expected.Shown(EntryText(number));
      for (int after : paging.pauseAfter) {
        if (after == number) expected.Pause();
      }
    }
    expected.Pause();

    lookup.run.console.Type("813\r");
    for (std::size_t pause = 0; pause < expected.atPauses.size(); ++pause) {
      // Any key ends a pause, an extended one included.
      if (pause % 2 == 0) {
        lookup.run.console.Type(" ");
      } else {
        lookup.run.console.PressExtended(keys::kScanF1);
      }
    }
    lookup.run.console.Type("999\r");
    lookup.Run();

    ASSERT_EQ(lookup.pauses.size(), expected.atPauses.size());
    for (std::size_t pause = 0; pause < lookup.pauses.size(); ++pause) {
      EXPECT_EQ(AllRows(lookup.pauses[pause]), expected.atPauses[pause]) << "pause " << pause;
    }
    // After the listing the prompt screen comes back, cleared and unchanged.
    ASSERT_EQ(lookup.codePrompts.size(), 2u);
    EXPECT_EQ(lookup.codePrompts[1], lookup.codePrompts[0]);
  }
}

// A matching line of five characters shows as an empty row and still counts
// toward the 18 of a page.
TEST(LookUpAreaCode, FiveCharacterLinesCountTowardThePage) {
  std::string file;
  for (int number = 1; number <= 17; ++number) file += "813  " + EntryText(number) + "\r\n";
  file += "813ab\r\n813  " + EntryText(19) + "\r\n";
  LookupRun lookup;
  lookup.WriteList(file);
  lookup.run.console.Type("813\r  999\r");
  lookup.Run();
  ASSERT_EQ(lookup.pauses.size(), 2u);
  const ScreenModel& first = lookup.pauses[0];
  EXPECT_EQ(RowTrimmed(first, 17), EntryText(17));
  EXPECT_EQ(RowTrimmed(first, 18), "");  // the five-character line
  EXPECT_EQ(RowTrimmed(first, 20), kPausePrompt);
  EXPECT_EQ(RowTrimmed(lookup.pauses[1], 21), EntryText(19));
}

// The 19-match case written out row by row.
TEST(LookUpAreaCode, NineteenMatchesRowByRow) {
  LookupRun lookup;
  lookup.WriteList(ListWithMatches(19));
  lookup.run.console.Type("813\r  999\r");
  lookup.Run();
  ASSERT_EQ(lookup.pauses.size(), 2u);
  const ScreenModel& first = lookup.pauses[0];
  for (int row = 1; row <= 18; ++row) EXPECT_EQ(RowTrimmed(first, row), EntryText(row));
  EXPECT_EQ(RowTrimmed(first, 19), "");
  EXPECT_EQ(RowTrimmed(first, 20), "                 [ Press A Key To Continue ]");
  EXPECT_EQ(first.cursor.row, 20);
  EXPECT_EQ(first.cursor.column, 45);
  EXPECT_EQ(RowTrimmed(first, 21), "");

  const ScreenModel& last = lookup.pauses[1];
  for (int row = 1; row <= 18; ++row) EXPECT_EQ(RowTrimmed(last, row), EntryText(row));
  EXPECT_EQ(RowTrimmed(last, 20), "                 [ Press A Key To Continue ]");
  EXPECT_EQ(RowTrimmed(last, 21), EntryText(19));
  EXPECT_EQ(RowTrimmed(last, 22), "");
  EXPECT_EQ(RowTrimmed(last, 23), "                 [ Press A Key To Continue ]");
  EXPECT_EQ(last.cursor.row, 23);
  EXPECT_EQ(last.cursor.column, 45);
  for (int row = 24; row <= 25; ++row) EXPECT_EQ(RowTrimmed(last, row), "");
}

TEST(LookUpAreaCode, EntriesAreComparedAsTextOnTheirFirstThreeCharacters) {
  const std::string file =
      "202  Washington Capitol   (202) 555-0102\r\n"
      "2025 Four digits: column 6 on\r\n"
      "20  not a 202 line\r\n"
      "202xy\r\n"                      // five characters: an empty text that counts
      "\r\n"
      "206  Seattle   (206) 555-0106\r\n"
      "202\r\n"                        // exactly the code
      "20\r\n"
      "END\r\n"
      "202- Georgetown   (202) 555-0121\r\n";
  struct EntryCase {
    const char* name;
    std::string keys;
    std::vector<std::string> shown;  // the listing; empty lines pause after them
  };
  const std::vector<EntryCase> cases = {
      {"three-digit code", "202\r",
       {"Washington Capitol   (202) 555-0102", "Four digits: column 6 on", "", "",
        "Georgetown   (202) 555-0121"}},
      {"shorter entry: only the line that is exactly it", "20\r", {"20"}},
      {"entry typed with a blank: trimmed, still two characters", " 20\r", {"20"}},
  };
  for (const EntryCase& entry : cases) {
    SCOPED_TRACE(entry.name);
    LookupRun lookup;
    lookup.WriteList(file);
    Transcript expected;
    // The line "20" matches the entry "20" and shows no text: an empty row.
    for (const std::string& text : entry.shown) expected.Shown(text == "20" ? "" : text);
    expected.Pause();
    lookup.run.console.Type(entry.keys + " 999\r");
    lookup.Run();
    ASSERT_EQ(lookup.pauses.size(), 1u);
    EXPECT_EQ(AllRows(lookup.pauses[0]), expected.atPauses[0]);
  }
}

// Enter alone matches the empty lines only; each is shown as an empty line
// and a page pause follows it.
TEST(LookUpAreaCode, EmptyEntryShowsEachEmptyLineWithAPause) {
  LookupRun lookup;
  lookup.WriteList("202  Washington\r\n\r\n206  Seattle\r\n   \r\n\r\nEND\r\n");
  Transcript expected;
  expected.Shown("").Pause().Shown("").Pause().Pause();
  lookup.run.console.Type("\r   999\r");
  lookup.Run();
  ASSERT_EQ(lookup.pauses.size(), expected.atPauses.size());
  for (std::size_t pause = 0; pause < lookup.pauses.size(); ++pause) {
    EXPECT_EQ(AllRows(lookup.pauses[pause]), expected.atPauses[pause]) << "pause " << pause;
  }
}

// Every lookup opens the file again and reads it from its first line: a
// file changed while the user looks at a listing shows its new content.
TEST(LookUpAreaCode, EveryLookupReadsTheFileAfresh) {
  LookupRun lookup;
  lookup.WriteList("813  Tampa   (813) 555-0101\r\n");
  lookup.run.console.onWait = [&lookup, previous = lookup.run.console.onWait](
                                  const ScreenModel& screen) {
    previous(screen);
    if (lookup.pauses.size() == 1) lookup.WriteList("813  Clearwater   (813) 555-0144\r\n");
  };
  lookup.run.console.Type("813\r 813\r 813\r 999\r");
  lookup.Run();
  ASSERT_EQ(lookup.pauses.size(), 3u);
  EXPECT_EQ(RowTrimmed(lookup.pauses[0], 1), "Tampa   (813) 555-0101");
  EXPECT_EQ(RowTrimmed(lookup.pauses[1], 1), "Clearwater   (813) 555-0144");
  EXPECT_EQ(AllRows(lookup.pauses[2]), AllRows(lookup.pauses[1]));
}

TEST(LookUpAreaCode, LineEndsOfEveryKindReadAlike) {
  const std::vector<std::string> lines = {"813  Tampa   (813) 555-0101", "", "813  St Pete",
                                          "214  Dallas", "813  Clearwater"};
  auto join = [&lines](const std::string& lineEnd, bool lastEnded) {
    std::string file;
    for (std::size_t index = 0; index < lines.size(); ++index) {
      file += lines[index];
      if (index + 1 < lines.size() || lastEnded) file += lineEnd;
    }
    return file;
  };
  const std::vector<std::pair<const char*, std::string>> files = {
      {"CR LF", join("\r\n", true)},
      {"LF only", join("\n", true)},
      {"CR LF, last line without a line end", join("\r\n", false)},
      {"LF, last line without a line end", join("\n", false)},
      {"last line ended by a CR alone", join("\r\n", false) + "\r"},
      {"mixed", "813  Tampa   (813) 555-0101\n\r\n813  St Pete\r\n214  Dallas\n813  Clearwater\r"},
  };
  Transcript expected;
  expected.Shown("Tampa   (813) 555-0101").Shown("St Pete").Shown("Clearwater").Pause();
  for (const auto& [name, file] : files) {
    SCOPED_TRACE(name);
    LookupRun lookup;
    lookup.WriteList(file);
    lookup.run.console.Type("813\r 999\r");
    lookup.Run();
    ASSERT_EQ(lookup.pauses.size(), 1u);
    EXPECT_EQ(AllRows(lookup.pauses[0]), expected.atPauses[0]);
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(test_support::Row(lookup.pauses[0], row).find('\r'), std::string::npos) << row;
    }
  }
}

// Control bytes, terminal escape sequences and NUL bytes are shown as the
// code page 437 characters of their codes, one cell each; a line of
// megabytes, matching or not, leaves the rest of the listing intact.
TEST(LookUpAreaCode, HostileFileIsShownByteForByteAndTheListingGoesOn) {
  std::string longText;
  constexpr std::size_t kLongTextSize = 80 * 40000 + 40;  // about 3 MB
  longText.reserve(kLongTextSize);
  for (std::size_t index = 0; index < kLongTextSize; ++index) {
    longText.push_back(static_cast<char>('a' + index % 26));
  }
  const std::string escapes = "\x1b[2J\x1b[31mred\x1b]0;title\x07 bell\x08\x0c\x1b" "c";
  const std::string binary("nul\0\0end \x01\x7f\x9b\xff\x1a!", 15);
  const std::string file = "202  first\r\n" + std::string(4 * 1024 * 1024, 'z') + "\r\n" +
                           "202  " + longText + "\r\n" + "202  " + escapes + "\r\n" +
                           "214  " + binary + "\r\n" + "202  " + binary + "\r\n" +
                           "202  after the long lines\r\n";
  LookupRun lookup;
  lookup.WriteList(file);
  lookup.run.console.Type("202\r 999\r");
  lookup.Run();
  ASSERT_EQ(lookup.pauses.size(), 1u);
  const ScreenModel& screen = lookup.pauses[0];

  auto padded = [](std::string row) { return row + std::string(80 - row.size(), ' '); };
  // The long text wraps every 80 characters and ends with a row of 40;
  // the screen has scrolled, so its last 20 rows fill rows 1 to 20.
  const std::size_t lastRowStart = kLongTextSize - 40;
  for (int row = 1; row <= 19; ++row) {
    const std::size_t start = lastRowStart - static_cast<std::size_t>(20 - row) * 80;
    EXPECT_EQ(test_support::Row(screen, row), longText.substr(start, 80)) << row;
  }
  EXPECT_EQ(test_support::Row(screen, 20), padded(longText.substr(lastRowStart)));
  EXPECT_EQ(test_support::Row(screen, 21), padded(escapes));
  EXPECT_EQ(test_support::Row(screen, 22), padded(binary));
  EXPECT_EQ(RowTrimmed(screen, 23), "after the long lines");
  EXPECT_EQ(RowTrimmed(screen, 24), "");
  EXPECT_EQ(RowTrimmed(screen, 25), kPausePrompt);
  EXPECT_EQ(screen.cursor.row, 25);
  EXPECT_EQ(screen.cursor.column, 45);
  EXPECT_EQ(screen.At(22, 4).character, 0);
  EXPECT_EQ(screen.At(21, 1).character, 27);
  EXPECT_EQ(screen.At(22, 13).character, 0xff);
}

TEST(LookUpAreaCode, MissingPhoneListEndsTheProgram) {
  LookupRun lookup;
  lookup.run.console.Type("813\r");
  try {
    LookUpAreaCode(lookup.run.session);
    FAIL() << "the lookup returned";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, kExitFailure);
    EXPECT_EQ(exit.reason, ExitReason::kPhoneListMissing);
    EXPECT_NE(exit.message.find("File not found"), std::string::npos) << exit.message;
    EXPECT_NE(exit.message.find("fonelist.txt"), std::string::npos) << exit.message;
  }
  EXPECT_TRUE(lookup.pauses.empty());
}

// Errors other than a missing file end the program with the system's words
// for them: a folder in the file's place fails on reading, a path through a
// plain file fails on opening.
TEST(LookUpAreaCode, UnreadablePhoneListEndsTheProgramNamingTheError) {
  struct ErrorCase {
    const char* name;
    int error;
    bool throughPlainFile;
  };
  const std::vector<ErrorCase> cases = {
      {"a folder named fonelist.txt", EISDIR, false},
      {"a path through a plain file", ENOTDIR, true},
  };
  for (const ErrorCase& failure : cases) {
    SCOPED_TRACE(failure.name);
    LookupRun lookup;
    if (failure.throughPlainFile) {
      lookup.folder.Write("plain", "202  Washington\r\n");
      lookup.run.session.phoneListPath = (lookup.folder.Path() / "plain" / "fonelist.txt").string();
    } else {
      std::filesystem::create_directory(lookup.ListPath());
    }
    lookup.run.console.Type("813\r");
    try {
      LookUpAreaCode(lookup.run.session);
      ADD_FAILURE() << "the lookup returned";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.status, kExitFailure);
      EXPECT_EQ(exit.reason, ExitReason::kPhoneListUnreadable);
      EXPECT_NE(exit.message.find("fonelist.txt"), std::string::npos) << exit.message;
      EXPECT_NE(exit.message.find(std::strerror(failure.error)), std::string::npos)
          << exit.message;
      EXPECT_EQ(exit.message.find("File not found"), std::string::npos) << exit.message;
    }
    EXPECT_TRUE(lookup.pauses.empty());
  }
}

TEST(LookUpAreaCode, BreakAtAPagePauseEndsTheProgram) {
  LookupRun lookup;
  lookup.WriteList(ListWithMatches(20));
  lookup.run.console.Type("813\r").PressBreak();
  EXPECT_EQ(lookup.run.RunUntilExit(LookUpAreaCode), kExitBreak);
  ASSERT_EQ(lookup.pauses.size(), 1u);
  EXPECT_EQ(Text(lookup.run.Screen(), 20, 45, 7), "*Break*");
}

}  // namespace
}  // namespace netmeridian
