#include "shell/private_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace netmeridian {
namespace {

// `message` as the log keeps it; and what is withheld is what is held, by
// the same rule.
void ExpectLogged(const char* message, const std::vector<std::string>& answers,
                  const char* logged) {
  EXPECT_EQ(WithholdTexts(message, answers), logged) << answers.front();
  EXPECT_EQ(HoldsAnyOf(message, answers), std::string(message) != logged) << message;
}

TEST(PrivateFieldsTest, AnswersAreWithheldAsThePrintoutSpellsThem) {
  const std::vector<std::string> answers = {
      "ANN SMITH", "123456789", "4111111111111111", "SECRET7", "2145550101", "30", "V"};
  struct Case {
    const char* message;
    const char* logged;
  };
  const Case cases[] = {
      {"Device fault (printer |filter: exit status 3: bad name ANN SMITH)",
       "Device fault (printer |filter: exit status 3: bad name [withheld])"},
      // As the printout spells them, and in any case.
      {"x: ann smith, 123-45-6789", "x: [withheld], [withheld]"},
      {"card 4111 1111 1111 1111 phone (214) 555-0101.", "card [withheld] phone ([withheld]."},
      {"pw SECRET7SECRET7", "pw [withheld][withheld]"},
      // A short answer goes where it stands as a word, and stays inside one.
      {"Device fault (printer |lp: exit status 30: V)",
       "Device fault (printer |lp: exit status [withheld]: [withheld])"},
      {"Device fault (printer |lp: 300 Volts)", "Device fault (printer |lp: 300 Volts)"},
      // Part of an answer is not the answer.
      {"12345678", "12345678"},
  };
  for (const Case& c : cases) ExpectLogged(c.message, answers, c.logged);
}

// A password of any length the form takes, the social security number and the
// card number, as a print command might echo them; the lines around them that
// only look like them stay as they are.
TEST(PrivateFieldsTest, NoAnswerOfAnyLengthIsQuoted) {
  struct Case {
    const char* answer;
    const char* message;
    const char* logged;
  };
  const Case cases[] = {
      {"Q", "exit status 1: Password selected: Q", "exit status 1: Password selected: [withheld]"},
      {"Q", "Password (Q) in Queue", "Password ([withheld]) in Queue"},
      {"q", "exit status 1: Password selected: Q.", "exit status 1: Password selected: [withheld]."},
      {"Q7", "exit status 1: Password selected: Q7", "exit status 1: Password selected: [withheld]"},
      {"Q7", "pw=q7;", "pw=[withheld];"},
      {"Q7", "Q77 and XQ7 stay", "Q77 and XQ7 stay"},
      {"7", "lp: 7 jobs, 17 done", "lp: [withheld] jobs, 17 done"},
      {"SECRET789", "selected SECRET789, not secret78", "selected [withheld], not secret78"},
      {"SECRET789", "xsecret789y", "x[withheld]y"},
      {"123456789", "SSN 123-45-6789 and 123 45 6789", "SSN [withheld] and [withheld]"},
      {"123456789", "job 12345678", "job 12345678"},
      {"4111111111111111", "card 4111-1111-1111-1111", "card [withheld]"},
      {"4111111111111111", "card 4111 1111 1111 111", "card 4111 1111 1111 111"},
  };
  for (const Case& c : cases) ExpectLogged(c.message, {c.answer}, c.logged);
}

// Every field the applicant types is private; the account type, the
// program's own word, is not; an empty answer is no answer.
TEST(PrivateFieldsTest, EveryTypedFieldIsPrivateButTheAccountType) {
  ApplicantRecord record;
  record.accountType = "REG";
  int count = 0;
  for (const auto field : kPrivateFields) record.*field = "answer " + std::to_string(++count);
  const std::vector<std::string> answers = PrivateAnswers(record);
  EXPECT_EQ(answers.size(), 14u);
  EXPECT_EQ(std::count(answers.begin(), answers.end(), "REG"), 0);
  for (const std::string* typed :
       {&record.applicantName, &record.streetAddress, &record.cityStateZip, &record.homePhone,
        &record.workPhone, &record.occupation, &record.socialSecurityNumber,
        &record.networkPassword, &record.paymentMethod, &record.cardNumber, &record.cardExpiry,
        &record.hoursPlan, &record.modemBaudRate, &record.modemBrand}) {
    EXPECT_EQ(std::count(answers.begin(), answers.end(), *typed), 1) << *typed;
  }
  record.cardNumber.clear();
  EXPECT_EQ(PrivateAnswers(record).size(), 13u);
}

}  // namespace
}  // namespace netmeridian
