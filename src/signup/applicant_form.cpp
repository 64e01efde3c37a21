#include "signup/applicant_form.h"

#include <string>
#include <string_view>

#include "input/input_field.h"
#include "shell/key_wait.h"
#include "shell/program_exit.h"
#include "shell/screen_furniture.h"
#include "shell/text_helpers.h"
#include "signup/help_area.h"

namespace netmeridian {

namespace {

constexpr HelpBlock kNameHelp{
    "Netmeridian offers accounts to individuals only. Company or BBS names",
    "are not acceptable. Please enter your first name, middle initial, and", "last name."};
constexpr HelpBlock kAddressHelp{
    "Agreements are acceptable with street addresses only. Do NOT enter a",
    "Post Office Box number.", ""};
constexpr HelpBlock kSocialSecurityHelp{
    "Since Netmeridian offers virtually unlimited credit to its customers,",
    "we must check your credit record to determine your credit worthiness.",
    "To do this, we need your social security number."};
constexpr HelpBlock kPasswordHelp{
    "Please select a password for use with the network. This password may",
    "consist of up to nine uppercase alphanumeric characters.", ""};
constexpr HelpBlock kNoHelp{"", "", ""};
constexpr HelpBlock kPaymentHelp{
    "Netmeridian offers you the ability to pay for your network charges",
    "using either VISA, MasterCard or by authorizing us to debit the",
    "charges from your checking account. Enter 'V', 'M' or 'C'."};
constexpr HelpBlock kCardholderHelp{"Please enter the cardholder name stamped in card", "", ""};
constexpr HelpBlock kHoursHelp{"You may select 30 hours for $30.00 or 60 hours for $60.00.", "",
                               ""};
constexpr HelpBlock kBaudRateHelp{"Baud rate of modem you will be using  (for our info only)", "",
                                  ""};
constexpr HelpBlock kModemBrandHelp{"Brand of modem (for our info only)", "", ""};

const std::string kNameMask(24, '@');
const std::string kTextMask(24, '#');
const std::string kModemBrandMask(23, '#');
const std::string kCardNumberMask(16, '9');
constexpr std::string_view kPhoneMask = "(999) 999-9999";
constexpr std::string_view kSocialSecurityMask = "999-99-9999";
constexpr std::string_view kPasswordMask = "#########";
constexpr std::string_view kPaymentMask = "@";
constexpr std::string_view kExpiryMask = "99/99";
constexpr std::string_view kHoursMask = "99";
constexpr std::string_view kBaudRateMask = "####";

// Every field starts blank, also when a loop asks it again. The ending key
// is not read: whichever key ends the field completes it.
std::string AskAt(Console& console, int row, int column, std::string_view mask) {
  console.Locate(row, column);
  return AskField(console, mask);
}

void ShowPrinterWarning(Console& console) {
  console.ClearScreen();
  console.PrintLine("");
  console.PrintLine("Please make sure that your printer has paper in it and is turned on.");
  console.PrintLine("You will be prompted for some answers about yourself and a members agreement");
  console.PrintLine("will be printed.");
  WaitForKey(console);  // no prompt: any key goes on
}

// Asked until the applicant confirms it; only the last password is kept.
void AskPassword(Console& console, ApplicantRecord& record) {
  for (;;) {
    ShowHelpBlock(console, kPasswordHelp);
    record.networkPassword = AsciiUpperCased(AskAt(console, 10, 44, kPasswordMask));
    ShowHelpBlock(console, kNoHelp);
    console.Locate(kHelpFirstRow, 1);
    console.PrintText("Is this password okay? ");
    if (AskYesNo(console) == "Y") return;
  }
}

// Asked in the same cell, under the same help, until it is V, M or C.
void AskPaymentMethod(Console& console, ApplicantRecord& record) {
  ShowHelpBlock(console, kPaymentHelp);
  for (;;) {
    record.paymentMethod = AsciiUpperCased(AskAt(console, 11, 20, kPaymentMask));
    const std::string& method = record.paymentMethod;
    if (method == "V" || method == "M" || method == "C") return;
  }
}

// The payment help stays for the number and the expiry date. The record
// has one name field, so the cardholder replaces the name asked first.
void AskCardDetails(Console& console, ApplicantRecord& record) {
  record.cardNumber = AskAt(console, 12, 20, kCardNumberMask);
  record.cardExpiry = AskAt(console, 13, 20, kExpiryMask);
  ShowHelpBlock(console, kCardholderHelp);
  record.applicantName = AsciiUpperCased(AskAt(console, 13, 44, kNameMask));
}

// In two cells of "99" only the texts "30" and "60" have these values, so
// comparing the text is comparing the number.
void AskHoursPlan(Console& console, ApplicantRecord& record) {
  for (;;) {
    ShowHelpBlock(console, kHoursHelp);
    record.hoursPlan = AskAt(console, 14, 20, kHoursMask);
    if (record.hoursPlan == "30" || record.hoursPlan == "60") return;
  }
}

}  // namespace

void ConfirmProceed(Console& console) {
  console.PrintLine("");
  console.PrintText("Would you like to proceed with the signup process (Y/N) ? ");
  if (AskYesNo(console) == "N") throw ProgramExit{kExitNormal, {}, ExitReason::kDeclinedToProceed};
}

void FillApplicantForm(Console& console, Printer& printer, ApplicantRecord& record) {
  ShowPrinterWarning(console);
  printer.PrinterCheck();
  console.ClearScreen();
  DrawFormFrame(console);

  ShowHelpBlock(console, kNameHelp);
  record.applicantName = AsciiUpperCased(AskAt(console, 4, 20, kNameMask));
  ShowHelpBlock(console, kAddressHelp);
  // The address help stays for the city, the telephones and the occupation.
  record.streetAddress = AsciiUpperCased(AskAt(console, 5, 20, kTextMask));
  record.cityStateZip = AsciiUpperCased(AskAt(console, 6, 20, kTextMask));
  record.homePhone = AskAt(console, 7, 20, kPhoneMask);
  record.workPhone = AskAt(console, 8, 20, kPhoneMask);
  record.occupation = AsciiUpperCased(AskAt(console, 9, 20, kTextMask));
  ShowHelpBlock(console, kSocialSecurityHelp);
  record.socialSecurityNumber = AskAt(console, 10, 20, kSocialSecurityMask);

  AskPassword(console, record);
  AskPaymentMethod(console, record);
  // A checking-account payment leaves cardNumber and cardExpiry empty and
  // the name of the first field in place.
  if (record.paymentMethod != "C") AskCardDetails(console, record);
  // A Regular account has no hours plan; hoursPlan stays empty.
  if (AsciiUpperCased(record.accountType) == "LT") AskHoursPlan(console, record);

  ShowHelpBlock(console, kBaudRateHelp);
  record.modemBaudRate = AskAt(console, 15, 20, kBaudRateMask);
  ShowHelpBlock(console, kModemBrandHelp);
  record.modemBrand = AskAt(console, 16, 20, kModemBrandMask);
}

}  // namespace netmeridian
