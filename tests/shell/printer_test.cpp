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

TEST(Printer, PrintLineEndsWithCarriageReturnLineFeed) {
  MemoryPrinterPort port;
  Printer printer(port);
  printer.PrinterSetWidth(75);
  printer.PrinterPrintText("\x12");
  printer.PrinterPrintLine("title");
  printer.PrinterPrintLine("\f");
  EXPECT_EQ(port.Bytes(), "\x12title\r\n\f\r\n");
}

TEST(Printer, LineOfExactlyTheWidthIsFollowedByAnEmptyLine) {
  MemoryPrinterPort port;
  Printer printer(port);
  printer.PrinterSetWidth(75);
  printer.PrinterPrintLine(std::string(75, 'x'));
  printer.PrinterPrintLine("next");
  EXPECT_EQ(port.Bytes(), std::string(75, 'x') + "\r\n\r\nnext\r\n");
}

TEST(Printer, SeventySixCharacterLinePutsItsLastCharacterAlone) {
  MemoryPrinterPort port;
  Printer printer(port);
  printer.PrinterSetWidth(75);
  printer.PrinterPrintLine(std::string(75, 'x') + ".");
  EXPECT_EQ(port.Bytes(), std::string(75, 'x') + "\r\n.\r\n");
}

TEST(Printer, LineEndAtTheLastColumnIsNotDoubled) {
  MemoryPrinterPort port;
  Printer printer(port);
  printer.PrinterSetWidth(75);
  printer.PrinterPrintLine(std::string(74, 'x'));
  EXPECT_EQ(port.Bytes(), std::string(74, 'x') + "\r\n");
}

TEST(Printer, ItemThatDoesNotFitMovesToTheNextLine) {
  MemoryPrinterPort port;
  Printer printer(port);
  printer.PrinterSetWidth(75);
  printer.PrinterPrintText(std::string(70, 'a'));
  printer.PrinterPrintLine("123456");
  EXPECT_EQ(port.Bytes(), std::string(70, 'a') + "\r\n123456\r\n");
}

TEST(Printer, ScreenIsShownBeforeEveryOutput) {
  MemoryPrinterPort port;
  Printer printer(port);
  int shown = 0;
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
