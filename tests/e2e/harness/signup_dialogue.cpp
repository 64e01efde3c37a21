/*
 * Drives a sign-up dialogue on a terminal screen: each step waits until the screen shows what is
 * expected, and only then sends the next keys. The steps work on a Dialogue, a pair of callbacks
 * for sending and waiting, so the same code serves sessions of different types; the overloads at
 * the end only wrap their session in one. Results chain: the first wait that fails is returned and
 * nothing more is sent. The functions don't navigate back, so each must be called on the screen
 * where the one before it ends: start screen, menu, questions, printer warning, form, ready
 * prompt.
 */
#include "e2e/harness/signup_dialogue.h"

#include <cctype>

#include "e2e/harness/keys.h"

namespace netmeridian::e2e::signup {

namespace {

using HelpBlock = std::array<std::string_view, 3>;

// One string per screen row, without its trailing blanks. A block shorter than three rows is
// filled up with empty strings, which ShowsHelpBlock then demands as blank rows.
constexpr HelpBlock kNameHelp = {
    "Netmeridian offers accounts to individuals only. Company or BBS names",
    "are not acceptable. Please enter your first name, middle initial, and", "last name."};
constexpr HelpBlock kStreetHelp = {
    "Agreements are acceptable with street addresses only. Do NOT enter a",
    "Post Office Box number.", ""};
constexpr HelpBlock kSocialSecurityHelp = {
    "Since Netmeridian offers virtually unlimited credit to its customers,",
    "we must check your credit record to determine your credit worthiness.",
    "To do this, we need your social security number."};
constexpr HelpBlock kPasswordHelp = {
    "Please select a password for use with the network. This password may",
    "consist of up to nine uppercase alphanumeric characters.", ""};
constexpr HelpBlock kPaymentHelp = {
    "Netmeridian offers you the ability to pay for your network charges",
    "using either VISA, MasterCard or by authorizing us to debit the",
    "charges from your checking account. Enter 'V', 'M' or 'C'."};
constexpr HelpBlock kCardholderHelp = {"Please enter the cardholder name stamped in card", "", ""};
constexpr HelpBlock kHoursHelp = {"You may select 30 hours for $30.00 or 60 hours for $60.00.", "",
                                  ""};
constexpr HelpBlock kBaudRateHelp = {"Baud rate of modem you will be using  (for our info only)",
                                     "", ""};
constexpr HelpBlock kModemHelp = {"Brand of modem (for our info only)", "", ""};

std::string UpperCased(std::string text) {
  for (char& character : text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, and a plain char may be negative.
    character = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
  }
  return text;
}

}  // namespace

// The vector's order is the order in which the cursor must visit the fields, since
// FillApplicantForm answers them one after another. A leisure time applicant paying with "V" gets
// 10 + 3 + 1 + 2 = 16 steps; one paying with "C" on another account gets 12.
std::vector<FormStep> FormSteps(const Applicant& applicant, Account account) {
  const std::string payment = UpperCased(applicant.paymentMethod);
  // Only this test ignores case: "v" counts as a card too, but the payment step still types the
  // letter as the applicant gave it. Any other value, an empty one included, leaves out the three
  // card fields.
  const bool card = payment == "V" || payment == "M";
  std::vector<FormStep> steps = {
      {"name", 4, 20, kNameHelp, applicant.name},
      {"street address", 5, 20, kStreetHelp, applicant.streetAddress},
      {"city, state, ZIP", 6, 20, std::nullopt, applicant.cityStateZip},
      // After the "(" of the telephone mask.
      {"home telephone", 7, 21, std::nullopt, applicant.homePhone},
      {"work telephone", 8, 21, std::nullopt, applicant.workPhone},
      {"occupation", 9, 20, std::nullopt, applicant.occupation},
      {"social security number", 10, 20, kSocialSecurityHelp, applicant.socialSecurityNumber},
      {"password", 10, 44, kPasswordHelp, applicant.password},
      // The question stands in the help area, after the "Y/N" of its mask.
      {"password okay", 19, 27, std::nullopt, "Y"},
      {"payment method", 11, 20, kPaymentHelp, applicant.paymentMethod},
  };
  if (card) {
    steps.push_back({"card number", 12, 20, std::nullopt, applicant.cardNumber});
    steps.push_back({"expiry", 13, 20, std::nullopt, applicant.cardExpiry});
    steps.push_back({"cardholder", 13, 44, kCardholderHelp, applicant.cardholder});
  }
  // Pushed between the card fields and the baud rate because its place in the list decides when it
  // is answered. For another account, expecting this field would make the wait for row 14 time
  // out.
  if (account == Account::kLeisureTime) {
    steps.push_back({"hours", 14, 20, kHoursHelp, applicant.hours});
  }
  steps.push_back({"baud rate", 15, 20, kBaudRateHelp, applicant.baudRate});
  steps.push_back({"modem type", 16, 20, kModemHelp, applicant.modemBrand});
  return steps;
}

// The block's lines are filled to 69 columns and the cleared screen is
// blank beyond them, so each row must read as the line and blanks alone.
bool ShowsHelpBlock(const VtermScreen& screen, const HelpBlock& lines) {
  for (int index = 0; index < 3; ++index) {
    std::string expected(lines[static_cast<std::size_t>(index)]);
    // "last name." has 10 characters, so on an 80-column screen it gets 70 blanks. An empty line
    // becomes a whole row of blanks, so text left over from a previous block fails the match.
    expected.resize(static_cast<std::size_t>(screen.Columns()), ' ');
    if (screen.RowText(19 + index) != expected) return false;
  }
  return true;
}

// Both callbacks hold the session by reference, so the Dialogue must not outlive it.
Dialogue DialogueOf(PtySession& session) {
  return {[&session](std::string_view keys) { session.Send(keys); },
          [&session](std::string_view what, const std::function<bool(const VtermScreen&)>& holds) {
            return session.WaitUntil(what, holds);
          }};
}

Dialogue DialogueOf(CallerSession& session) {
  return {[&session](std::string_view keys) { session.Send(keys); },
          [&session](std::string_view what, const std::function<bool(const VtermScreen&)>& holds) {
            return session.WaitUntil(what, holds);
          }};
}

namespace {

::testing::AssertionResult WaitForText(const Dialogue& session, int row, int column,
                                       std::string_view text) {
  // The condition refers to this function's parameters by reference, so it may be used only while
  // this call runs.
  return session.waitUntil(
      "\"" + std::string(text) + "\" at row " + std::to_string(row) + ", column " +
          std::to_string(column),
      [&](const VtermScreen& screen) { return screen.HasTextAt(row, column, text); });
}

}  // namespace

::testing::AssertionResult CursorAt(const Dialogue& session, int row, int column) {
  return session.waitUntil(
      "the cursor at row " + std::to_string(row) + ", column " + std::to_string(column),
      [=](const VtermScreen& screen) {
        // Position alone is not enough: a hidden cursor that happens to stand on the right cell
        // does not count as waiting for input.
        return screen.CursorRow() == row && screen.CursorColumn() == column &&
               screen.CursorVisible();
      });
}

::testing::AssertionResult AnswerAt(const Dialogue& session, int row, int column,
                                    std::string_view answer) {
  ::testing::AssertionResult ready = CursorAt(session, row, column);
  // The result tells only that the cursor was reached, not that the answer was accepted; callers
  // find that out by waiting for what comes next.
  if (ready) session.send(std::string(answer) + std::string(keys::kEnter));
  return ready;
}

::testing::AssertionResult ReachStep(const Dialogue& session, const FormStep& step) {
  const std::string what = "the " + std::string(step.field) + " field at row " +
                           std::to_string(step.row) + ", column " + std::to_string(step.column) +
                           (step.help ? " with its help block" : "");
  // Cursor and help block must hold on the same screen. A step without help says nothing about the
  // help area, so whatever stands there is accepted.
  return session.waitUntil(what, [&](const VtermScreen& screen) {
    return screen.CursorRow() == step.row && screen.CursorColumn() == step.column &&
           screen.CursorVisible() && (!step.help || ShowsHelpBlock(screen, *step.help));
  });
}

::testing::AssertionResult StartSignup(const Dialogue& session) {
  if (::testing::AssertionResult banner = session.waitUntil("the start screen", ShowsBanner);
      !banner) {
    return banner;
  }
  session.send(" ");
  if (::testing::AssertionResult menu =
          session.waitUntil("the menu waiting for a choice", ShowsMenuAwaitingChoice);
      !menu) {
    return menu;
  }
  return ChooseSignup(session);
}

::testing::AssertionResult ChooseSignup(const Dialogue& session) {
  // Sent without waiting, so the menu must already be ready for a choice, as StartSignup makes
  // sure.
  session.send("6\r");
  if (::testing::AssertionResult question = WaitForText(session, 13, 1, kLocalCallQuestion);
      !question) {
    return question;
  }
  // The cursor is left where AnswerUpToThePrinterWarning gives its first answer.
  return CursorAt(session, 13, 70);
}

::testing::AssertionResult ReachPrinterWarning(const Dialogue& session, Account account) {
  ::testing::AssertionResult step = StartSignup(session);
  if (step) step = AnswerUpToThePrinterWarning(session, account);
  return step;
}

::testing::AssertionResult AnswerUpToThePrinterWarning(const Dialogue& session, Account account) {
  ::testing::AssertionResult step = ::testing::AssertionSuccess();
  // The first answer, "Y" or "N", splits the path. Both ways end with the same proceed question,
  // but on row 14 here and on row 20 in the other branch, so the rows can't be shared. Once a wait
  // fails, `step` stays false, the remaining lines are skipped and that first failure is what the
  // caller sees.
  if (account == Account::kLeisureTime) {
    if (step) step = AnswerAt(session, 13, 70, "Y");
    if (step) step = WaitForText(session, 17, 1, kPreferenceQuestion);
    if (step) step = AnswerAt(session, 17, 42, "Y");
    if (step) step = WaitForText(session, 2, 1, "The Netmeridian Leisure Time Account.");
    if (step) step = WaitForText(session, 14, 1, kProceedQuestion);
    if (step) step = AnswerAt(session, 14, 62, "Y");
  } else {
    if (step) step = AnswerAt(session, 13, 70, "N");
    if (step) step = WaitForText(session, 19, 1, kLookUpNowQuestion);
    if (step) step = AnswerAt(session, 19, 35, "N");
    if (step) step = WaitForText(session, 20, 1, kProceedQuestion);
    if (step) step = AnswerAt(session, 20, 62, "Y");
  }
  if (step) step = WaitForText(session, 2, 1, kPrinterWarning);
  return step;
}

::testing::AssertionResult ReachApplicantForm(const Dialogue& session, Account account) {
  ::testing::AssertionResult step = ReachPrinterWarning(session, account);
  // A single key without Enter; the printer warning is known to be up because ReachPrinterWarning
  // waited for its text.
  if (step) session.send("x");
  if (step) step = WaitForText(session, 2, 3, kFormTitle);
  return step;
}

::testing::AssertionResult FillApplicantForm(const Dialogue& session, const Applicant& applicant,
                                             Account account) {
  // ReachStep checks the position before every answer, so a field the program skips, adds or
  // refuses to leave fails under its own name instead of shifting later answers into wrong fields.
  for (const FormStep& step : FormSteps(applicant, account)) {
    if (::testing::AssertionResult reached = ReachStep(session, step); !reached) return reached;
    // An empty answer sends Enter alone.
    session.send(step.answer + std::string(keys::kEnter));
  }
  return WaitForText(session, 1, 1, kReadyPrompt);
}

// Waits for nothing before sending, so the ready prompt must already be on the screen, as it is
// after a successful FillApplicantForm. Leisure time types a word and Enter, the other branch a
// lone Up key.
void AnswerReadyPrompt(const Dialogue& session, Account account) {
  if (account == Account::kLeisureTime) {
    session.send("ready" + std::string(keys::kEnter));
  } else {
    session.send(keys::kUp);
  }
}

::testing::AssertionResult SignUp(const Dialogue& session, const Applicant& applicant,
                                  Account account) {
  ::testing::AssertionResult step = ReachApplicantForm(session, account);
  if (step) step = FillApplicantForm(session, applicant, account);
  // Success means that the answer was sent, not that the program acted on it; a test has to wait
  // for the next screen itself.
  if (step) AnswerReadyPrompt(session, account);
  return step;
}

::testing::AssertionResult CursorAt(PtySession& session, int row, int column) {
  // The temporary Dialogue lives until the call returns, which is long enough because the wait
  // ends within it.
  return CursorAt(DialogueOf(session), row, column);
}
::testing::AssertionResult AnswerAt(PtySession& session, int row, int column,
                                    std::string_view answer) {
  return AnswerAt(DialogueOf(session), row, column, answer);
}
::testing::AssertionResult ReachStep(PtySession& session, const FormStep& step) {
  return ReachStep(DialogueOf(session), step);
}
::testing::AssertionResult StartSignup(ProgramSession& session) {
  return StartSignup(DialogueOf(session));
}
::testing::AssertionResult ChooseSignup(ProgramSession& session) {
  return ChooseSignup(DialogueOf(session));
}
::testing::AssertionResult ReachPrinterWarning(ProgramSession& session, Account account) {
  return ReachPrinterWarning(DialogueOf(session), account);
}
::testing::AssertionResult AnswerUpToThePrinterWarning(ProgramSession& session, Account account) {
  return AnswerUpToThePrinterWarning(DialogueOf(session), account);
}
::testing::AssertionResult ReachApplicantForm(ProgramSession& session, Account account) {
  return ReachApplicantForm(DialogueOf(session), account);
}
::testing::AssertionResult FillApplicantForm(PtySession& session, const Applicant& applicant,
                                             Account account) {
  return FillApplicantForm(DialogueOf(session), applicant, account);
}
void AnswerReadyPrompt(PtySession& session, Account account) {
  AnswerReadyPrompt(DialogueOf(session), account);
}
::testing::AssertionResult SignUp(ProgramSession& session, const Applicant& applicant,
                                  Account account) {
  return SignUp(DialogueOf(session), applicant, account);
}

}  // namespace netmeridian::e2e::signup
