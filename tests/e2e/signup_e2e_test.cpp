// The signup as an applicant goes through it on a terminal: the account
// questions, the ways out before any data is asked, whole signups of both
// account types and what they print, and the printer destinations.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "e2e/harness/keys.h"
#include "e2e/harness/program_session.h"
#include "e2e/harness/signup_dialogue.h"
#include "support/temp_folder.h"

namespace netmeridian::e2e::signup {
namespace {

namespace fs = std::filesystem;
using test_support::ReadFileBytes;
using test_support::TempFolder;

// Walks the signup on a virtual terminal and compares the screens and the bytes sent to the
// printer with texts spelled out here. An Applicant supplies the answers, the harness types them
// step by step, and after the program has ended the printout is read and taken apart: head, start
// of the first clause, closing part from clause 13, and the sheet to keep. ExpectedHead and
// IsKeepThisForm hold the fixed wording, so a change of the form's text must be made in them too.
// The printout is read for its contents only after ExitsWith, when it is complete.
constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kFormFeedLine = "\f\r\n";
constexpr std::string_view kSheetTitle =
    "      K E E P   T H I S   F O R M  --  D O   N O T   M A I L";
// The anchor for the closing part: the tests search for it and compare from there on. Clauses
// between the start of the first and this one are not compared. The space at the end belongs to
// the text.
constexpr std::string_view kClause13 =
    "13. AMENDMENTS.  Any amendments to this agreement shall render it invalid. ";

// A card payment for a Leisure Time account. Letters are typed in lower
// case where the form stores them upper-cased; the modem is typed in mixed
// case, which is kept.
Applicant LeisureTimeCardApplicant() {
  Applicant applicant;
  // Differs from the cardholder below on purpose of the check: the printout must carry the
  // cardholder's name as the customer, and with equal names a mix-up would not show.
  applicant.name = "jane q public";
  applicant.streetAddress = "12 main st apt 3b";
  applicant.cityStateZip = "albuquerque nm 87101";
  applicant.homePhone = "5055550123";
  applicant.workPhone = "5055559876";
  applicant.occupation = "pilot";
  applicant.socialSecurityNumber = "123456789";
  // Has letters in lower case, so the test can tell the stored form, ZQX7W3, from what was typed.
  applicant.password = "zqx7w3";
  applicant.paymentMethod = "v";
  applicant.cardNumber = "4111222233334444";
  applicant.cardExpiry = "0627";
  applicant.cardholder = "mary a public";
  applicant.hours = "60";
  applicant.baudRate = "2400";
  applicant.modemBrand = "Hayes Smartmodem";
  return applicant;
}

// A checking-account payment for a Regular account, with no work phone.
Applicant RegularCheckingApplicant() {
  Applicant applicant;
  applicant.name = "John Smith";
  applicant.streetAddress = "400 Elm Ave";
  applicant.cityStateZip = "Santa Fe NM 87501";
  applicant.homePhone = "5055551111";
  applicant.occupation = "teacher";
  applicant.socialSecurityNumber = "987654321";
  applicant.password = "kq4vvx";
  // An upper-case letter here and a lower-case "v" in the other applicant: between them the tests
  // cover both ways of answering. Card fields, hours and work phone stay unset.
  applicant.paymentMethod = "C";
  applicant.baudRate = "9600";
  applicant.modemBrand = "usr courier";
  return applicant;
}

// The head of the application as the printer receives it, up to the empty
// line before the first clause; fields as the record holds them.
struct PrintedHead {
  // The tests fill this by position, so a change in the order of the fields would silently swap
  // values in the expected text.
  std::string name, streetAddress, cityStateZip, phones, occupation, socialSecurityNumber;
  // What follows "to customers", for example "checking account." or "VISA Account:
  // 4111222233334444  Expires: 0627".
  std::string paymentPhrase;
};

// Gives every line a CR LF, the last one too; an empty string makes an empty line. The views may
// point to temporaries built in the call, which live until it is finished, so the text is copied
// into a string of its own.
std::string Lines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (std::string_view line : lines) (text += line) += kCrLf;
  return text;
}

std::string ExpectedHead(Account account, const PrintedHead& head) {
  const bool leisureTime = account == Account::kLeisureTime;
  // Only the Leisure Time printout starts with the byte 0x12. The tests use it to tell the two
  // kinds apart and to find where a second printout begins.
  std::string text = leisureTime ? "\x12" : "";
  text += Lines({"  N E T M E R I D I A N   M E M B E R S H I P   A P P L I C A T I O N"});
  if (leisureTime) {
    text += Lines({"              L e i s u r e   T i m e   A c c o u n t", "",
                   "Netmeridian Communications Incorporated (referred hereinafter as ",
                   "'Company' and"});
  } else {
    // The company line is exactly 75 columns: the printer adds a line end.
    text +=
        Lines({"", "Netmeridian Communications Incorporated (referred hereinafter as 'Company')",
               "", "and"});
  }
  // Several of these lines end in a space, and the comparison is byte for byte: an editor that
  // strips spaces at the end of lines inside the quotes would break it.
  text += Lines({"", head.name, head.streetAddress, head.cityStateZip, head.phones,
                 "Occupation: " + head.occupation +
                     "    Social Security Number: " + head.socialSecurityNumber,
                 "agree as follows:", "",
                 "Company agrees to permit customer to use the Netmeridian service on the",
                 "Netmeridian network, and other networks that it may utilize, so that ",
                 "customer may connect with remote computer systems connected to the ",
                 "Netmeridian service.", "",
                 "Customer, by signing this agreement, acknowledges that he/she is aware ",
                 "of the charges for the use of this service and has determined that there ",
                 "is a local network access telephone number within local dialing distance.", "",
                 "Customer authorizes company to charge all accrued network charges, "});
  // The layouts part here: Leisure Time puts the payment phrase on the same line as "to
  // customers", Regular on a line of its own.
  if (leisureTime) {
    text += Lines({"to customers " + head.paymentPhrase});
  } else {
    text += Lines(
        {"including the monthly account maintenance charge to customers ", head.paymentPhrase});
  }
  text += Lines({"", "Customer agrees with the following terms and conditions:", ""});
  return text;
}

// The keep-this-form sheet, from its form feed to its closing one. The two
// address lines hold the company's mailing address: only their start is
// fixed.
::testing::AssertionResult IsKeepThisForm(std::string_view sheet, std::string_view password) {
  // The sheet is checked from both ends: a fixed top, a fixed bottom, and between them the
  // address, of which only the shape is known. The password must stand in the top and again, in
  // quotation marks, in the bottom.
  const std::string top =
      std::string(kFormFeedLine) +
      Lines({kSheetTitle, "", "Password selected: " + std::string(password), "",
             "Instructions for mailing:", "",
             "1. If your selected payment method is by checking account debit,",
             "please enclose two checks: One check marked \"VOID\" so that we can",
             "debit your monthly charges to your banking account and another check",
             "for $10.00 made payable to Netmeridian for your signup fee. If your",
             "selected payment method is by credit card, your signup fee will be",
             "charged to your credit card.", "",
             "2. Please sign and date the members application at the bottom of the", "form.", "",
             "3. MAIL TO: Netmeridian Communications Inc."});
  const std::string bottom =
      Lines({"", "You will be contacted by mail approximately one week after we receive",
             "your signed agreement. In our letter to you, we will include a network",
             "User-ID and a Orrery User-ID which will work in conjunction with your",
             "password: \"" + std::string(password) +
                 "\" and instructions for utilizing the network.",
             "", "Please keep this sheet of paper with the password above as we will not",
             "put the password in our letter to you.", "",
             "Thank you for selecting Netmeridian!"}) +
      std::string(kFormFeedLine);
  // substr stops at the end of the text, so a sheet that is too short simply differs.
  if (sheet.substr(0, top.size()) != top) {
    return ::testing::AssertionFailure() << "the sheet's top differs:\n"
                                         << ::testing::PrintToString(std::string(sheet));
  }
  // The length comes first. Without it a short sheet could match top and bottom with the same
  // bytes, and the subtraction below would wrap round to a huge number. As the bottom must end the
  // view, anything printed after the closing form feed fails as well.
  if (sheet.size() < top.size() + bottom.size() ||
      sheet.substr(sheet.size() - bottom.size()) != bottom) {
    return ::testing::AssertionFailure() << "the sheet's bottom differs:\n"
                                         << ::testing::PrintToString(std::string(sheet));
  }
  std::string_view address = sheet.substr(top.size(), sheet.size() - top.size() - bottom.size());
  const std::string drawer = std::string(12, ' ') + "Post Office Drawer ";
  const std::size_t firstEnd = address.find(kCrLf);
  // Exactly two lines are allowed: the first starts with 12 spaces and the drawer, the second with
  // 12 spaces, and the second CR LF must be the last two bytes. The order of the conditions
  // matters, since firstEnd may be used only once it is known not to be npos.
  if (address.substr(0, drawer.size()) != drawer || firstEnd == std::string_view::npos ||
      address.substr(firstEnd + 2, 12) != std::string(12, ' ') ||
      address.find(kCrLf, firstEnd + 2) != address.size() - 2) {
    return ::testing::AssertionFailure()
           << "the address lines differ: " << ::testing::PrintToString(std::string(address));
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult EveryLineEndIsCrLf(std::string_view printed) {
  // Looks from both sides: an LF needs a CR before it, a CR needs an LF after it. "a\r\nb" passes,
  // "a\nb" fails at byte 1, and a CR as the very last byte fails too. An empty text passes.
  for (std::size_t index = 0; index < printed.size(); ++index) {
    const bool lineFeed = printed[index] == '\n';
    const bool carriageReturn = printed[index] == '\r';
    if ((lineFeed && (index == 0 || printed[index - 1] != '\r')) ||
        (carriageReturn && (index + 1 == printed.size() || printed[index + 1] != '\n'))) {
      // The excerpt starts up to 40 bytes before the fault and is at most 80 bytes long, enough to
      // find the place in a long printout.
      return ::testing::AssertionFailure()
             << "a lone " << (lineFeed ? "LF" : "CR") << " at byte " << index << " in "
             << ::testing::PrintToString(
                    std::string(printed.substr(index > 40 ? index - 40 : 0, 80)));
    }
  }
  return ::testing::AssertionSuccess();
}

// Readable and writable by its owner only: the printout holds a social
// security number, a card number and a password.
::testing::AssertionResult OwnerOnly(const fs::path& path) {
  // The overload with an error code does not throw, so a failed query becomes an ordinary test
  // failure with its reason.
  std::error_code error;
  const fs::perms permissions = fs::status(path, error).permissions() & fs::perms::mask;
  if (error) return ::testing::AssertionFailure() << path << ": " << error.message();
  // Equality and not a test of single bits: the mode must be 0600 exactly, with no rights for
  // group or others and no special bits.
  if (permissions == (fs::perms::owner_read | fs::perms::owner_write)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << path << " has mode 0" << std::oct << static_cast<unsigned>(permissions);
}

// The last screen of a signup: the banner on rows 1 to 17 and nothing else.
::testing::AssertionResult ShowsClosingBanner(const VtermScreen& screen) {
  // ShowsBanner alone would also accept the start screen, with its prompt on row 23, and the
  // thank-you screen, with its text on row 19. The blank rows from 18 down tell the closing banner
  // from both.
  bool shown = ShowsBanner(screen) && screen.RowIsBlank(1) &&
               screen.HasTextAt(8, 7, "╔" + Repeat("═", 26) + "╗") &&
               screen.HasTextAt(9, 7, "║ Low Cost Alternative For ║") &&
               screen.HasTextAt(13, 7, "╚" + Repeat("═", 26) + "╝");
  for (int row = 18; row <= 25; ++row) shown = shown && screen.RowIsBlank(row);
  if (shown) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "not the banner alone:\n" << screen.Dump();
}

// The account questions and the ways out before the form.

TEST(SignupQuestionsTest, RegularAccountLeadsThroughItsQuestionsToTheNameField) {
  ProgramSession session;
  ASSERT_TRUE(StartSignup(session));
  // Only the word "only" blinks on the eligibility screen.
  const int only = static_cast<int>(session.Screen().RowText(2).find("only ")) + 1;
  // find gives npos when the word is missing, which becomes -1 in an int, and 0 after the
  // addition. This assertion catches that, and it also makes sure that there is a column to the
  // left to look at.
  ASSERT_GT(only, 1) << session.Screen().Dump();
  EXPECT_TRUE(session.Screen().Blink(2, only));
  EXPECT_EQ(session.Screen().Foreground(2, only), 15);
  EXPECT_FALSE(session.Screen().Blink(2, only - 1));
  // The word fills four columns, so this is the space right after it.
  EXPECT_FALSE(session.Screen().Blink(2, only + 4));
  EXPECT_TRUE(session.Screen().HasTextAt(13, 67, "Y/N"));

  session.Send("n\r");
  ASSERT_TRUE(session.WaitForText(2, 1, "Netmeridian Regular Account"));
  // 27 strokes, as many as the heading above has characters.
  EXPECT_TRUE(session.Screen().HasTextAt(3, 1, std::string(27, '-')));
  ASSERT_TRUE(session.WaitForText(19, 1, kLookUpNowQuestion));
  ASSERT_TRUE(AnswerAt(session, 19, 35, "N"));
  ASSERT_TRUE(session.WaitForText(20, 1, kProceedQuestion));
  ASSERT_TRUE(AnswerAt(session, 20, 62, "Y"));

  ASSERT_TRUE(session.WaitForText(2, 1, kPrinterWarning));
  session.Send("x");
  ASSERT_TRUE(session.WaitForText(2, 3, kFormTitle));
  ASSERT_TRUE(CursorAt(session, 4, 20));
  // The empty input field shows as a bar of 24 cells, columns 20 to 43, on background 7; column 44
  // is back on blue.
  for (int column = 20; column <= 43; ++column) {
    EXPECT_EQ(session.Screen().Background(4, column), 7) << "column " << column;
  }
  EXPECT_EQ(session.Screen().Background(4, 44), 1);

  // On the screen the letters stay in lower case while the field is being typed, though the stored
  // name is upper-cased. Two characters from column 20 leave the cursor in column 22.
  session.Send("ab");
  EXPECT_TRUE(session.WaitUntil("ab typed as typed, the cursor after it", [](const auto& screen) {
    return screen.HasTextAt(4, 20, "ab ") && screen.CursorColumn() == 22;
  }));
}

// The eligibility answer decides the path: "Y" offers both account types, and "y" to the
// preference then picks Leisure Time. Its description is shorter than the Regular one, so the
// proceed question stands on row 14 and not on row 20.
TEST(SignupQuestionsTest, LeisureTimeDescriptionIsFollowedByTheProceedQuestionOnRow14) {
  ProgramSession session;
  ASSERT_TRUE(StartSignup(session));
  session.Send("Y\r");
  ASSERT_TRUE(session.WaitForText(
      15, 1, "You may apply for either a Leisure Time Account or Regular Account."));
  ASSERT_TRUE(session.WaitForText(17, 1, kPreferenceQuestion));
  ASSERT_TRUE(AnswerAt(session, 17, 42, "y"));
  ASSERT_TRUE(session.WaitForText(2, 1, "The Netmeridian Leisure Time Account."));
  ASSERT_TRUE(session.WaitForText(14, 1, kProceedQuestion));
  EXPECT_TRUE(CursorAt(session, 14, 62));
}

// Every way out of the signup before the form ends the program normally,
// leaves its last screen and the terminal as found, and prints nothing.
struct SignupEndCase {
  const char* name;
  const char* lookUpNow;  // answer to "Would you like to do this now? "
  // A null pointer means that the question is not reached, because the program has ended already.
  const char* proceed;    // answer to the proceed question, if reached
  // Where the text that was shown last must still stand after the exit.
  int row;
  const char* lastText;
};

TEST(SignupQuestionsTest, LeavingBeforeTheFormEndsTheProgram) {
  const SignupEndCase cases[] = {
      {"look up an access number first", "y", nullptr, 21, "Terminating Program"},
      {"not proceeding", "N", "n", 20, "Would you like to proceed"},
  };
  for (const SignupEndCase& end : cases) {
    SCOPED_TRACE(end.name);
    ProgramSession session;
    ASSERT_TRUE(StartSignup(session));
    // Not eligible, so the program goes straight to the Regular account and its look-up question
    // on row 19.
    session.Send("N\r");
    ASSERT_TRUE(AnswerAt(session, 19, 35, end.lookUpNow));
    if (end.proceed != nullptr) {
      ASSERT_TRUE(AnswerAt(session, 20, 62, end.proceed));
    }
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
    EXPECT_TRUE(session.Screen().HasTextAt(end.row, 1, end.lastText)) << session.Screen().Dump();
    if (end.proceed == nullptr) {
      EXPECT_TRUE(session.Screen().HasTextAt(22, 1, "Run program again to continue with signup."));
    }
    // The question is still on the screen: the program leaves without clearing what was shown.
    EXPECT_TRUE(session.Screen().HasTextAt(19, 1, kLookUpNowQuestion));
    EXPECT_TRUE(session.Screen().CursorVisible());
    EXPECT_TRUE(SettingsRestored(session));
    // Both cases leave before the form, so not even a leading control byte may have been sent to
    // the printer.
    EXPECT_EQ(session.PrinterOutput(), "");
  }
}

// Whole signups through the real binary.

TEST(WholeSignupTest, LeisureTimeCardSignupPrintsTheApplicationAndTheSheet) {
  const Applicant applicant = LeisureTimeCardApplicant();
  ProgramSession session;
  ASSERT_TRUE(ReachApplicantForm(session, Account::kLeisureTime));
  // A reference, not a copy: the same name shows the current screen at each later check, down to
  // the last one after the exit.
  const VtermScreen& screen = session.Screen();

  // The frame with its labels, the value columns free.
  EXPECT_TRUE(screen.HasTextAt(2, 1, "  " + std::string(kFormTitle))) << screen.Dump();
  EXPECT_TRUE(screen.HasTextAt(3, 1, "╔" + Repeat("═", 70) + "╗"));
  const char* const labels[] = {
      "Name            :", "Street Address  :", "City, ST, ZIP   :", "Home Telephone  :",
      "Work Telephone  :", "Occupation      :", "Social Security#:", "Payment Method  :",
      "Credit Card #   :", "Expiration Date :", "Account Type    :", "Baud Rate       :",
      "Modem Type      :",
  };
  for (int index = 0; index < 13; ++index) {
    // The 13 labels fill rows 4 to 16, one each: index 0 is the name on row 4, index 9 the
    // expiration date on row 13. The frame closes on row 17.
    const int row = 4 + index;
    EXPECT_TRUE(screen.HasTextAt(row, 1, std::string("║ ") + labels[index])) << "row " << row;
    EXPECT_TRUE(screen.HasTextAt(row, 72, "║")) << "row " << row;
  }
  // Rows 10 and 13 hold a second field each, beside the social security number and the expiration
  // date.
  EXPECT_TRUE(screen.HasTextAt(10, 33, "Password:"));
  EXPECT_TRUE(screen.HasTextAt(13, 33, "Cardholder:"));
  EXPECT_TRUE(screen.HasTextAt(17, 1, "╚" + Repeat("═", 70) + "╝"));

  // Each pass waits for its field, looks at the screen and only then types. The checks in a branch
  // are therefore about the fields answered before it, and they run before the answer of the step
  // is sent.
  for (const FormStep& step : FormSteps(applicant, Account::kLeisureTime)) {
    SCOPED_TRACE(step.field);
    ASSERT_TRUE(ReachStep(session, step));
    if (step.field == "password okay") {
      // The help block was emptied; the question stands alone on row 19.
      EXPECT_EQ(screen.RowText(19), std::string(kPasswordQuestion) + "Y/N" +
                                        std::string(80 - kPasswordQuestion.size() - 3, ' '));
      EXPECT_TRUE(screen.RowIsBlank(20));
      EXPECT_TRUE(screen.RowIsBlank(21));
      // The password stands as typed, in lower case, with its unused columns empty.
      EXPECT_TRUE(screen.HasTextAt(10, 44, applicant.password + "   "));
    } else if (step.field == "payment method") {
      // The masks' literals are shown around the digits typed.
      EXPECT_TRUE(screen.HasTextAt(7, 20, "(505) 555-0123")) << screen.Dump();
      EXPECT_TRUE(screen.HasTextAt(8, 20, "(505) 555-9876"));
      EXPECT_TRUE(screen.HasTextAt(10, 20, "123-45-6789"));
    } else if (step.field == "hours") {
      EXPECT_TRUE(screen.HasTextAt(13, 20, "06/27"));
      EXPECT_TRUE(screen.HasTextAt(13, 44, applicant.cardholder));
      // The name was the first answer, and many steps lie in between: filled fields must survive
      // the redrawing of the help texts.
      EXPECT_TRUE(screen.HasTextAt(4, 20, applicant.name)) << "the name typed first stays shown";
    }
    // Every answer ends with Enter, even one that fills its field.
    session.Send(step.answer + std::string(keys::kEnter));
  }

  ASSERT_TRUE(session.WaitForText(1, 1, kReadyPrompt));
  for (int row = 2; row <= 25; ++row) EXPECT_TRUE(screen.RowIsBlank(row)) << "row " << row;
  // Typed text is echoed and does not end the wait; only Enter does.
  session.Send("go ahead");
  // The prompt takes up the columns before 56, so the echo begins there.
  ASSERT_TRUE(session.WaitForText(1, 56, "go ahead"));
  EXPECT_EQ(session.PrinterOutput(), "") << "nothing is printed before Enter";
  session.Send(keys::kEnter);

  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
  EXPECT_TRUE(ShowsClosingBanner(screen));
  // The shell's prompt goes under the banner's last line, the copyright.
  EXPECT_NE(screen.RowText(16).find("Copyright"), std::string::npos) << screen.Dump();
  EXPECT_EQ(screen.CursorRow(), 17);
  EXPECT_EQ(screen.CursorColumn(), 1);
  EXPECT_TRUE(screen.CursorVisible());
  EXPECT_TRUE(SettingsRestored(session));

  const std::string printed = session.PrinterOutput();
  EXPECT_TRUE(OwnerOnly(session.PrinterPath()));
  EXPECT_TRUE(EveryLineEndIsCrLf(printed));
  // The cardholder's name is the customer's; the telephone numbers, the
  // social security number and the expiry are the digits alone.
  const std::string head = ExpectedHead(
      Account::kLeisureTime, {"MARY A PUBLIC", "12 MAIN ST APT 3B", "ALBUQUERQUE NM 87101",
                              "5055550123(home)   5055559876(work)", "PILOT", "123456789",
                              "VISA Account: 4111222233334444  Expires: 0627"});
  // The head is compared from the first byte, so nothing may be printed before it.
  EXPECT_EQ(printed.substr(0, head.size()), head);
  // The 18 characters that open the first clause must follow at once; this pins the end of the
  // head as well.
  EXPECT_EQ(printed.substr(head.size(), 18), " 1.  ACCEPTANCE.  ");

  const std::size_t clause13 = printed.find(kClause13);
  ASSERT_NE(clause13, std::string::npos);
  // Hours, modem and baud rate come from the applicant above: 60 hours, 2400 baud, and the modem
  // in the mixed case in which it was typed.
  const std::string closing =
      std::string(kClause13) +
      Lines({"", "", "",
             "Account type selected: Up to 60 hours for $60.00 per month. $3.00 per hour",
             "for all hours used per month over 60.", "",
             "Modem Type: Hayes Smartmodem    Baud rate: 2400", "",
             "Customer agrees with these terms and conditions:", "", "",
             "Customer agrees: " + std::string(28, '_') + " (sign here)", "",
             "Date:" + std::string(12, ' ') + std::string(25, '_'), ""});
  EXPECT_EQ(printed.substr(clause13, closing.size()), closing);
  // The sheet begins right where the closing part ends. Everything from there to the end of the
  // printout goes to IsKeepThisForm, so a stray byte between the two fails as well.
  const std::size_t sheet = clause13 + closing.size();
  EXPECT_TRUE(IsKeepThisForm(std::string_view(printed).substr(sheet), "ZQX7W3"));
  EXPECT_EQ(printed.substr(0, sheet).find("ZQX7W3"), std::string::npos)
      << "the password is on the sheet alone";
  EXPECT_EQ(printed.find(applicant.password), std::string::npos) << "stored upper-cased";
}

TEST(WholeSignupTest, RegularCheckingSignupAsksNoCardOrHoursAndEndsOnTheBanner) {
  const Applicant applicant = RegularCheckingApplicant();
  ProgramSession session;
  ASSERT_TRUE(ReachApplicantForm(session, Account::kRegular));
  // The steps go from the payment method straight to the baud rate: a
  // card field or the hours asked in between would hold the cursor there.
  ASSERT_TRUE(FillApplicantForm(session, applicant, Account::kRegular));
  // Only the ready prompt on row 1 may be left of the form.
  for (int row = 2; row <= 25; ++row) {
    EXPECT_TRUE(session.Screen().RowIsBlank(row)) << "row " << row;
  }
  EXPECT_EQ(session.PrinterOutput(), "");
  session.Send(keys::kUp);  // any key, an extended one too

  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
  EXPECT_TRUE(ShowsClosingBanner(session.Screen()));
  EXPECT_TRUE(SettingsRestored(session));

  const std::string printed = session.PrinterOutput();
  EXPECT_TRUE(EveryLineEndIsCrLf(printed));
  // With no work phone the printout still shows its label, with nothing before "(work)".
  const std::string head =
      ExpectedHead(Account::kRegular,
                   {"JOHN SMITH", "400 ELM AVE", "SANTA FE NM 87501", "5055551111(home)   (work)",
                    "TEACHER", "987654321", "checking account."});
  EXPECT_EQ(printed.substr(0, head.size()), head);
  EXPECT_NE(printed.front(), '\x12');

  const std::size_t clause13 = printed.find(kClause13);
  ASSERT_NE(clause13, std::string::npos);
  // Differs from the Leisure Time closing: no account type line, no sentence about agreeing to the
  // terms, and "Date signed:" with 5 spaces and a rule of 28 strokes.
  const std::string closing =
      std::string(kClause13) +
      Lines({"", "", "", "Modem Type: usr courier    Baud rate: 9600", "", "",
             "Customer agrees: " + std::string(28, '_') + " (sign here)", "",
             "Date signed:" + std::string(5, ' ') + std::string(28, '_'), ""});
  EXPECT_EQ(printed.substr(clause13, closing.size()), closing);
  EXPECT_EQ(printed.find("Account type selected"), std::string::npos);
  const std::size_t sheet = clause13 + closing.size();
  // The password was typed as "kq4vvx"; the sheet has it upper-cased, and the part to be mailed
  // must not have it at all.
  EXPECT_TRUE(IsKeepThisForm(std::string_view(printed).substr(sheet), "KQ4VVX"));
  EXPECT_EQ(printed.substr(0, sheet).find("KQ4VVX"), std::string::npos);
}

// Regular goes first and Leisure Time second, because the second printout then starts with the
// byte 0x12, which marks the seam between the two.
TEST(WholeSignupTest, SecondSignupIsAppendedToTheSamePrinterFile) {
  TempFolder shared;
  const fs::path printer = shared.Path() / "printer.txt";
  ProgramOptions options;
  options.environment["NETMERIDIAN_PRINTER"] = printer.string();

  std::string first;
  {
    ProgramSession session(options);
    ASSERT_TRUE(SignUp(session, RegularCheckingApplicant(), Account::kRegular));
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
    // Read before the second run starts; this copy is what the joint file is compared with later.
    first = ReadFileBytes(printer);
  }
  // An empty first printout would make the comparison of the beginnings below true without testing
  // anything.
  ASSERT_FALSE(first.empty());
  {
    ProgramSession session(options);
    ASSERT_TRUE(SignUp(session, LeisureTimeCardApplicant(), Account::kLeisureTime));
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
  }
  const std::string both = ReadFileBytes(printer);
  // Also makes sure that there is a byte at position first.size() for the check of the seam.
  ASSERT_GT(both.size(), first.size());
  EXPECT_EQ(both.substr(0, first.size()), first) << "the first printout is kept unchanged";
  EXPECT_EQ(both[first.size()], '\x12') << "the second printout follows it";
  EXPECT_TRUE(OwnerOnly(printer));
}

// Printer destinations other than a plain file.

struct FullPrinterCase {
  const char* name;
  Account account;
};

TEST(PrinterDestinationTest, FullDeviceEndsTheProgramWithOutOfPaper) {
  const FullPrinterCase cases[] = {{"Leisure Time", Account::kLeisureTime},
                                   {"Regular", Account::kRegular}};
  for (const FullPrinterCase& full : cases) {
    SCOPED_TRACE(full.name);
    ProgramOptions options;
    // Opening /dev/full succeeds and writing to it fails, so the program gets through the whole
    // form and stops only at the printout.
    options.environment["NETMERIDIAN_PRINTER"] = "/dev/full";
    ProgramSession session(options);
    // Applicant and account must fit together, since the account decides which fields the form
    // asks.
    ASSERT_TRUE(SignUp(session,
                       full.account == Account::kLeisureTime ? LeisureTimeCardApplicant()
                                                             : RegularCheckingApplicant(),
                       full.account));
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(1)));
    const VtermScreen& screen = session.Screen();
    // The message on a line of its own under the last screen (the ready
    // prompt on row 1); the cursor on the line after it.
    EXPECT_EQ(screen.RowText(1).find(kReadyPrompt), 0u) << screen.Dump();
    // Position 0 means that the row starts with the message, so it is not appended to the prompt.
    EXPECT_EQ(screen.RowText(2).find("netmeridian: Out of paper"), 0u) << screen.Dump();
    EXPECT_EQ(screen.CursorRow(), 3);
    EXPECT_EQ(screen.CursorColumn(), 1);
    EXPECT_FALSE(ShowsBanner(screen)) << "the signup stopped at the failure";
    EXPECT_TRUE(screen.CursorVisible());
    EXPECT_TRUE(SettingsRestored(session));
  }
}

// The folder "missing" is never made, so the file cannot be created. The program must find this
// out at its start, and not after the applicant has filled in the form.
TEST(PrinterDestinationTest, PrinterThatCannotBeOpenedIsRefusedBeforeTheTerminalIsTouched) {
  TempFolder folder;
  const fs::path printer = folder.Path() / "missing" / "printer.txt";
  ProgramOptions options;
  options.environment["NETMERIDIAN_PRINTER"] = printer.string();
  ProgramSession session(options);
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(1)));
  EXPECT_NE(session.Output().find("Device unavailable"), std::string::npos) << session.Output();
  // Drawing a screen takes escape sequences, so output without a single ESC byte shows that the
  // terminal was left alone.
  EXPECT_EQ(session.Output().find('\x1b'), std::string::npos)
      << "no screen was drawn: " << ::testing::PrintToString(session.Output());
  EXPECT_TRUE(SettingsRestored(session));
  // The program must not create the missing folder to get its file after all.
  EXPECT_FALSE(fs::exists(printer.parent_path()));
}

TEST(PrinterDestinationTest, PrintCommandReceivesTheSameBytesAsAFile) {
  const Applicant applicant = LeisureTimeCardApplicant();
  std::string toFile;
  {
    ProgramSession session;
    ASSERT_TRUE(SignUp(session, applicant, Account::kLeisureTime));
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
    toFile = session.PrinterOutput();
  }
  // Two empty printouts would be equal, so the first must have content for the comparison to mean
  // anything.
  ASSERT_FALSE(toFile.empty());

  TempFolder folder;
  const fs::path piped = folder.Path() / "piped.txt";
  ProgramOptions options;
  // The leading bar makes the rest a shell command that reads the printout from its standard
  // input. The quotes keep a path with spaces in one piece.
  options.environment["NETMERIDIAN_PRINTER"] = "|cat > '" + piped.string() + "'";
  ProgramSession session(options);
  ASSERT_TRUE(SignUp(session, applicant, Account::kLeisureTime));
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
  EXPECT_TRUE(ShowsClosingBanner(session.Screen()));
  EXPECT_TRUE(SettingsRestored(session));
  // The command has ended by the time the program has.
  EXPECT_EQ(ReadFileBytes(piped), toFile);
}

#ifdef NETMERIDIAN_PDF
// The variable is the same as for a plain file; the name ending in ".pdf" is all that differs
// here.
TEST(PrinterDestinationTest, PdfDestinationYieldsAPdfReadableByItsOwnerOnly) {
  TempFolder folder;
  const fs::path pdf = folder.Path() / "agreement.pdf";
  ProgramOptions options;
  options.environment["NETMERIDIAN_PRINTER"] = pdf.string();
  ProgramSession session(options);
  ASSERT_TRUE(SignUp(session, RegularCheckingApplicant(), Account::kRegular));
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
  EXPECT_TRUE(ShowsClosingBanner(session.Screen()));
  EXPECT_TRUE(SettingsRestored(session));

  const std::string document = ReadFileBytes(pdf);
  // A PDF file starts with "%PDF" and has "%%EOF" at its end, so the two checks together catch a
  // file that was cut short.
  EXPECT_EQ(document.substr(0, 4), "%PDF");
  EXPECT_NE(document.rfind("%%EOF"), std::string::npos) << "a complete document";
  EXPECT_TRUE(OwnerOnly(pdf));
  // Nothing but the document is left in its folder.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path())) {
    // The folder was empty before the run, so any other entry, such as a temporary file, would
    // come from the program.
    EXPECT_EQ(entry.path(), pdf);
  }
}
#else
// The counterpart for builds without PDF output: the same destination must be refused at the
// start, with status 1, and not filled with plain text under a misleading name.
TEST(PrinterDestinationTest, PdfDestinationIsRefusedWithoutPdfOutputBeforeTheTerminalIsTouched) {
  TempFolder folder;
  const fs::path pdf = folder.Path() / "agreement.pdf";
  ProgramOptions options;
  options.environment["NETMERIDIAN_PRINTER"] = pdf.string();
  ProgramSession session(options);
  ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(1)));
  EXPECT_NE(session.Output().find("this build has no PDF output"), std::string::npos)
      << session.Output();
  EXPECT_EQ(session.Output().find('\x1b'), std::string::npos) << "no screen was drawn";
  // The refusal must come before the file is created, so not even an empty one may be left.
  EXPECT_FALSE(fs::exists(pdf));
}
#endif

}  // namespace
}  // namespace netmeridian::e2e::signup
