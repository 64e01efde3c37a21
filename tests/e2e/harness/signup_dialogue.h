#pragma once

// The keys an applicant types through a whole signup, step by step, and
// the screens each step waits for.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/harness/caller_session.h"
#include "e2e/harness/program_session.h"

namespace netmeridian::e2e::signup {

inline constexpr std::string_view kLocalCallQuestion =
    "Do you live within a local telephone call of one of these cities? ";
inline constexpr std::string_view kPreferenceQuestion = "Do you prefer a Leisure Time Account? ";
inline constexpr std::string_view kLookUpNowQuestion = "Would you like to do this now? ";
inline constexpr std::string_view kProceedQuestion =
    "Would you like to proceed with the signup process (Y/N) ? ";
inline constexpr std::string_view kPrinterWarning =
    "Please make sure that your printer has paper in it and is turned on.";
inline constexpr std::string_view kFormTitle =
    "The following information is required to create an account";
inline constexpr std::string_view kPasswordQuestion = "Is this password okay? ";
inline constexpr std::string_view kReadyPrompt =
    "Please press return when ready to print your agreement.";

enum class Account { kLeisureTime, kRegular };

// The answers of one applicant, as typed.
struct Applicant {
  std::string name;
  std::string streetAddress;
  std::string cityStateZip;
  std::string homePhone;  // the digits only; the mask shows the rest
  std::string workPhone;
  std::string occupation;
  std::string socialSecurityNumber;
  std::string password;
  std::string paymentMethod;  // "v", "M", "C", ...
  std::string cardNumber;     // card payments only
  std::string cardExpiry;     // mmyy, card payments only
  std::string cardholder;     // card payments only
  std::string hours;          // Leisure Time only
  std::string baudRate;
  std::string modemBrand;
};

// One stop of the form: where the cursor waits, the help block shown by
// then (when the step writes one), and what is typed there before Enter.
struct FormStep {
  std::string_view field;
  int row;
  int column;  // the first entry cell, where the cursor rests
  std::optional<std::array<std::string_view, 3>> help;
  std::string answer;
};

// The form's stops in the order they are asked for `applicant`: the card
// fields only for a card payment, the hours only for Leisure Time.
std::vector<FormStep> FormSteps(const Applicant& applicant, Account account);

// What a dialogue needs of a session: keys in, the screen waited on. A
// program on a pty and a door's caller on pipes or a socket both give it.
struct Dialogue {
  std::function<void(std::string_view keys)> send;
  std::function<::testing::AssertionResult(std::string_view what,
                                           const std::function<bool(const VtermScreen&)>& holds)>
      waitUntil;
};
Dialogue DialogueOf(PtySession& session);
Dialogue DialogueOf(CallerSession& session);

::testing::AssertionResult CursorAt(const Dialogue& session, int row, int column);
::testing::AssertionResult CursorAt(PtySession& session, int row, int column);
// Waits for the field at (row, column), then types `answer` and Enter.
::testing::AssertionResult AnswerAt(const Dialogue& session, int row, int column,
                                    std::string_view answer);
::testing::AssertionResult AnswerAt(PtySession& session, int row, int column,
                                    std::string_view answer);
// Waits for the step's field and help block; the help block is compared
// with rows 19 to 21 whole, so nothing of an earlier block may remain.
::testing::AssertionResult ReachStep(const Dialogue& session, const FormStep& step);
::testing::AssertionResult ReachStep(PtySession& session, const FormStep& step);

// Choice 6 and the eligibility screen, up to the first question: from the
// program's start, or from the menu.
::testing::AssertionResult StartSignup(const Dialogue& session);
::testing::AssertionResult StartSignup(ProgramSession& session);
::testing::AssertionResult ChooseSignup(const Dialogue& session);
::testing::AssertionResult ChooseSignup(ProgramSession& session);
// From the program's start through the account questions and the proceed
// question to the printer warning, which waits for its key.
::testing::AssertionResult ReachPrinterWarning(const Dialogue& session, Account account);
::testing::AssertionResult ReachPrinterWarning(ProgramSession& session, Account account);
// As ReachPrinterWarning, the warning answered with a key.
::testing::AssertionResult ReachApplicantForm(const Dialogue& session, Account account);
::testing::AssertionResult ReachApplicantForm(ProgramSession& session, Account account);
// As ReachPrinterWarning, from the first question on.
::testing::AssertionResult AnswerUpToThePrinterWarning(const Dialogue& session, Account account);
::testing::AssertionResult AnswerUpToThePrinterWarning(ProgramSession& session, Account account);
// Every step of the form; succeeds once the ready prompt is shown.
::testing::AssertionResult FillApplicantForm(const Dialogue& session, const Applicant& applicant,
                                             Account account);
::testing::AssertionResult FillApplicantForm(PtySession& session, const Applicant& applicant,
                                             Account account);
// Answers the ready prompt as each variant expects: typed text and Enter
// for Leisure Time, an arrow key for Regular.
void AnswerReadyPrompt(const Dialogue& session, Account account);
void AnswerReadyPrompt(PtySession& session, Account account);
// The whole signup up to and including the answer to the ready prompt.
::testing::AssertionResult SignUp(const Dialogue& session, const Applicant& applicant,
                                  Account account);
::testing::AssertionResult SignUp(ProgramSession& session, const Applicant& applicant,
                                  Account account);

// Rows 19 to 21 as a help block shows `lines`: each filled to 69 columns,
// the rest of the row blank.
bool ShowsHelpBlock(const VtermScreen& screen, const std::array<std::string_view, 3>& lines);

}  // namespace netmeridian::e2e::signup
