#include "forms/membership_application.h"

#include <string_view>

#include "forms/agreement_printout.h"
#include "forms/printed_form.h"

namespace netmeridian {

namespace {

constexpr int kFormWidth = 75;
constexpr std::string_view kReadyPrompt = "Please press return when ready to print your agreement.";
// Ends condensed printing on the common dot-matrix printers.
constexpr std::string_view kDc2 = "\x12";

// The prompt stays on the screen while the printout runs.
void WaitUntilReady(Console& console, bool leisureTime) {
  if (leisureTime) {
    // Whatever is typed is echoed and dropped; only Enter goes on.
    (void)console.ReadLine(kReadyPrompt);
  } else {
    console.PrintLine(kReadyPrompt);
    (void)console.NextKey();
  }
}

// The payment account, item by item, then the line end. A method other than
// "M", "V" or "C" leaves the line without an account.
void PrintPaymentPhrase(Printer& printer, const ApplicantRecord& record) {
  if (record.paymentMethod == "M") {
    PrintItemsLine(printer, {"MasterCard Account: ", record.cardNumber, "  Expires: ",
                             record.cardExpiry});
  } else if (record.paymentMethod == "V") {
    PrintItemsLine(printer,
                   {"VISA Account: ", record.cardNumber, "  Expires: ", record.cardExpiry});
  } else if (record.paymentMethod == "C") {
    printer.PrinterPrintLine("checking account.");
  } else {
    printer.PrinterPrintLine("");
  }
}

// The parties, the applicant's data and the payment authorisation. Fields go
// out as items of their own, exactly as the record holds them.
void PrintHead(Printer& printer, const ApplicantRecord& record, bool leisureTime) {
  auto line = [&](std::string_view text) { printer.PrinterPrintLine(text); };

  line("  N E T M E R I D I A N   M E M B E R S H I P   A P P L I C A T I O N");
  if (leisureTime) line("              L e i s u r e   T i m e   A c c o u n t");
  line("");
  if (leisureTime) {
    line("Netmeridian Communications Incorporated (referred hereinafter as ");
    line("'Company' and");
  } else {
    // Exactly the line width: the printer leaves an empty line before "and".
    line("Netmeridian Communications Incorporated (referred hereinafter as 'Company')");
    line("and");
  }
  line("");
  line(record.applicantName);
  line(record.streetAddress);
  line(record.cityStateZip);
  PrintItemsLine(printer, {record.homePhone, "(home)   ", record.workPhone, "(work)"});
  PrintItemsLine(printer, {"Occupation: ", record.occupation, "    Social Security Number: ",
                           record.socialSecurityNumber});
  line("agree as follows:");
  line("");
  line("Company agrees to permit customer to use the Netmeridian service on the");
  line("Netmeridian network, and other networks that it may utilize, so that ");
  line("customer may connect with remote computer systems connected to the ");
  line("Netmeridian service.");
  line("");
  line("Customer, by signing this agreement, acknowledges that he/she is aware ");
  line("of the charges for the use of this service and has determined that there ");
  line("is a local network access telephone number within local dialing distance.");
  line("");
  line("Customer authorizes company to charge all accrued network charges, ");
  if (leisureTime) {
    printer.PrinterPrintText("to customers ");
  } else {
    line("including the monthly account maintenance charge to customers ");
  }
  PrintPaymentPhrase(printer, record);
  line("");
  line("Customer agrees with the following terms and conditions:");
  line("");
}

// The hours plan (Leisure Time only), the modem and the signature lines.
void PrintClosingBlock(Printer& printer, const ApplicantRecord& record, bool leisureTime) {
  auto line = [&](std::string_view text) { printer.PrinterPrintLine(text); };

  if (leisureTime) {
    if (record.hoursPlan == "30") {
      line("Account type selected: Up to 30 hours for $30.00 per month. $3.00 per hour");
      line("for all hours used per month over 30.");
    } else if (record.hoursPlan == "60") {
      line("Account type selected: Up to 60 hours for $60.00 per month. $3.00 per hour");
      line("for all hours used per month over 60.");
    }
    line("");
  }
  PrintItemsLine(printer, {"Modem Type: ", record.modemBrand, "    ", "Baud rate: ",
                           record.modemBaudRate});
  line("");
  if (leisureTime) {
    line("Customer agrees with these terms and conditions:");
    line("");
  }
  line("");
  line("Customer agrees: ____________________________ (sign here)");
  line("");
  line(leisureTime ? "Date:            _________________________"
                   : "Date signed:     ____________________________");
  line("");
}

}  // namespace

void PrintMembershipApplication(Console& console, Printer& printer, const ApplicantRecord& record) {
  // Anything but "LT" prints the Regular variant, as the agreement does.
  const bool leisureTime = record.accountType == "LT";
  printer.PrinterSetWidth(kFormWidth);

  console.ClearScreen();
  WaitUntilReady(console, leisureTime);

  if (leisureTime) printer.PrinterPrintText(kDc2);  // the title follows on its line
  PrintHead(printer, record, leisureTime);
  PrintAgreementClauses(printer, record.accountType);
  PrintClosingBlock(printer, record, leisureTime);
}

}  // namespace netmeridian
