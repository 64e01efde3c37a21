/*
 * Checks where line ends fall in printer output. One table drives PrinterWidthRule alone; the
 * other sends calls through a Printer into a MemoryPrinterPort and compares the bytes. The rule
 * carries its column from one item to the next, so each case needs a fresh object and the order of
 * its items matters. The last test covers the hook that runs ahead of output.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/printer.h"

namespace netmeridian {
namespace {

struct WidthCase {
  const char* name;
  int width;
  std::vector<std::string> items;  // items sent with PrinterPrintText
  std::string expected;
};

TEST(PrinterWidthRule, Table) {
  // At width 10, "abcdefgh" leaves two columns, so "xyz" gets a line end first. At width 4,
  // "abcdef" already starts at column 0 and is split after four characters instead. "\x12" "abc"
  // stays in two literals because a, b and c would otherwise be read as more hex digits.
  const std::vector<WidthCase> cases = {
      {"fits", 10, {"abc", "def"}, "abcdef"},
      {"does not fit in the rest: line end first", 10, {"abcdefgh", "xyz"}, "abcdefgh\r\nxyz"},
      {"longer than the width at column 0: no line end first", 4, {"abcdef"},
       "abcd\r\nef"},
      {"reaching the width ends the line at once", 3, {"abc", "d"}, "abc\r\nd"},
      {"control characters take no room", 3, {"\x12" "abc"}, "\x12" "abc\r\n"},
      {"carriage return resets the column", 4, {"abc\r", "abcd"}, "abc\rabcd\r\n"},
      {"form feed keeps the column", 4, {"ab\f", "cd"}, "ab\fcd\r\n"},
      {"empty item at the width boundary sends nothing", 3, {"abc", ""}, "abc\r\n"},
  };
  for (const WidthCase& test : cases) {
    SCOPED_TRACE(test.name);
    PrinterWidthRule rule;
    rule.SetWidth(test.width);
    std::string out;
    for (const std::string& item : test.items) out += rule.Format(item);
    EXPECT_EQ(out, test.expected);
  }
}

// What PrinterPrintText and PrinterPrintLine send at the application's width
// of 75: the line end they add and the one the width rule adds.
TEST(Printer, LineEndsAtTheFormWidth) {
  struct Call {
    bool line;  // PrinterPrintLine; otherwise PrinterPrintText
    std::string text;
  };
  struct Case {
    const char* name;
    std::vector<Call> calls;
    std::string expected;
  };
  const std::string x74(74, 'x');
  const std::string x75(75, 'x');
  // x75 reaches the width, so the rule's line end comes before the one PrinterPrintLine adds,
  // which gives the empty line. x74 stops one column short and gets only the latter.
  const std::vector<Case> cases = {
      {"a line ends with CR LF, a text with nothing",
       {{false, "\x12"}, {true, "title"}, {true, "\f"}},
       "\x12title\r\n\f\r\n"},
      {"a line of exactly the width is followed by an empty line",
       {{true, x75}, {true, "next"}},
       x75 + "\r\n\r\nnext\r\n"},
      {"a line of 76 puts its last character alone", {{true, x75 + "."}}, x75 + "\r\n.\r\n"},
      {"a line end at the last column is not doubled", {{true, x74}}, x74 + "\r\n"},
      {"an item that does not fit moves to the next line",
       {{false, std::string(70, 'a')}, {true, "123456"}},
       std::string(70, 'a') + "\r\n123456\r\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    MemoryPrinterPort port;
    Printer printer(port);
    printer.PrinterSetWidth(75);
    for (const Call& call : test.calls) {
      if (call.line) {
        printer.PrinterPrintLine(call.text);
      } else {
        printer.PrinterPrintText(call.text);
      }
    }
    EXPECT_EQ(port.Bytes(), test.expected);
  }
}

TEST(Printer, ScreenIsShownBeforeEveryOutput) {
  MemoryPrinterPort port;
  Printer printer(port);
  int shown = 0;
  // Starts at a value other than the expected 0, so the check below also fails if the hook never
  // stores a size.
  std::size_t bytesWhenShown = 99;
  printer.beforeOutput = [&] {
    ++shown;
    bytesWhenShown = port.Bytes().size();
  };
  printer.PrinterPrintLine("a");
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(bytesWhenShown, 0u);
}

}  // namespace
}  // namespace netmeridian
