#include "signup/signup_sequence.h"

#include <string>

#include "forms/keep_this_form.h"
#include "forms/membership_application.h"
#include "info/information_screens.h"
#include "input/input_field.h"
#include "shell/program_exit.h"
#include "shell/screen_furniture.h"
#include "signup/account_descriptions.h"
#include "signup/applicant_form.h"

namespace netmeridian {

namespace {

// The closing screen of both sequences: the banner stays in view after the
// program has ended.
[[noreturn]] void EndWithBanner(Console& console) {
  console.ClearScreen();
  DrawBanner(console);
  throw ProgramExit{kExitNormal, {}, ExitReason::kSignupComplete};
}

// The Regular sequence shows the banner while the keep-this-form sheet
// prints; the Leisure Time sequence leaves the ready prompt in view.
[[noreturn]] void RunSequence(Session& session, bool leisureTime) {
  Console& console = session.console;
  if (leisureTime) {
    ShowLeisureTimeAccountInfo(console);
  } else {
    ShowRegularAccountInfo(console);
  }
  ConfirmProceed(console);
  FillApplicantForm(console, session.printer, session.record);
  PrintMembershipApplication(console, session.printer, session.record);
  if (!leisureTime) {
    console.ClearScreen();
    DrawBanner(console);
  }
  PrintKeepThisForm(console, session.printer, session.record);
  EndWithBanner(console);
}

}  // namespace

void ChooseAccountType(Console& console, ApplicantRecord& record) {
  // Both questions answer into one variable, so the "N" test below catches
  // a "N" to either of them.
  std::string lastAnswer;
  for (;;) {
    console.Locate(12, 1);
    console.PrintLine("");
    console.PrintText("Do you live within a local telephone call of one of these cities? ");
    lastAnswer = AskYesNo(console);
    if (lastAnswer == "Y") {
      console.PrintLine("");
      console.PrintLine("");
      console.PrintLine("You may apply for either a Leisure Time Account or Regular Account.");
      console.PrintLine("");
      console.PrintText("Do you prefer a Leisure Time Account? ");
      lastAnswer = AskYesNo(console);
      if (lastAnswer == "Y") {
        record.accountType = "LT";
        return;
      }
    }
    if (lastAnswer == "N") {
      record.accountType = "REG";
      return;
    }
    // A blank answer to either question starts again at the first one, on
    // row 13; what an earlier pass wrote on rows 15 and 17 stays in view.
  }
}

void RunSignup(Session& session) {
  Console& console = session.console;
  console.ClearScreen();
  // The service description that could flash up here for a moment is not
  // drawn at all: the eligibility screen clears the screen at once, so it
  // could not be read, and nothing after it depends on it.
  ShowLeisureTimeEligibility(console);
  ChooseAccountType(console, session.record);

  if (session.record.accountType == "REG") RunSequence(session, false);
  if (session.record.accountType == "LT") RunSequence(session, true);
  // The decision gives one of the two; should it ever not, the signup still
  // ends the program rather than return to the menu.
  EndWithBanner(console);
}

}  // namespace netmeridian
