#pragma once

#include <string>

namespace netmeridian {

// The applicant's answers. It exists once for the whole run: the signup
// fills it, the printed forms only read it, and nothing stores it.
struct ApplicantRecord {
  std::string applicantName;         // for a card payment, the cardholder
  std::string streetAddress;
  std::string cityStateZip;
  std::string homePhone;             // the digits typed, without the mask
  std::string workPhone;
  std::string occupation;
  std::string socialSecurityNumber;
  std::string networkPassword;       // printed only on the keep-this-form sheet
  std::string paymentMethod;         // "V", "M" or "C"
  std::string cardNumber;
  std::string cardExpiry;            // MMYY as typed, without the slash
  std::string accountType;           // "LT" or "REG"
  std::string hoursPlan;             // "30" or "60"; empty for Regular
  std::string modemBaudRate;
  std::string modemBrand;
};

}  // namespace netmeridian
