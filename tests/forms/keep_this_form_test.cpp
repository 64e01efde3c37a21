/*
 * Checks PrintKeepThisForm, the sheet an applicant keeps with the chosen password, by comparing
 * the printer bytes and the screen it leaves behind. Record builds the applicant, and
 * ExpectedSheet builds the whole sheet from the password alone, so account type and payment method
 * must not change a byte. Each test takes a fresh SessionFixture and sets the printer width to 75
 * before it prints. Beyond the wording, the tests look at the page break after earlier output and
 * at the cleared screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/keep_this_form.h"
#include "forms/printed_lines.h"
#include "shell/settings.h"
#include "support/screen_text.h"
#include "support/session_fixture.h"

namespace netmeridian {
namespace {

using test_support::LinesAsBytes;
using test_support::PrintedLines;
using test_support::RowTrimmed;
using test_support::SessionFixture;

// The sheet's 31 lines for a password, with the company's address.
std::string ExpectedSheet(const std::string& password) {
  // Both form feeds are elements of their own, so each comes out as a form feed with CR LF and
  // counts as one of the 31 lines. The password goes in twice, after its label and between
  // quotation marks; an empty one leaves the bare label and an empty pair of quotes.
  return LinesAsBytes({
      "\f",
      "      K E E P   T H I S   F O R M  --  D O   N O T   M A I L",
      "",
      "Password selected: " + password,
      "",
      "Instructions for mailing:",
      "",
      "1. If your selected payment method is by checking account debit,",
      "please enclose two checks: One check marked \"VOID\" so that we can",
      "debit your monthly charges to your banking account and another check",
      "for $10.00 made payable to Netmeridian for your signup fee. If your",
      "selected payment method is by credit card, your signup fee will be",
      "charged to your credit card.",
      "",
      "2. Please sign and date the members application at the bottom of the",
      "form.",
      "",
      "3. MAIL TO: Netmeridian Communications Inc.",
      "            Post Office Drawer " + std::string(settings::companyMailingAddress.boxNumber),
      "            " + std::string(settings::companyMailingAddress.city) + ", " +
          std::string(settings::companyMailingAddress.stateCode) + " " +
          std::string(settings::companyMailingAddress.zipPlus4),
      "",
      "You will be contacted by mail approximately one week after we receive",
      "your signed agreement. In our letter to you, we will include a network",
      "User-ID and a Orrery User-ID which will work in conjunction with your",
      "password: \"" + password + "\" and instructions for utilizing the network.",
      "",
      "Please keep this sheet of paper with the password above as we will not",
      "put the password in our letter to you.",
      "",
      "Thank you for selecting Netmeridian!",
      "\f",
  });
}

// Sets a card number except for checking ("C") and an hours plan only for "LT"; the fields not
// named here keep their defaults.
ApplicantRecord Record(std::string accountType, std::string paymentMethod, std::string password) {
  ApplicantRecord record;
  record.applicantName = "JANE Q PUBLIC";
  record.accountType = std::move(accountType);
  record.paymentMethod = std::move(paymentMethod);
  // The conditions read the record's fields, since the parameters have been moved from by now.
  if (record.paymentMethod != "C") record.cardNumber = "4111111111111111";
  if (record.accountType == "LT") record.hoursPlan = "60";
  record.networkPassword = std::move(password);
  return record;
}

TEST(KeepThisForm, PrintsTheSheetForEveryAccountAndPayment) {
  struct Case {
    const char* name;
    ApplicantRecord record;
  };
  // One password runs through four pairs of account and payment; the last three cases vary its
  // case and length, down to empty.
  const std::vector<Case> cases = {
      {"LT VISA", Record("LT", "V", "SECRET1")},
      {"LT checking", Record("LT", "C", "SECRET1")},
      {"REG MasterCard", Record("REG", "M", "SECRET1")},
      {"REG checking", Record("REG", "C", "SECRET1")},
      {"password as held, lower case", Record("REG", "C", "mixedCase")},
      {"nine characters", Record("LT", "M", "ABCDEFGH9")},
      {"empty password", Record("LT", "V", "")},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    SessionFixture fixture;
    fixture.printer.PrinterSetWidth(75);  // as the application leaves it
    PrintKeepThisForm(fixture.console, fixture.printer, test.record);
    EXPECT_EQ(fixture.Printed(), ExpectedSheet(test.record.networkPassword));
    const auto lines = PrintedLines(fixture.Printed());
    EXPECT_EQ(lines.size(), 31u);  // no line broken by the width
  }
}

TEST(KeepThisForm, BeginsOnAPageOfItsOwnAfterTheApplication) {
  SessionFixture fixture;
  fixture.printer.PrinterSetWidth(75);
  // Two lines already on the page take indexes 0 and 1, so the sheet's opening form feed must be
  // lines[2].
  fixture.printer.PrinterPrintLine("Date signed:     ____________________________");
  fixture.printer.PrinterPrintLine("");
  PrintKeepThisForm(fixture.console, fixture.printer, Record("REG", "C", "PW"));
  const auto lines = PrintedLines(fixture.Printed());
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[2], "\f");
  EXPECT_EQ(lines[3], "      K E E P   T H I S   F O R M  --  D O   N O T   M A I L");
  // The closing form feed ends the sheet's page, and nothing may follow its CR LF.
  EXPECT_TRUE(fixture.Printed().ends_with("Thank you for selecting Netmeridian!\r\n\f\r\n"));
}

TEST(KeepThisForm, ClearsTheScreenAfterPrinting) {
  SessionFixture fixture;
  fixture.printer.PrinterSetWidth(75);
  // The text in row 12 gives the clear something to remove. Afterwards the cells must hold colours
  // 7 on 1, as set here, and the cursor must be back at row 1, column 1.
  fixture.console.SetColor(7, 1);
  fixture.console.Locate(12, 20);
  fixture.console.PrintText("banner stand-in");
  PrintKeepThisForm(fixture.console, fixture.printer, Record("LT", "C", "SECRET1"));
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(RowTrimmed(fixture.Screen(), row), "") << row;
  EXPECT_TRUE(test_support::AllCells(fixture.Screen(), 1, 25, 7, 1));
  EXPECT_EQ(fixture.Screen().cursor.row, 1);
  EXPECT_EQ(fixture.Screen().cursor.column, 1);
  EXPECT_EQ(fixture.console.Waits(), 0);  // no key wait
}

}  // namespace
}  // namespace netmeridian
