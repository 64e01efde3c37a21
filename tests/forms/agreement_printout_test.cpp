/*
 * Checks the account agreement as it reaches the printer: the text, line counts, page breaks and
 * line-width effects of its thirteen clauses, for the account types "LT" and "REG". Printout runs
 * the production code into a memory port and returns the raw bytes. Some tests look at those bytes
 * or at the printer lines split from them, where the automatic line ends still show. The others go
 * through ClauseSegments, which undoes those line ends and cuts the text at the headings that
 * ExpectedShapes lists. That table therefore serves both as the expected layout and as the means
 * of finding the clauses, so a changed heading stops every test that works on segments.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "forms/agreement_printout.h"
#include "forms/printed_lines.h"
#include "shell/printer.h"
#include "shell/settings.h"

namespace netmeridian {
namespace {

using test_support::JoinWidthBreaks;
using test_support::PrintedLines;
using test_support::RunningText;

// Used both to set up the printer and to undo its line ends in ClauseSegments. The two must agree,
// or wrapped lines would be joined at the wrong length.
constexpr int kWidth = 75;

// Builds a new port and printer on every call, so no column position or output carries over from
// one variant to the next. The width has to be set before the clauses are printed, because the
// line ends the printer adds depend on it.
std::string Printout(const char* accountType) {
  MemoryPrinterPort port;
  Printer printer(port);
  printer.PrinterSetWidth(kWidth);  // as the application sets it
  PrintAgreementClauses(printer, accountType);
  return port.Bytes();
}

// Derives the heading from the settings, so ClauseSegments still finds clause 12 if the state
// changes. The cast to unsigned char is needed because std::toupper is undefined for negative
// values other than EOF.
std::string ContractHeading() {
  std::string state(settings::homeStateName);
  for (char& character : state) {
    character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
  }
  return "12. " + state + " CONTRACT. ";
}

// The layout of one clause, counted in text lines as sent, before the printer adds line ends.
// pageBreakAfter is a line number starting at 1, which leaves 0 free to mean no break.
struct ClauseShape {
  std::string heading;
  int lines;
  int pageBreakAfter;  // 0: none
};

// Headings, line counts and page breaks of the two agreements.
std::vector<ClauseShape> ExpectedShapes(bool leisureTime) {
  // Trailing and leading spaces belong to the headings, which are compared character by character.
  // The order matters too: ClauseSegments searches forward only, and the tests use clause number
  // minus one as the index.
  return {
      {" 1.  ACCEPTANCE.  ", 4, 0},
      {"2.  SCOPE OF SERVICE.  ", 9, 0},
      {"3.  EQUIPMENT. ", 5, 0},
      {"4.  RATES AND CHARGES.  ", leisureTime ? 22 : 18, leisureTime ? 9 : 6},
      {"5.  TERM OF AGREEMENT.  ", 4, 0},
      {"6.  NOTICES.  ", 4, 0},
      {"7.  USERNAME AND PASSWORD.  ", 16, 0},
      {leisureTime ? "8.  ELECTRONIC MAIL. " : "8.  ORRERY ELECTRONIC MAIL. ", 7, 0},
      {"9.  ABSENCE OF WARRANTY.  ", 9, leisureTime ? 9 : 5},
      {"10.  TERMINATION. ", 6, 0},
      {"11.  ASSIGNMENT. ", 2, 0},
      {ContractHeading(), leisureTime ? 7 : 6, 0},
      {"13. AMENDMENTS.  ", 1, 0},
  };
}

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

// The sent text lines of each clause, from its heading to the next one, with
// the printer's automatic line ends undone. Fails the test when a heading is
// missing or out of order.
std::vector<std::vector<std::string>> ClauseSegments(const std::string& bytes,
                                                     const std::vector<ClauseShape>& shapes) {
  const std::vector<std::string> lines = JoinWidthBreaks(PrintedLines(bytes), kWidth);
  std::vector<std::size_t> starts;
  std::size_t from = 0;
  for (const ClauseShape& shape : shapes) {
    // The search starts after the previous heading, so a clause that is printed too early is
    // reported as not found.
    std::size_t index = from;
    while (index < lines.size() && !StartsWith(lines[index], shape.heading)) ++index;
    EXPECT_LT(index, lines.size()) << "heading not found: \"" << shape.heading << "\"";
    // ASSERT macros cannot be used in a function that returns a value, so a missing heading yields
    // an empty result. The callers' ASSERT_EQ on 13 segments then stops the test before anything
    // is indexed.
    if (index >= lines.size()) return {};
    starts.push_back(index);
    from = index + 1;
  }
  EXPECT_EQ(starts.front(), 0u) << "the agreement begins with clause 1";
  std::vector<std::vector<std::string>> segments;
  for (std::size_t clause = 0; clause < starts.size(); ++clause) {
    // The last clause has no heading after it and runs to the end of the printout, including its
    // closing empty line.
    const std::size_t end = clause + 1 < starts.size() ? starts[clause + 1] : lines.size();
    segments.emplace_back(lines.begin() + static_cast<long>(starts[clause]),
                          lines.begin() + static_cast<long>(end));
  }
  return segments;
}

// "T" for a text line, "F" for a page break line, "E" for an empty line.
std::string Shape(const std::vector<std::string>& segment) {
  std::string shape;
  for (const std::string& line : segment) shape += line == "\f" ? 'F' : line.empty() ? 'E' : 'T';
  return shape;
}

std::string ExpectedShape(const ClauseShape& clause) {
  std::string shape;
  for (int line = 1; line <= clause.lines; ++line) {
    shape += 'T';
    if (line == clause.pageBreakAfter) shape += 'F';
  }
  // A page break after the last line takes the place of the empty line that otherwise closes a
  // clause.
  if (clause.pageBreakAfter != clause.lines) shape += 'E';
  return shape;
}

struct Variant {
  const char* accountType;
  bool leisureTime;
};
const Variant kVariants[] = {{"LT", true}, {"REG", false}};

TEST(AgreementClauses, EveryClauseHasItsHeadingLineCountAndPageBreaks) {
  for (const Variant& variant : kVariants) {
    SCOPED_TRACE(variant.accountType);
    const std::vector<ClauseShape> shapes = ExpectedShapes(variant.leisureTime);
    const auto segments = ClauseSegments(Printout(variant.accountType), shapes);
    ASSERT_EQ(segments.size(), 13u);
    for (std::size_t clause = 0; clause < shapes.size(); ++clause) {
      SCOPED_TRACE("clause " + std::to_string(clause + 1));
      EXPECT_EQ(Shape(segments[clause]), ExpectedShape(shapes[clause]));
    }
  }
}

TEST(AgreementClauses, NoPrintedLineIsLongerThanTheWidth) {
  for (const Variant& variant : kVariants) {
    SCOPED_TRACE(variant.accountType);
    const std::string bytes = Printout(variant.accountType);
    // Guards the subtraction below: with fewer than two bytes it would wrap around and substr
    // would throw.
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    // Uses the printer lines without joining them, since a joined line may rightly be longer than
    // the width.
    for (const std::string& line : PrintedLines(bytes)) {
      EXPECT_LE(line.size(), 75u) << line;
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "bare CR or LF in: " << line;
    }
  }
}

// Sent lines longer than 74 characters are only the ones that are meant to
// be: the rest are short enough that the printer never adds a line end.
TEST(AgreementClauses, OnlyTheFixedLinesReachTheWidth) {
  const std::string clause4Line3 =
      "sixty dollars ($60.00) for up to sixty hours use per month as agreed hereto.";
  const std::string clause13 =
      "13. AMENDMENTS.  Any amendments to this agreement shall render it invalid. ";
  // These two lengths are what the test rests on: 75 characters just fill the width and 76 go one
  // past it. The trailing space of clause 13 counts, so trimming it from the literal would fail
  // here.
  ASSERT_EQ(clause4Line3.size(), 76u);
  ASSERT_EQ(clause13.size(), 75u);
  for (const Variant& variant : kVariants) {
    SCOPED_TRACE(variant.accountType);
    const auto segments =
        ClauseSegments(Printout(variant.accountType), ExpectedShapes(variant.leisureTime));
    ASSERT_EQ(segments.size(), 13u);
    std::vector<std::string> longLines;
    for (const auto& segment : segments) {
      for (const std::string& line : segment) {
        if (line.size() >= 75) longLines.push_back(line);
      }
    }
    if (variant.leisureTime) {
      EXPECT_EQ(segments[3][2], clause4Line3);
      // The long lines were collected in printing order, so clause 4 has to come before clause 13.
      EXPECT_EQ(longLines, (std::vector<std::string>{clause4Line3, clause13}));
    } else {
      const std::string& nature = segments[8][4];
      EXPECT_EQ(nature.size(), 75u);
      EXPECT_TRUE(nature.ends_with("NATURE")) << nature;
      EXPECT_EQ(longLines, (std::vector<std::string>{nature, clause13}));
    }
    EXPECT_EQ(segments[12][0], clause13);
  }
}

// The printer lines around the fixed lines, exactly as they come out.
TEST(AgreementClauses, WidthRuleEffectsOnTheFixedLines) {
  struct Case {
    const char* name;
    const char* accountType;
    std::vector<std::string> printed;  // consecutive printer lines
  };
  // The first case has 76 characters: 75 fill the line, the printer ends it, and the full stop
  // lands on a line of its own. In the second the text is exactly 75 long, so the printer has
  // already ended the line when the line's own end arrives, and that leaves an empty line before
  // the page break.
  const std::vector<Case> cases = {
      {"LT clause 4 line 3: the full stop alone", "LT",
       {"sixty dollars ($60.00) for up to sixty hours use per month as agreed hereto",
        ".", "Charges begin"}},
      {"REG clause 9 line 5: an empty line, then the page break", "REG",
       {"RESPONSIBLE OR LIABLE FOR LOST PROFITS OR FOR DAMAGES OF ANY KIND OR NATURE", "",
        "\f", "WHATSOEVER"}},
      {"LT clause 9: the page break in place of the empty line", "LT",
       {"PURPOSE.", "\f", "10.  TERMINATION. "}},
      {"REG clause 9: an empty line like the other clauses", "REG",
       {"PURPOSE.", "", "10.  TERMINATION. "}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::vector<std::string> lines = PrintedLines(Printout(test.accountType));
    // The last expected line is matched by its start only.
    bool found = false;
    // Tries every starting line until the whole run matches. Each attempt assumes a match and the
    // first differing line withdraws it; the bound keeps index + offset inside the printout.
    for (std::size_t index = 0; index + test.printed.size() <= lines.size() && !found; ++index) {
      found = true;
      for (std::size_t offset = 0; offset < test.printed.size() && found; ++offset) {
        const std::string& want = test.printed[offset];
        const std::string& have = lines[index + offset];
        found = offset + 1 == test.printed.size() ? StartsWith(have, want) : have == want;
      }
    }
    EXPECT_TRUE(found);
  }
}

TEST(AgreementClauses, ClauseThirteenIsFollowedByTwoEmptyLines) {
  // Three line ends follow the text: the automatic one at 75 characters, the line's own, and the
  // empty line that closes the clause. With the automatic one joined away, the same ending is "TE"
  // in the shape test.
  const std::string ending =
      "13. AMENDMENTS.  Any amendments to this agreement shall render it invalid. \r\n\r\n\r\n";
  for (const Variant& variant : kVariants) {
    SCOPED_TRACE(variant.accountType);
    const std::string bytes = Printout(variant.accountType);
    EXPECT_TRUE(bytes.ends_with(ending));
  }
}

TEST(AgreementClauses, NoticesAddressAndHomeStateComeFromTheSettings) {
  const settings::MailingAddress& address = settings::companyMailingAddress;
  const std::string place = std::string(address.boxNumber) + ", " + std::string(address.city) +
                            ", " + std::string(settings::homeStateName) + ", " +
                            std::string(address.zipPlus4);
  const std::string leisureTime = "Post Office Box " + place + ". All notices";
  const std::string regular = "Post Office Drawer " + place + ". All";
  for (const Variant& variant : kVariants) {
    SCOPED_TRACE(variant.accountType);
    const auto segments =
        ClauseSegments(Printout(variant.accountType), ExpectedShapes(variant.leisureTime));
    ASSERT_EQ(segments.size(), 13u);
    EXPECT_EQ(segments[5][1], variant.leisureTime ? leisureTime : regular);
    const std::string clause12 = RunningText(segments[11]);
    // The state is spelled out here, unlike in ContractHeading, so changing the setting fails this
    // check even though the heading is still found.
    EXPECT_TRUE(StartsWith(clause12, "12. NEW MEXICO CONTRACT. ")) << clause12;
    EXPECT_NE(clause12.find("State of " + std::string(settings::homeStateName)), std::string::npos)
        << clause12;
  }
}

// The figures and quoted words that each clause must carry; `absent` guards
// against the other variant's content.
TEST(AgreementClauses, ClausesCarryTheirFiguresAndNames) {
  struct Case {
    const char* accountType;
    bool leisureTime;
    // Counted from 1, as in the printed agreement; one is subtracted for the index.
    int clause;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  // The search is case-sensitive: "Orrery" in clause 8 of REG must come from the body, as its
  // heading has "ORRERY". "$3.00" is not part of "$30.00" either, so one figure cannot pass for
  // the other.
  const std::vector<Case> cases = {
      {"LT", true, 2, {"as Company may authorize", "ORRERY INFORMATION NETWORK"}, {"utilize"}},
      {"REG", false, 2, {"as Company may utilize", "ORRERY INFORMATION NETWORK"}, {"authorize"}},
      {"LT", true, 4,
       {"$30.00", "thirty hours", "$60.00", "sixty hours", "\"Login\"", "calendar month",
        "forfeited", "$3.00", "initial thirty hours", "fifteen percent", "attorneys' fees"},
       {"maintenance"}},
      {"REG", false, 4,
       {"$3.00", "day or night", "ten dollars", "maintenance fee", "without protest",
        "payment method", "fifteen percent", "attorneys' fees"},
       {"$30.00", "$60.00"}},
      {"LT", true, 8, {"Company"}, {"Orrery"}},
      {"REG", false, 8, {"the Orrery Service", "Orrery"}, {}},
      {"LT", true, 9, {"MERCHANTABILITY", "FITNESS FOR A PARTICULAR PURPOSE", "acts of God"},
       {"Orrery"}},
      {"REG", false, 9,
       {"Orrery", "MERCHANTABILITY", "FITNESS FOR A PARTICULAR PURPOSE", "acts of God"}, {}},
      {"LT", true, 10, {"thirty (30)", "ten (10)"}, {}},
      {"REG", false, 10, {"thirty (30)", "ten (10)"}, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.accountType) + " clause " + std::to_string(test.clause));
    const auto segments =
        ClauseSegments(Printout(test.accountType), ExpectedShapes(test.leisureTime));
    ASSERT_EQ(segments.size(), 13u);
    // Words are looked up in the clause as one running text, because a phrase such as "calendar
    // month" may be split over two lines.
    const std::string text = RunningText(segments[static_cast<std::size_t>(test.clause - 1)]);
    for (const std::string& word : test.present) {
      EXPECT_NE(text.find(word), std::string::npos) << "missing \"" << word << "\" in: " << text;
    }
    for (const std::string& word : test.absent) {
      EXPECT_EQ(text.find(word), std::string::npos) << "unexpected \"" << word << "\" in: " << text;
    }
  }
}

TEST(AgreementClauses, PageBreaksAreFormFeedThenLineEnd) {
  for (const Variant& variant : kVariants) {
    SCOPED_TRACE(variant.accountType);
    const std::string bytes = Printout(variant.accountType);
    std::size_t count = 0;
    for (std::size_t at = bytes.find('\f'); at != std::string::npos;
         at = bytes.find('\f', at + 1)) {
      ++count;
      // Without two bytes before the form feed, at - 2 would wrap around.
      ASSERT_GE(at, 2u);
      // The five bytes are the end of the line before, the form feed and its own line end, so the
      // break stands alone on its line.
      EXPECT_EQ(bytes.substr(at - 2, 5), "\r\n\f\r\n");
    }
    // One break belongs to clause 4 and one to clause 9, in both variants.
    EXPECT_EQ(count, 2u);
  }
}

}  // namespace
}  // namespace netmeridian
