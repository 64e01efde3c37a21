/*
 * Checks PrintMembershipApplication, which waits at a ready prompt and then prints an application
 * head, the agreement clauses and a closing block. HeadLines, AgreementBytes and ClosingLines
 * build the expected bytes from the same record, and ExpectedApplication joins them in print
 * order. The clause text comes from PrintAgreementClauses itself, so the full comparison proves
 * where the clauses stand and not how they are worded. Keys must be scripted before the call,
 * because a wait with no key left throws KeyScriptExhausted. The tests set no width on the
 * fixture's printer, yet expect lines to break at 75.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/agreement_printout.h"
#include "forms/membership_application.h"
#include "forms/printed_lines.h"
#include "support/screen_text.h"
#include "support/session_fixture.h"

namespace netmeridian {
namespace {

using test_support::LinesAsBytes;
using test_support::PrintedLines;
using test_support::RowTrimmed;
using test_support::SessionFixture;

// Both account types show this same text. It is 55 characters long, so a cursor left right behind
// it stands in column 56.
const std::string kPrompt = "Please press return when ready to print your agreement.";
// No other value in MakeRecord contains this text, so finding it in a printout points to
// networkPassword having been printed.
const std::string kPassword = "ZX9SECRET";

// The longest values the form lets through, where it matters: a 24-character
// occupation and a 9-digit social security number.
ApplicantRecord MakeRecord(std::string accountType, std::string paymentMethod,
                           std::string hoursPlan = "") {
  ApplicantRecord record;
  record.applicantName = "JANE Q PUBLIC";
  record.streetAddress = "1234 MAIN STREET NE";
  record.cityStateZip = "ALBUQUERQUE NM 87110";
  record.homePhone = "5055550123";
  record.workPhone = "5055550187";
  record.occupation = "SOFTWARE QUALITY ANALYST";
  record.socialSecurityNumber = "123456789";
  record.networkPassword = kPassword;
  // Copied and not moved, because the parameter is compared again in the branches below.
  record.paymentMethod = paymentMethod;
  // Checking ("C") takes neither branch and leaves the card number and expiry unset.
  if (paymentMethod == "V") {
    record.cardNumber = "4111111111111111";
    record.cardExpiry = "0894";
  } else if (paymentMethod == "M") {
    record.cardNumber = "5500000000000004";
    record.cardExpiry = "1293";
  }
  record.accountType = std::move(accountType);
  record.hoursPlan = std::move(hoursPlan);
  record.modemBaudRate = "2400";
  record.modemBrand = "Hayes Smartmodem 2400";
  return record;
}

std::vector<std::string> HeadLines(const ApplicantRecord& record,
                                   const std::vector<std::string>& paymentLines) {
  const bool leisureTime = record.accountType == "LT";
  std::vector<std::string> lines;
  if (leisureTime) {
    // Here the company sentence is split after 65 characters, short of the width, so no extra
    // empty line comes before the continuation.
    lines = {"\x12  N E T M E R I D I A N   M E M B E R S H I P   A P P L I C A T I O N",
             "              L e i s u r e   T i m e   A c c o u n t",
             "",
             "Netmeridian Communications Incorporated (referred hereinafter as ",
             "'Company' and"};
  } else {
    // The company line is exactly 75 characters, so the printer ends it by itself, and the line
    // end sent after it then yields an empty line.
    lines = {"  N E T M E R I D I A N   M E M B E R S H I P   A P P L I C A T I O N",
             "",
             "Netmeridian Communications Incorporated (referred hereinafter as 'Company')",
             "",  // the printer's own line end after 75 characters
             "and"};
  }
  // From here on both account types share the wording. The trailing blanks of some lines are part
  // of the printed bytes, so the exact comparison fails without them.
  const std::vector<std::string> rest = {
      "",
      record.applicantName,
      record.streetAddress,
      record.cityStateZip,
      record.homePhone + "(home)   " + record.workPhone + "(work)",
      "Occupation: " + record.occupation + "    Social Security Number: " +
          record.socialSecurityNumber,
      "agree as follows:",
      "",
      "Company agrees to permit customer to use the Netmeridian service on the",
      "Netmeridian network, and other networks that it may utilize, so that ",
      "customer may connect with remote computer systems connected to the ",
      "Netmeridian service.",
      "",
      "Customer, by signing this agreement, acknowledges that he/she is aware ",
      "of the charges for the use of this service and has determined that there ",
      "is a local network access telephone number within local dialing distance.",
      "",
      "Customer authorizes company to charge all accrued network charges, "};
  lines.insert(lines.end(), rest.begin(), rest.end());
  // The payment wording finishes the sentence that the last line above leaves open after its
  // comma.
  lines.insert(lines.end(), paymentLines.begin(), paymentLines.end());
  lines.insert(lines.end(), {"", "Customer agrees with the following terms and conditions:", ""});
  return lines;
}

// Builds the lines that follow the clauses. Regular accounts go straight to the modem line; "LT"
// puts the chosen plan in front of it, repeats the consent sentence and words the date line
// differently.
std::vector<std::string> ClosingLines(const ApplicantRecord& record) {
  const std::string modem =
      "Modem Type: " + record.modemBrand + "    Baud rate: " + record.modemBaudRate;
  const std::string signature = "Customer agrees: ____________________________ (sign here)";
  if (record.accountType != "LT") {
    return {modem, "", "", signature, "", "Date signed:     ____________________________", ""};
  }
  std::vector<std::string> lines;
  // For "LT", a plan other than "30" is expected as 60 hours, an empty one included.
  if (record.hoursPlan == "30") {
    lines = {"Account type selected: Up to 30 hours for $30.00 per month. $3.00 per hour",
             "for all hours used per month over 30."};
  } else {
    lines = {"Account type selected: Up to 60 hours for $60.00 per month. $3.00 per hour",
             "for all hours used per month over 60."};
  }
  lines.insert(lines.end(), {"", modem, "", "Customer agrees with these terms and conditions:", "",
                             "", signature, "", "Date:            _________________________", ""});
  return lines;
}

// Runs the real clause printing on a separate printer, so its output can be set between the
// hand-written parts. The width has to be 75 here as well, since the automatic line breaks are
// part of the bytes. Starting on a fresh line matches the real run, where the head ends with a
// complete line.
std::string AgreementBytes(const std::string& accountType) {
  MemoryPrinterPort port;
  Printer printer(port);
  printer.PrinterSetWidth(75);
  PrintAgreementClauses(printer, accountType);
  return port.Bytes();
}

std::string ExpectedApplication(const ApplicantRecord& record,
                                const std::vector<std::string>& paymentLines) {
  return LinesAsBytes(HeadLines(record, paymentLines)) + AgreementBytes(record.accountType) +
         LinesAsBytes(ClosingLines(record));
}

// One key that ends the ready prompt of the record's account type.
void ScriptReady(SessionFixture& fixture, const ApplicantRecord& record) {
  // The "LT" prompt reads a whole line, so Enter alone finishes it; the other prompt takes a
  // single key of any kind.
  if (record.accountType == "LT") {
    fixture.console.Press(keys::Ordinary(keys::kEnter));
  } else {
    fixture.console.Type("x");
  }
}

// One applicant with the payment wording expected in the head; the name labels failures through
// SCOPED_TRACE.
struct PaymentCase {
  const char* name;
  ApplicantRecord record;
  std::vector<std::string> paymentLines;  // from "to customers " / "including ..." on
};

// The "LT" wording fits on one line, 64 characters at the longest. The Regular lead-in takes 62
// with its trailing blank, so even the 17 of "checking account." would make 79 and pass the width;
// the payment wording therefore stands on a second line.
std::vector<PaymentCase> PaymentCases() {
  return {
      {"LT VISA, 30 hours", MakeRecord("LT", "V", "30"),
       {"to customers VISA Account: 4111111111111111  Expires: 0894"}},
      {"LT MasterCard, 60 hours", MakeRecord("LT", "M", "60"),
       {"to customers MasterCard Account: 5500000000000004  Expires: 1293"}},
      {"LT checking, 30 hours", MakeRecord("LT", "C", "30"), {"to customers checking account."}},
      {"REG VISA", MakeRecord("REG", "V"),
       {"including the monthly account maintenance charge to customers ",
        "VISA Account: 4111111111111111  Expires: 0894"}},
      {"REG MasterCard", MakeRecord("REG", "M"),
       {"including the monthly account maintenance charge to customers ",
        "MasterCard Account: 5500000000000004  Expires: 1293"}},
      {"REG checking", MakeRecord("REG", "C"),
       {"including the monthly account maintenance charge to customers ", "checking account."}},
  };
}

TEST(MembershipApplication, PrintsHeadAgreementAndClosingBlockExactly) {
  for (const PaymentCase& test : PaymentCases()) {
    SCOPED_TRACE(test.name);
    SessionFixture fixture;
    ScriptReady(fixture, test.record);
    PrintMembershipApplication(fixture.console, fixture.printer, test.record);
    EXPECT_EQ(fixture.Printed(), ExpectedApplication(test.record, test.paymentLines));
    // Not implied by the comparison above: the expected clauses come from the printing code, so a
    // password inside them would match on both sides.
    EXPECT_EQ(fixture.Printed().find(kPassword), std::string::npos);
    // The one scripted key must be used up, which shows that the prompt really took it.
    EXPECT_EQ(fixture.console.KeysLeft(), 0u);
  }
}

// Measures the clauses too, which the exact comparison takes as they come. The bound is inclusive,
// as a line of exactly 75 characters is allowed.
TEST(MembershipApplication, NoPrintedLineIsLongerThanTheWidth) {
  for (const PaymentCase& test : PaymentCases()) {
    SCOPED_TRACE(test.name);
    SessionFixture fixture;
    ScriptReady(fixture, test.record);
    PrintMembershipApplication(fixture.console, fixture.printer, test.record);
    for (const std::string& line : PrintedLines(fixture.Printed())) {
      EXPECT_LE(line.size(), 75u) << line;
    }
  }
}

// Index of the first printed line equal to `text`, or the line count.
std::size_t Find(const std::vector<std::string>& lines, const std::string& text) {
  // A missing text yields lines.size(), so callers compare the result with the count before they
  // index. The same value serves to assert that a line is absent.
  std::size_t index = 0;
  while (index < lines.size() && lines[index] != text) ++index;
  return index;
}

TEST(MembershipApplication, LayoutAtTheWidth) {
  // With its trailing blank this clause line is exactly 75 characters, so the printer's own line
  // end accounts for one of the two empty lines expected after it.
  const std::string clause13 =
      "13. AMENDMENTS.  Any amendments to this agreement shall render it invalid. ";
  {
    SCOPED_TRACE("REG company line, then an empty line before \"and\"");
    SessionFixture fixture;
    ScriptReady(fixture, MakeRecord("REG", "C"));
    PrintMembershipApplication(fixture.console, fixture.printer, MakeRecord("REG", "C"));
    const auto lines = PrintedLines(fixture.Printed());
    const std::size_t at =
        Find(lines, "Netmeridian Communications Incorporated (referred hereinafter as 'Company')");
    // Fails before an out-of-range access if the company line is missing. A failed ASSERT leaves
    // the whole test, so the "LT" block below would not run either.
    ASSERT_LT(at + 2, lines.size());
    EXPECT_EQ(lines[at].size(), 75u);
    EXPECT_EQ(lines[at + 1], "");
    EXPECT_EQ(lines[at + 2], "and");
    // Adds to the trace above and does not replace it, so failures from here to the end of the
    // block show both texts.
    SCOPED_TRACE("REG: two empty lines between modem line and signature line");
    const std::size_t modem = Find(lines, "Modem Type: Hayes Smartmodem 2400    Baud rate: 2400");
    ASSERT_LT(modem + 3, lines.size());
    EXPECT_EQ(lines[modem + 1], "");
    EXPECT_EQ(lines[modem + 2], "");
    EXPECT_EQ(lines[modem + 3], "Customer agrees: ____________________________ (sign here)");
    // Equal to the line count means not found: the consent sentence before the signature is
    // expected for "LT" only.
    EXPECT_EQ(Find(lines, "Customer agrees with these terms and conditions:"), lines.size());
  }
  {
    SCOPED_TRACE("LT: longest occupation line whole; two empty lines before the plan");
    SessionFixture fixture;
    const ApplicantRecord record = MakeRecord("LT", "V", "60");
    ScriptReady(fixture, record);
    PrintMembershipApplication(fixture.console, fixture.printer, record);
    const auto lines = PrintedLines(fixture.Printed());
    const std::size_t occupation =
        Find(lines, "Occupation: SOFTWARE QUALITY ANALYST    Social Security Number: 123456789");
    ASSERT_LT(occupation + 1, lines.size());
    // The label takes 12, the occupation 24, the next label with its four blanks 28 and the number
    // 9, which makes 73, two short of the width.
    EXPECT_EQ(lines[occupation].size(), 73u);
    EXPECT_EQ(lines[occupation + 1], "agree as follows:");
    const std::size_t plan = Find(
        lines, "Account type selected: Up to 60 hours for $60.00 per month. $3.00 per hour");
    ASSERT_LT(plan, lines.size());
    // The index is unsigned, so plan - 3 would wrap around to a huge value for a match in the
    // first three lines.
    ASSERT_GE(plan, 3u);
    EXPECT_EQ(lines[plan - 3], clause13);
    EXPECT_EQ(lines[plan - 2], "");
    EXPECT_EQ(lines[plan - 1], "");
  }
}

TEST(MembershipApplication, FieldsArePrintedExactlyAsHeld) {
  // Empty, blank-padded and shortened values must go through as they are, with nothing trimmed,
  // filled in or left out.
  ApplicantRecord record = MakeRecord("REG", "V");
  record.streetAddress = "";
  record.workPhone = "";
  record.cityStateZip = "  albuquerque nm  87110 ";
  record.cardExpiry = "1";
  SessionFixture fixture;
  ScriptReady(fixture, record);
  PrintMembershipApplication(fixture.console, fixture.printer, record);
  const auto lines = PrintedLines(fixture.Printed());
  const std::size_t name = Find(lines, "JANE Q PUBLIC");
  ASSERT_LT(name + 3, lines.size());
  // The empty street still takes up its line, so the city stands two lines below the name. The
  // empty work number likewise keeps its label.
  EXPECT_EQ(lines[name + 1], "");
  EXPECT_EQ(lines[name + 2], "  albuquerque nm  87110 ");
  EXPECT_EQ(lines[name + 3], "5055550123(home)   (work)");
  EXPECT_LT(Find(lines, "VISA Account: 4111111111111111  Expires: 1"), lines.size());
}

// Each field goes to the printer as an item of its own, so the width rule
// breaks a line before an item that would not fit: values longer than the
// form lets through show where those boundaries are.
TEST(MembershipApplication, EachFieldIsAPrinterItemOfItsOwn) {
  ApplicantRecord record = MakeRecord("REG", "C");
  // "Occupation: " and 50 letters fill 62 columns. The next label needs 28 more, 90 in all, so it
  // moves to the following line whole, with its four leading blanks.
  record.occupation = std::string(50, 'O');
  record.modemBrand = std::string(58, 'M');  // with the blanks: 74 columns
  SessionFixture fixture;
  ScriptReady(fixture, record);
  PrintMembershipApplication(fixture.console, fixture.printer, record);
  const auto lines = PrintedLines(fixture.Printed());
  const std::size_t occupation = Find(lines, "Occupation: " + record.occupation);
  ASSERT_LT(occupation + 1, lines.size());
  EXPECT_EQ(lines[occupation + 1], "    Social Security Number: 123456789");
  // Here the four blanks stay on the first line, 12 + 58 + 4 = 74 columns, and "Baud rate: " with
  // its 11 breaks to the next.
  const std::size_t modem = Find(lines, "Modem Type: " + record.modemBrand + "    ");
  ASSERT_LT(modem + 1, lines.size());
  EXPECT_EQ(lines[modem + 1], "Baud rate: 2400");
}

TEST(MembershipApplication, PasswordIsPrintedNowhere) {
  for (const std::string password : {"Q7Z", "PASSWORD9", "ZZZZZZZZZ"}) {
    // Taken by value, because the record's password is replaced below.
    for (PaymentCase test : PaymentCases()) {
      SCOPED_TRACE(std::string(test.name) + " / " + password);
      test.record.networkPassword = password;
      SessionFixture fixture;
      ScriptReady(fixture, test.record);
      PrintMembershipApplication(fixture.console, fixture.printer, test.record);
      EXPECT_EQ(fixture.Printed().find(password), std::string::npos);
    }
  }
}

// At the wait: the width is not yet used, the screen is cleared and shows
// only the prompt; afterwards the prompt stays and no applicant data shows.
TEST(MembershipApplication, ReadyPromptOnACleanScreenBeforeAnythingIsPrinted) {
  for (const char* accountType : {"LT", "REG"}) {
    SCOPED_TRACE(accountType);
    SessionFixture fixture;
    const ApplicantRecord record = MakeRecord(accountType, "V", "30");
    // This text alone would not reveal a missing clear, since the longer prompt covers its 23
    // characters in row 1; the word in row 20 would.
    fixture.console.PrintLine("left over from the form");
    fixture.console.Locate(20, 30);
    fixture.console.PrintText("more");
    bool waited = false;
    fixture.console.onWait = [&](const ScreenModel& screen) {
      // Only the first wait is checked.
      if (waited) return;
      waited = true;
      EXPECT_EQ(fixture.Printed(), "");
      EXPECT_EQ(RowTrimmed(screen, 1), kPrompt);
      for (int row = 2; row <= 25; ++row) EXPECT_EQ(RowTrimmed(screen, row), "") << row;
      const bool leisureTime = std::string(accountType) == "LT";
      // ReadLine reads on the prompt's row; the Regular prompt is a whole line.
      EXPECT_EQ(screen.cursor.row, leisureTime ? 1 : 2);
      EXPECT_EQ(screen.cursor.column, leisureTime ? static_cast<int>(kPrompt.size()) + 1 : 1);
    };
    ScriptReady(fixture, record);
    PrintMembershipApplication(fixture.console, fixture.printer, record);
    // Without this the test would pass even if the hook, and the expectations inside it, never
    // ran.
    EXPECT_TRUE(waited);
    EXPECT_FALSE(fixture.Printed().empty());
    EXPECT_EQ(RowTrimmed(fixture.Screen(), 1), kPrompt);
    for (int row = 2; row <= 25; ++row) EXPECT_EQ(RowTrimmed(fixture.Screen(), row), "") << row;
  }
}

TEST(MembershipApplication, LeisureTimeWaitEndsOnlyOnEnter) {
  const ApplicantRecord record = MakeRecord("LT", "C", "30");
  {
    SCOPED_TRACE("no Enter: still waiting, nothing printed");
    SessionFixture fixture;
    // Letters, Escape, an extended key and a blank must all leave the wait open, so the script
    // runs out and the exception comes before any printing.
    fixture.console.Type("abc").Press(keys::Ordinary(keys::kEscape));
    fixture.console.PressExtended(keys::kScanF1).Type(" ");
    EXPECT_THROW(PrintMembershipApplication(fixture.console, fixture.printer, record), KeyScriptExhausted);
    EXPECT_EQ(fixture.Printed(), "");
  }
  {
    SCOPED_TRACE("typed text is echoed, then dropped at Enter");
    SessionFixture fixture;
    fixture.console.Type("go now").Press(keys::Ordinary(keys::kEnter)).Type("Q");
    PrintMembershipApplication(fixture.console, fixture.printer, record);
    EXPECT_EQ(fixture.console.KeysLeft(), 1u);  // the key after Enter is not taken
    EXPECT_EQ(RowTrimmed(fixture.Screen(), 1), kPrompt + "go now");
    // The typed text must leave no trace in the printout either.
    EXPECT_EQ(fixture.Printed(), ExpectedApplication(record, {"to customers checking account."}));
  }
}

TEST(MembershipApplication, RegularWaitEndsOnAnyKey) {
  const ApplicantRecord record = MakeRecord("REG", "C");
  const std::vector<std::string> paymentLines = {
      "including the monthly account maintenance charge to customers ", "checking account."};
  struct KeyCase {
    const char* name;
    std::string key;
  };
  const std::vector<KeyCase> cases = {
      {"letter", "x"},
      {"Enter", keys::Ordinary(keys::kEnter)},
      {"Escape", keys::Ordinary(keys::kEscape)},
      {"extended F1", keys::Extended(keys::kScanF1)},
      {"extended Down", keys::Extended(keys::kScanDown)},
  };
  for (const KeyCase& test : cases) {
    SCOPED_TRACE(test.name);
    SessionFixture fixture;
    fixture.console.Press(test.key).Type("Q");
    PrintMembershipApplication(fixture.console, fixture.printer, record);
    EXPECT_EQ(fixture.console.KeysLeft(), 1u);  // only the one key is taken
    EXPECT_EQ(fixture.console.Waits(), 1);
    // The prompt ends its line here, so an echoed key would land in row 2.
    EXPECT_EQ(RowTrimmed(fixture.Screen(), 2), "");  // the key is not echoed
    EXPECT_EQ(fixture.Printed(), ExpectedApplication(record, paymentLines));
  }
  // With no key scripted the wait itself throws, which shows that printing does not start before a
  // key is taken.
  SessionFixture fixture;
  EXPECT_THROW(PrintMembershipApplication(fixture.console, fixture.printer, record), KeyScriptExhausted);
  EXPECT_EQ(fixture.Printed(), "");
}

}  // namespace
}  // namespace netmeridian
