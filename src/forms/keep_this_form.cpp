/*
 * Prints the applicant's mailing instructions and chosen password on a separate sheet, then clears
 * the screen. Fixed text goes out a whole line at a time, while lines holding record or settings
 * values go through PrintItemsLine piece by piece. No width is set here, so the printer's current
 * one applies.
 */
#include "forms/keep_this_form.h"

#include "forms/printed_form.h"
#include "shell/settings.h"

namespace netmeridian {

namespace {
constexpr std::string_view kQuote = "\"";
// Puts the address lines under the company name of "3. MAIL TO: ...".
constexpr std::string_view kAddressIndent = "            ";
}  // namespace

void PrintKeepThisForm(Console& console, Printer& printer, const ApplicantRecord& record) {
  const settings::MailingAddress& address = settings::companyMailingAddress;
  auto line = [&](std::string_view text) { printer.PrinterPrintLine(text); };

  // Always a fresh page, wherever the application ended.
  PrintPageBreak(printer);
  line("      K E E P   T H I S   F O R M  --  D O   N O T   M A I L");
  line("");
  // The password is printed again further down from the same field, so the two places agree.
  PrintItemsLine(printer, {"Password selected: ", record.networkPassword});
  line("");
  line("Instructions for mailing:");
  line("");
  line("1. If your selected payment method is by checking account debit,");
  PrintItemsLine(printer, {"please enclose two checks: One check marked ", kQuote, "VOID", kQuote,
                           " so that we can"});
  line("debit your monthly charges to your banking account and another check");
  line("for $10.00 made payable to Netmeridian for your signup fee. If your");
  line("selected payment method is by credit card, your signup fee will be");
  line("charged to your credit card.");
  line("");
  line("2. Please sign and date the members application at the bottom of the");
  line("form.");
  line("");
  line("3. MAIL TO: Netmeridian Communications Inc.");
  // The indent is 12 blanks, the length of "3. MAIL TO: ", so the address starts in column 13.
  PrintItemsLine(printer, {kAddressIndent, "Post Office Drawer ", address.boxNumber});
  PrintItemsLine(printer,
                 {kAddressIndent, address.city, ", ", address.stateCode, " ", address.zipPlus4});
  line("");
  line("You will be contacted by mail approximately one week after we receive");
  line("your signed agreement. In our letter to you, we will include a network");
  line("User-ID and a Orrery User-ID which will work in conjunction with your");
  // The fixed parts take 56 characters; at a width of 75, a password of 18 makes a line of 74 and
  // still fits.
  PrintItemsLine(printer, {"password: ", kQuote, record.networkPassword, kQuote,
                           " and instructions for utilizing the network."});
  line("");
  line("Please keep this sheet of paper with the password above as we will not");
  line("put the password in our letter to you.");
  line("");
  line("Thank you for selecting Netmeridian!");
  // Ejects the sheet.
  PrintPageBreak(printer);

  // Comes last, so the screen keeps its contents until the printing calls have returned.
  console.ClearScreen();
}

}  // namespace netmeridian
