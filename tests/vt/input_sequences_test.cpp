/*
 * Checks the two searches that pick a terminal's reports out of input that may also hold keys and
 * broken sequences. Each returns the place and length of the first complete report with its
 * numbers, or nothing.
 */
#include "vt/input_sequences.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace netmeridian {
namespace {

TEST(CursorPositionReportTest, FindsTheFirstCompleteReport) {
  struct Case {
    std::string bytes;
    std::optional<CursorPositionReport> expected;  // start, length, row, column
  };
  // In the second row the report starts after two bytes and runs ten, from ESC to R. Row 1 with
  // column 5 reads as a modified F3, but with column 80 it is a report. In the last row a new ESC
  // ends the broken sequence, and the search goes on from there, at byte 6.
  const std::vector<Case> cases = {
      {"\x1b[25;80R", CursorPositionReport{0, 8, 25, 80}},
      {"ab\x1b[999;999Rc", CursorPositionReport{2, 10, 999, 999}},
      {"\x1b[A\x1b[30;100R", CursorPositionReport{3, 9, 30, 100}},
      // xterm's F3 with modifiers is a key, not the answer.
      {"\x1b[1;5R", std::nullopt},
      {"\x1b[1;2R\x1b[24;80R", CursorPositionReport{6, 8, 24, 80}},
      {"\x1b[1;80R", CursorPositionReport{0, 7, 1, 80}},
      // Not complete, not a report, or broken.
      {"\x1b[25;80", std::nullopt},
      {"\x1b[25R", std::nullopt},
      {"\x1b[;80R", std::nullopt},
      {"\x1b[25;R", std::nullopt},
      {"\x1b[25;80;1R", std::nullopt},
      {"\x1b[?25;80R", std::nullopt},
      {"\x1b[1234567;80R", std::nullopt},
      {"\x1b" "25;80R", std::nullopt},
      {"\x1b[25;8\x1b[24;80R", CursorPositionReport{6, 8, 24, 80}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::PrintToString(test.bytes));
    const std::optional<CursorPositionReport> found = FindCursorPositionReport(test.bytes);
    ASSERT_EQ(found.has_value(), test.expected.has_value());
    // Both sides are empty here, and neither may be dereferenced.
    if (!found) continue;
    EXPECT_EQ(found->start, test.expected->start);
    EXPECT_EQ(found->length, test.expected->length);
    EXPECT_EQ(found->row, test.expected->row);
    EXPECT_EQ(found->column, test.expected->column);
  }
}

TEST(InputSequencesTest, PrinterStatusReportsAmongOtherInput) {
  struct Case {
    std::string bytes;
    std::optional<PrinterStatusReport> expected;
  };
  // The question mark is required, as is at least one digit; four digits are refused. The
  // unfinished sequence in the fifth row takes four bytes, so the report after it starts at 4.
  const Case cases[] = {
      {"\x1b[?10n", PrinterStatusReport{0, 6, 10}},
      {"\x1b[?13n", PrinterStatusReport{0, 6, 13}},
      {"ab\x1b[?11nc", PrinterStatusReport{2, 6, 11}},
      // A key's sequence before it, a broken one, one not complete yet.
      {"\x1b[A\x1b[?18n", PrinterStatusReport{3, 6, 18}},
      {"\x1b[?1\x1b[?10n", PrinterStatusReport{4, 6, 10}},
      {"\x1b[?10", std::nullopt},
      {"\x1b[?n", std::nullopt},
      {"\x1b[10n", std::nullopt},
      {"\x1b[?1000n", std::nullopt},
      {"\x1b[?25;80R", std::nullopt},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::PrintToString(test.bytes));
    const std::optional<PrinterStatusReport> found = FindPrinterStatusReport(test.bytes);
    ASSERT_EQ(found.has_value(), test.expected.has_value());
    if (!found) continue;
    EXPECT_EQ(found->start, test.expected->start);
    EXPECT_EQ(found->length, test.expected->length);
    EXPECT_EQ(found->code, test.expected->code);
  }
}

}  // namespace
}  // namespace netmeridian
