#include "signup/applicant_form.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "shell/program_exit.h"
#include "signup/signup_script.h"
#include "support/screen_text.h"
#include "support/session_fixture.h"

namespace netmeridian {
namespace {

using test_support::Answer;
using test_support::ExpectRecord;
using test_support::FieldView;
using test_support::HighlightedField;
using test_support::Joined;
using test_support::kEscapeKey;
using test_support::kTabKey;
using test_support::RowTrimmed;
using test_support::Script;
using test_support::Text;
using test_support::WaitRecorder;

using Position = std::pair<int, int>;

// Any key ends the printer warning; an extended one shows that it need not
// be a character.
const Answer kAnyKey{"", keys::Extended(keys::kScanF1)};
// These four keys complete a field just as Enter and Tab do; they do not move back to an earlier
// one. The tests use them as the second part of an Answer, after the typed text.
const std::string kUpKey = keys::Extended(keys::kScanUp);
const std::string kDownKey = keys::Extended(keys::kScanDown);
const std::string kPageUpKey = keys::Extended(keys::kScanPageUp);
const std::string kPageDownKey = keys::Extended(keys::kScanPageDown);

// One block of help text for rows 19 to 21. An empty line is an expectation too: that row must be
// blank on the screen.
struct HelpLines {
  std::string line1;
  std::string line2;
  std::string line3;
};

const HelpLines kNameHelp{"Netmeridian offers accounts to individuals only. Company or BBS names",
                          "are not acceptable. Please enter your first name, middle initial, and",
                          "last name."};
const HelpLines kAddressHelp{"Agreements are acceptable with street addresses only. Do NOT enter a",
                             "Post Office Box number.", ""};
const HelpLines kSocialSecurityHelp{
    "Since Netmeridian offers virtually unlimited credit to its customers,",
    "we must check your credit record to determine your credit worthiness.",
    "To do this, we need your social security number."};
const HelpLines kPasswordHelp{
    "Please select a password for use with the network. This password may",
    "consist of up to nine uppercase alphanumeric characters.", ""};
const HelpLines kPaymentHelp{"Netmeridian offers you the ability to pay for your network charges",
                             "using either VISA, MasterCard or by authorizing us to debit the",
                             "charges from your checking account. Enter 'V', 'M' or 'C'."};
const HelpLines kCardholderHelp{"Please enter the cardholder name stamped in card", "", ""};
const HelpLines kHoursHelp{"You may select 30 hours for $30.00 or 60 hours for $60.00.", "", ""};
const HelpLines kBaudRateHelp{"Baud rate of modem you will be using  (for our info only)", "", ""};
const HelpLines kModemBrandHelp{"Brand of modem (for our info only)", "", ""};

// The question "Is this password okay? " is 23 characters long from column 1, so its field begins
// at column 24 of the first help row.
const Position kPasswordOkayCell{19, 24};  // the "Y/N*" field after the question

// The help block that stands on rows 19 to 21 while the field that begins at
// `field` is edited ("unchanged" steps keep the block of the step before).
const HelpLines* HelpFor(Position field) {
  // The exact starting cell is the key, so a field that moves on the form must move here too.
  // Fields that share a block, such as the five from row 5 to row 9, point to the same constant.
  // The returned pointers stay valid because the blocks live at namespace scope. The password
  // confirmation is left out, since it overwrites the help area instead of having a block.
  static const std::vector<std::pair<Position, const HelpLines*>> kHelpByField = {
      {{4, 20}, &kNameHelp},
      {{5, 20}, &kAddressHelp},
      {{6, 20}, &kAddressHelp},
      {{7, 20}, &kAddressHelp},
      {{8, 20}, &kAddressHelp},
      {{9, 20}, &kAddressHelp},
      {{10, 20}, &kSocialSecurityHelp},
      {{10, 44}, &kPasswordHelp},
      {{11, 20}, &kPaymentHelp},
      {{12, 20}, &kPaymentHelp},
      {{13, 20}, &kPaymentHelp},
      {{13, 44}, &kCardholderHelp},
      {{14, 20}, &kHoursHelp},
      {{15, 20}, &kBaudRateHelp},
      {{16, 20}, &kModemBrandHelp},
  };
  for (const auto& [position, help] : kHelpByField) {
    if (position == field) return help;
  }
  return nullptr;
}

// At every key wait of the form the help area holds exactly the block of the
// field being edited (the whole 80 columns of each row compared, so no
// character of an earlier, longer block may survive), in the normal colours.
void ExpectHelpAtEveryWait(const WaitRecorder& recorder) {
  for (std::size_t index = 0; index < recorder.waits.size(); ++index) {
    const ScreenModel& screen = recorder.waits[index];
    const FieldView field = HighlightedField(screen);
    // HighlightedField gives row 0 when no field is highlighted.
    if (field.row == 0) continue;  // the printer warning
    SCOPED_TRACE("wait " + std::to_string(index) + " at row " + std::to_string(field.row) +
                 ", column " + std::to_string(field.column));
    const Position position{field.row, field.column};
    // Here the help area holds the question itself, with the field inside row 19. That highlighted
    // field is also why this branch leaves out the colour check made below for the other fields.
    if (position == kPasswordOkayCell) {
      // The field text changes between waits: "Y/N " before the answer and "Y/Ny" after a typed
      // "y". Trailing blanks are cut to match RowTrimmed; the loop ends at the latest at the
      // question mark, so the string cannot run empty.
      std::string expected = "Is this password okay? " + field.text;
      while (expected.back() == ' ') expected.pop_back();
      EXPECT_EQ(RowTrimmed(screen, 19), expected);
      EXPECT_EQ(RowTrimmed(screen, 20), "");
      EXPECT_EQ(RowTrimmed(screen, 21), "");
      continue;
    }
    const HelpLines* help = HelpFor(position);
    // A fatal assertion leaves this helper but not the calling test, and it keeps the null pointer
    // from being used below.
    ASSERT_NE(help, nullptr) << "no form field begins here";
    EXPECT_EQ(RowTrimmed(screen, 19), help->line1);
    EXPECT_EQ(RowTrimmed(screen, 20), help->line2);
    EXPECT_EQ(RowTrimmed(screen, 21), help->line3);
    EXPECT_TRUE(test_support::AllCells(screen, 19, 21, 7, 1));
  }
}

// Keeps the order and the repeats, so a field that is asked twice in a row of steps appears twice
// and a loop in the form shows up in the comparison.
std::vector<Position> Positions(const std::vector<FieldView>& visits) {
  std::vector<Position> positions;
  for (const FieldView& visit : visits) positions.emplace_back(visit.row, visit.column);
  return positions;
}

// The form runs on a console in the program's colours, as it does after the
// main menu.
struct FormRun {
  test_support::SessionFixture fixture;
  // Attached before the form starts, so index 0 of its waits is the printer warning and index 1
  // the empty name field.
  WaitRecorder recorder;
  ApplicantRecord record;

  FormRun(std::string accountType, const std::vector<Answer>& answers) {
    record.accountType = std::move(accountType);
    fixture.console.SetColor(7, 1);
    recorder.Attach(fixture.console);
    Script(fixture.console, answers);
  }
  void Fill() {
    FillApplicantForm(fixture.console, fixture.printer, record);
    // Every scripted key was asked for: no step skipped, none added.
    EXPECT_EQ(fixture.console.KeysLeft(), 0u);
  }
};

// Steps a to g, typed as a person would.
const std::vector<Answer> kPersonalAnswers = {
    kAnyKey,      "Jane Q Doe", "12 Elm St", "Santa Fe NM 87501", "5055550101",
    "5055550102", "Teacher",    "123456789", "secret9",           "y"};

// The four cases cross both payment kinds with both account types. A card adds the fields at rows
// 12 and 13, Leisure Time adds the one at row 14, so the visits number 16 and 13 for Leisure Time
// and 15 and 12 for Regular, card first. Steps that do not apply must leave their members empty.
TEST(FillApplicantForm, WholeFormFillsTheRecordForEachPaymentAndAccountType) {
  const std::vector<Position> kCardLeisureTimeFields = {
      {4, 20},  {5, 20},  {6, 20},  {7, 20},  {8, 20},  {9, 20},  {10, 20}, {10, 44},
      {19, 24}, {11, 20}, {12, 20}, {13, 20}, {13, 44}, {14, 20}, {15, 20}, {16, 20}};
  const std::vector<Position> kCheckingRegularFields = {{4, 20},  {5, 20},  {6, 20},  {7, 20},
                                                        {8, 20},  {9, 20},  {10, 20}, {10, 44},
                                                        {19, 24}, {11, 20}, {15, 20}, {16, 20}};
  struct Case {
    const char* name;
    std::string accountType;
    std::vector<Answer> answers;  // after the personal answers
    // Initialised by position, so the values follow the order in which ApplicantRecord declares
    // its members; the account type stands between the card data and the hours.
    ApplicantRecord expected;
    std::vector<Position> fields;
  };
  const std::vector<Case> cases = {
      {"Leisure Time, VISA",
       "LT",
       {"v", "4111222233334444", "0194", "Jane Doe", "60", "2400", "Hayes Smartmodem"},
       {"JANE DOE", "12 ELM ST", "SANTA FE NM 87501", "5055550101", "5055550102", "TEACHER",
        "123456789", "SECRET9", "V", "4111222233334444", "0194", "LT", "60", "2400",
        "Hayes Smartmodem"},
       kCardLeisureTimeFields},
      {"Leisure Time, checking account",
       "LT",
       {"c", "30", "9600", "USRobotics"},
       {"JANE Q DOE", "12 ELM ST", "SANTA FE NM 87501", "5055550101", "5055550102", "TEACHER",
        "123456789", "SECRET9", "C", "", "", "LT", "30", "9600", "USRobotics"},
       {{4, 20},
        {5, 20},
        {6, 20},
        {7, 20},
        {8, 20},
        {9, 20},
        {10, 20},
        {10, 44},
        {19, 24},
        {11, 20},
        {14, 20},
        {15, 20},
        {16, 20}}},
      {"Regular, MasterCard",
       "REG",
       {"M", "5500111122223333", "1292", "mary major", "1200", "Zoom"},
       {"MARY MAJOR", "12 ELM ST", "SANTA FE NM 87501", "5055550101", "5055550102", "TEACHER",
        "123456789", "SECRET9", "M", "5500111122223333", "1292", "REG", "", "1200", "Zoom"},
       {{4, 20},
        {5, 20},
        {6, 20},
        {7, 20},
        {8, 20},
        {9, 20},
        {10, 20},
        {10, 44},
        {19, 24},
        {11, 20},
        {12, 20},
        {13, 20},
        {13, 44},
        {15, 20},
        {16, 20}}},
      {"Regular, checking account",
       "REG",
       {"C", "300", "Prometheus"},
       {"JANE Q DOE", "12 ELM ST", "SANTA FE NM 87501", "5055550101", "5055550102", "TEACHER",
        "123456789", "SECRET9", "C", "", "", "REG", "", "300", "Prometheus"},
       kCheckingRegularFields},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // Joined puts the case's answers after the shared personal ones. An answer for a skipped step
    // must be left out rather than given as blank, because a blank answer still supplies an ending
    // key.
    FormRun run(test.accountType, Joined({kPersonalAnswers, test.answers}));
    run.Fill();
    ExpectRecord(run.record, test.expected);
    // The visited cells in order prove which steps were skipped, which the record alone cannot: an
    // hours field asked and left blank would also store "".
    EXPECT_EQ(Positions(run.recorder.FieldVisits()), test.fields);
    ExpectHelpAtEveryWait(run.recorder);
    // The Name line keeps the name typed first, also when the cardholder
    // replaced it in the record.
    EXPECT_EQ(Text(run.fixture.Screen(), 4, 20, 10), "Jane Q Doe");
  }
}

TEST(FillApplicantForm, PrinterWarningWaitsSilentlyThenEachFieldStandsAtItsPlace) {
  // Every field is left blank with a different ending key; only the loops
  // get the answers they need.
  FormRun run("LT", {kAnyKey,
                     {"", kUpKey},
                     {"", kTabKey},
                     {"", kDownKey},
                     {"", kPageUpKey},
                     {"", kPageDownKey},
                     {"", kEscapeKey},
                     "",
                     "",
                     "y",
                     "v",
                     "",
                     "",
                     "",
                     "30",
                     "",
                     ""});
  run.Fill();

  // The warning takes a single key, so it accounts for one wait, and at() throws instead of
  // reading past the end if nothing was recorded.
  const ScreenModel& warning = run.recorder.waits.at(0);
  EXPECT_EQ(test_support::Rows(warning, 1, 4),
            (std::vector<std::string>{
                "", "Please make sure that your printer has paper in it and is turned on.",
                "You will be prompted for some answers about yourself and a members agreement",
                "will be printed."}));
  for (int row = 5; row <= 25; ++row) EXPECT_EQ(RowTrimmed(warning, row), "") << row;
  // Row 0 means no highlighted field: the warning waits for a key without showing anything to fill
  // in.
  EXPECT_EQ(HighlightedField(warning).row, 0);

  struct Expected {
    int row;
    int column;
    std::string shown;  // the empty field, literals included
    int cursorColumn;   // the first data position
  };
  // The cursor skips leading literals. The phone fields begin with "(", so data starts at column
  // 21 instead of 20, and "Y/N " at column 24 takes its letter at 27. The social security and "  /
  // " fields begin with a data position and keep column 20.
  const std::vector<Expected> expected = {
      {4, 20, std::string(24, ' '), 20},
      {5, 20, std::string(24, ' '), 20},
      {6, 20, std::string(24, ' '), 20},
      {7, 20, "(   )    -    ", 21},
      {8, 20, "(   )    -    ", 21},
      {9, 20, std::string(24, ' '), 20},
      {10, 20, "   -  -    ", 20},
      {10, 44, std::string(9, ' '), 44},
      {19, 24, "Y/N ", 27},
      {11, 20, " ", 20},
      {12, 20, std::string(16, ' '), 20},
      {13, 20, "  /  ", 20},
      {13, 44, std::string(24, ' '), 44},
      {14, 20, "  ", 20},
      {15, 20, "    ", 20},
      {16, 20, std::string(23, ' '), 20},
  };
  // A visit shows the field as it stood before typing, which is why the confirmation, the payment
  // method and the hours appear empty here although the script answers them.
  const std::vector<FieldView> visits = run.recorder.FieldVisits();
  // The loop below indexes both lists together, so a different length has to stop the test first.
  ASSERT_EQ(visits.size(), expected.size());
  for (std::size_t index = 0; index < expected.size(); ++index) {
    SCOPED_TRACE("field " + std::to_string(index));
    EXPECT_EQ(visits[index].row, expected[index].row);
    EXPECT_EQ(visits[index].column, expected[index].column);
    EXPECT_EQ(visits[index].text, expected[index].shown);
    EXPECT_EQ(visits[index].cursor.row, expected[index].row);
    EXPECT_EQ(visits[index].cursor.column, expected[index].cursorColumn);
  }
  const ScreenModel& firstField = run.recorder.waits.at(1);
  EXPECT_EQ(RowTrimmed(firstField, 2),
            "  The following information is required to create an account");
  // The 17 characters from column 3 end at column 19, directly before the field at column 20.
  EXPECT_EQ(Text(firstField, 4, 3, 17), "Name            :");
  ExpectHelpAtEveryWait(run.recorder);

  // What remains when nothing is typed: the account type set beforehand and the two answers that
  // the form insists on. The blank password was confirmed with "y", and the blank cardholder name
  // leaves the name empty.
  ApplicantRecord blank;
  blank.accountType = "LT";
  blank.paymentMethod = "V";
  blank.hoursPlan = "30";
  ExpectRecord(run.record, blank);
}

// Six keys keep the typed text, while Escape discards it and still moves on to the next field. The
// rest of the script is the same for both, so a key that failed to end the name field would leave
// the later answers out of step.
TEST(FillApplicantForm, EveryEndingKeyCompletesAFieldAndEscapeEmptiesIt) {
  const std::vector<std::pair<const char*, std::string>> endings = {
      {"Up", kUpKey},  {"Page Up", kPageUpKey}, {"Down", kDownKey}, {"Page Down", kPageDownKey},
      {"Enter", "\r"}, {"Tab", kTabKey},
  };
  for (const auto& [name, key] : endings) {
    SCOPED_TRACE(name);
    FormRun run("REG", {kAnyKey, {"bob", key}, "", "", "", "", "", "", "pw", "y", "c", "", ""});
    run.Fill();
    EXPECT_EQ(run.record.applicantName, "BOB");
  }
  // Checked apart from the table because the expected name differs: "bob" is gone, and the form
  // continues without asking for the name again.
  FormRun escaped("REG",
                  {kAnyKey, {"bob", kEscapeKey}, "", "", "", "", "", "", "pw", "y", "c", "", ""});
  escaped.Fill();
  EXPECT_EQ(escaped.record.applicantName, "");
}

// Typed values are in lower case wherever letters are allowed, so that a missing or an additional
// conversion shows. The modem's baud rate and brand keep their case: "14k4" is stored unchanged.
TEST(FillApplicantForm, UpperCasesExactlyTheNamedFields) {
  struct Field {
    const char* name;
    // A pointer to member lets the same table build the script and later read the matching part of
    // the record.
    std::string ApplicantRecord::*member;
    std::string typed;
    std::string stored;
  };
  // In the order the form asks them (Leisure Time, checking account).
  const std::vector<Field> fields = {
      {"applicantName", &ApplicantRecord::applicantName, "jane q doe", "JANE Q DOE"},
      {"streetAddress", &ApplicantRecord::streetAddress, "12 elm st. #4", "12 ELM ST. #4"},
      {"cityStateZip", &ApplicantRecord::cityStateZip, "santa fe, nm 87501", "SANTA FE, NM 87501"},
      {"homePhone", &ApplicantRecord::homePhone, "5055550101", "5055550101"},
      {"workPhone", &ApplicantRecord::workPhone, "505555", "505555"},
      {"occupation", &ApplicantRecord::occupation, "sysop", "SYSOP"},
      {"socialSecurityNumber", &ApplicantRecord::socialSecurityNumber, "123456789", "123456789"},
      {"networkPassword", &ApplicantRecord::networkPassword, "abc12xyz", "ABC12XYZ"},
      {"paymentMethod", &ApplicantRecord::paymentMethod, "c", "C"},
      {"hoursPlan", &ApplicantRecord::hoursPlan, "60", "60"},
      {"modemBaudRate", &ApplicantRecord::modemBaudRate, "14k4", "14k4"},
      {"modemBrand", &ApplicantRecord::modemBrand, "usr courier hst", "usr courier hst"},
  };
  // The script is built from the table, so its rows must stay in the order of the form.
  std::vector<Answer> answers = {kAnyKey};
  for (const Field& field : fields) {
    answers.emplace_back(field.typed);
    // The confirmation is a question without a member in the record, so its answer is slipped in
    // directly after the password.
    if (field.member == &ApplicantRecord::networkPassword) answers.emplace_back("y");
  }
  FormRun run("LT", answers);
  run.Fill();
  // The phone numbers and the social security number are stored as bare digits, without the
  // literals of their fields. The six digits of the work phone show that an incomplete number is
  // kept as typed.
  for (const Field& field : fields) EXPECT_EQ(run.record.*field.member, field.stored) << field.name;

  // The cardholder name replaces the name, upper-cased.
  FormRun card("REG", {kAnyKey, "jane q doe", "", "", "", "", "", "", "pw", "y", "m",
                       "5500111122223333", "1292", "mary k smith", "", ""});
  card.Fill();
  EXPECT_EQ(card.record.applicantName, "MARY K SMITH");
}

// Anything except a "y" in either case sends the form back to the password, blank and Escape
// included. This is the reverse of ConfirmProceed, where a blank answer goes on.
TEST(FillApplicantForm, PasswordIsAskedAgainEmptyUntilConfirmed) {
  struct Case {
    const char* name;
    Answer notOkay;
  };
  const std::vector<Case> cases = {
      {"N", "N"},
      {"lower-case n", "n"},
      {"blank", ""},
      {"Escape", {"", kEscapeKey}},
      {"y undone by Escape", {"y", kEscapeKey}},
  };
  // The warning key and seven blank answers, for the name through the social security number, so
  // the password comes next.
  const std::vector<Answer> before = {kAnyKey, "", "", "", "", "", "", ""};
  const std::vector<Answer> after = {"c", "", ""};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    FormRun run("REG", Joined({before, {"first1", test.notOkay, "second2", "Y"}, after}));
    run.Fill();
    EXPECT_EQ(run.record.networkPassword, "SECOND2");
    const std::vector<Position> expected = {{10, 44}, {19, 24}, {10, 44}, {19, 24}, {11, 20}};
    std::vector<Position> visited = Positions(run.recorder.FieldVisits());
    ASSERT_GE(visited.size(), 12u);
    // Seven fields precede the password, hence the offset of 7. The five that follow are password,
    // question, password, question and then the payment method, which shows that the loop returns
    // to the password alone.
    EXPECT_EQ(std::vector<Position>(visited.begin() + 7, visited.begin() + 12), expected);
    // Both passes start from an empty field.
    const std::vector<std::string> shown = run.recorder.TextsAt(10, 44);
    ASSERT_EQ(shown.size(), 15u);  // 6 + 1 keys, then 7 + 1
    EXPECT_EQ(shown[0], std::string(9, ' '));
    // "first1" and its ending key use indexes 0 to 6, so index 7 is the first wait of the second
    // pass. Text left from the first password would show there.
    EXPECT_EQ(shown[7], std::string(9, ' '));
    ExpectHelpAtEveryWait(run.recorder);
  }
  // Escape in the password field itself leaves an empty password.
  FormRun escaped("REG", Joined({before, {{"secret", kEscapeKey}, "y"}, after}));
  // An empty password is not refused: once confirmed with "y" it is stored as it is, with no
  // second pass.
  escaped.Fill();
  EXPECT_EQ(escaped.record.networkPassword, "");
}

// The payment method decides which fields follow, so the form stays on this cell until it has one
// of the three letters. A wrong answer such as "x" is visible until the ending key, and the next
// pass begins with a blank cell.
TEST(FillApplicantForm, PaymentMethodIsAskedAgainInTheSameCellUntilVMOrC) {
  struct Case {
    const char* name;
    std::vector<Answer> payment;
    // One entry for each key wait, the ending key's included. "x" then "C" gives blank, "x",
    // blank, "C". The letter is shown as typed, so "v" stays lower-case here while the record
    // holds "V".
    std::vector<std::string> shown;  // the cell at each of its key waits
    std::string stored;
  };
  const std::vector<Case> cases = {
      {"lower-case v", {"v"}, {" ", "v"}, "V"},
      {"another letter, then C", {"x", "C"}, {" ", "x", " ", "C"}, "C"},
      {"blank, then m", {"", "m"}, {" ", " ", "m"}, "M"},
      {"Escape, then V", {{"m", kEscapeKey}, "V"}, {" ", "m", " ", "V"}, "V"},
      // A digit fails the letter cell and leaves it blank.
      {"digit, then c", {"7", "c"}, {" ", " ", " ", "c"}, "C"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The stored letter decides the rest of the script: V and M need the number, the four digits
    // and the cardholder before the two modem answers, C goes straight to the modem.
    const bool card = test.stored != "C";
    std::vector<Answer> rest = {"", ""};
    if (card) rest = {"4111222233334444", "0194", "pat card", "", ""};
    FormRun run("REG", Joined({kPersonalAnswers, test.payment, rest}));
    run.Fill();
    EXPECT_EQ(run.record.paymentMethod, test.stored);
    EXPECT_EQ(run.recorder.TextsAt(11, 20), test.shown);
    EXPECT_EQ(run.record.cardNumber, card ? "4111222233334444" : "");
    // The cardholder name takes over the applicant name for a card; for a checking account the
    // name typed at the start stays.
    EXPECT_EQ(run.record.applicantName, card ? "PAT CARD" : "JANE Q DOE");
    ExpectHelpAtEveryWait(run.recorder);
  }
}

// The answer is compared as text, not as a number: "06", "03" and " 3" are all asked again, as are
// a blank field and one emptied by Escape.
TEST(FillApplicantForm, HoursAreAskedAgainUntil30Or60ForLeisureTimeOnly) {
  struct Case {
    const char* name;
    std::vector<Answer> hours;
    std::string stored;
  };
  const std::vector<Case> cases = {
      {"30", {"30"}, "30"},
      {"60", {"60"}, "60"},
      {"45, then 30", {"45", "30"}, "30"},
      {"3, then 60", {"3", "60"}, "60"},
      {"blank, then 30", {"", "30"}, "30"},
      {"Escape, then 60", {{"60", kEscapeKey}, "60"}, "60"},
      {"06 and 03 are not 60 and 30", {"06", "03", "30"}, "30"},
      {"blank and 3", {" 3", "60"}, "60"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    FormRun run("LT", Joined({kPersonalAnswers, {"c"}, test.hours, {"", ""}}));
    run.Fill();
    EXPECT_EQ(run.record.hoursPlan, test.stored);
    // Each answer takes one wait per character and one for its ending key. "45" then "30" makes 3
    // + 3 = 6 screens of this cell, so an additional or missing pass changes the count.
    std::size_t keys = 0;
    for (const Answer& answer : test.hours) keys += answer.typed.size() + 1;
    const std::vector<std::string> shown = run.recorder.TextsAt(14, 20);
    EXPECT_EQ(shown.size(), keys);
    // The size check above does not stop the test, and back() must not be called on an empty
    // vector. The last screen of the cell is the one at the final ending key, so it shows the
    // accepted hours.
    if (!shown.empty()) {
      EXPECT_EQ(shown.back(), test.stored);
    }
    ExpectHelpAtEveryWait(run.recorder);
  }
  // A lower-case account type still counts as Leisure Time.
  FormRun lowerCase("lt", Joined({kPersonalAnswers, {"c", "60", "", ""}}));
  // Had the lower-case type been treated as Regular, the hours step would be skipped and "60"
  // would go to the modem's baud rate.
  lowerCase.Fill();
  EXPECT_EQ(lowerCase.record.hoursPlan, "60");
}

// Just "N" or "n" ends the program; blank, and an "n" withdrawn with Escape, count as going on. Up
// after "N" ends it as Enter does, because the ending key does not change the answer.
TEST(ConfirmProceed, NEndsTheProgramAnyOtherAnswerGoesOn) {
  struct Case {
    const char* name;
    Answer answer;
    bool ends;
  };
  const std::vector<Case> cases = {
      {"N", "N", true},
      {"n", "n", true},
      {"Y", "Y", false},
      {"y", "y", false},
      {"blank", "", false},
      {"Escape", {"n", kEscapeKey}, false},
      {"Up after N", {"N", kUpKey}, true},
  };
  const std::string question = "Would you like to proceed with the signup process (Y/N) ? ";
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    test_support::SessionFixture run;
    WaitRecorder recorder;
    recorder.Attach(run.console);
    run.console.SetColor(7, 1);
    run.console.ClearScreen();
    run.console.Locate(13, 1);  // where the Leisure Time description leaves it
    Script(run.console, {test.answer});
    bool returned = false;
    const int status = run.RunUntilExit([&](Session& session) {
      ConfirmProceed(session.console);
      // Reached when ConfirmProceed returns. An "N" throws ProgramExit before this line, and as
      // the status is kExitNormal either way, the flag and the reason carry the difference.
      returned = true;
      throw ProgramExit{kExitNormal, {}};  // stands for the rest of the signup
    });
    EXPECT_EQ(status, kExitNormal);
    EXPECT_EQ(returned, !test.ends);
    // The stand-in for the rest of the signup gives no reason.
    EXPECT_EQ(run.reason, test.ends ? ExitReason::kDeclinedToProceed : ExitReason::kUnspecified);
    ASSERT_FALSE(recorder.waits.empty());
    // The first wait shows the question before any answer. From the cursor on row 13 it is printed
    // on row 14, and its 58 characters put the field at column 59.
    const FieldView field = HighlightedField(recorder.waits[0]);
    EXPECT_EQ(field.row, 14);
    EXPECT_EQ(field.column, static_cast<int>(question.size()) + 1);
    EXPECT_EQ(field.text, "Y/N ");
    EXPECT_EQ(Text(recorder.waits[0], 14, 1, static_cast<int>(question.size())), question);
    // Ending shows nothing more: the question is all there is.
    for (int row = 1; row <= 25; ++row) {
      if (row != 14) {
        EXPECT_EQ(RowTrimmed(run.Screen(), row), "") << row;
      }
    }
  }
}

}  // namespace
}  // namespace netmeridian
