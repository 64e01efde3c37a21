// The caller's character set: the start screen's bytes in UTF-8, plain
// ASCII, ISO-8859-1 (a locale made for the test) and code page 437 asked
// for by NETMERIDIAN_CHARSET, and "Straße 5" typed in each; the sets that
// change ASCII refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "e2e/harness/dialogues.h"
#include "e2e/harness/program_session.h"
#include "e2e/harness/signup_dialogue.h"
#include "support/temp_folder.h"

namespace netmeridian::e2e {
namespace {

// An ISO-8859-1 locale compiled into a folder of the test's own; the
// program finds it through LOCPATH.
class Latin1Locale : public test_support::TempFolder {
 public:
  Latin1Locale() {
    const std::string command = "localedef -i en_US -f ISO-8859-1 '" +
                                (Path() / "en_US.ISO-8859-1").string() + "' >/dev/null 2>&1";
    made_ = std::system(command.c_str()) == 0;
  }
  bool Made() const { return made_; }

 private:
  bool made_ = false;
};

struct CharsetCase {
  const char* name;
  std::map<std::string, std::optional<std::string>> environment;
  std::string screenCharset;  // how the terminal reads the bytes
  std::string street;         // "Straße 5" as the terminal sends it
};

// Bytes below 0x20 that the screen's content may hold: ESC, CR, LF, BS, BEL.
std::string StrayControls(const std::string& output) {
  std::string stray;
  for (const char byte : output) {
    const auto value = static_cast<unsigned char>(byte);
    if (value < 0x20 && value != 0x1b && value != '\r' && value != '\n' && value != '\b' &&
        value != 0x07) {
      stray += std::to_string(value) + " ";
    }
  }
  return stray;
}

bool Has(const std::string& bytes, unsigned char byte) {
  return bytes.find(static_cast<char>(byte)) != std::string::npos;
}

struct StartScreen {
  std::string bytes;
  std::vector<std::string> rows;
};

::testing::AssertionResult ReadStartScreen(ProgramSession& session, StartScreen& start) {
  if (auto shown = session.WaitUntil("the whole start screen", [](const VtermScreen& screen) {
        return ShowsBanner(screen) && AnyRowContains(screen, kPressAKey);
      });
      !shown) {
    return shown;
  }
  (void)session.HoldsFor("the screen as drawn", [](const VtermScreen&) { return true; },
                         milliseconds(60));
  start.bytes = session.Output();
  for (int row = 1; row <= 25; ++row) start.rows.push_back(session.Screen().RowText(row));
  return ::testing::AssertionSuccess();
}

TEST(CallersCharacterSetTest, StartScreenBytesAndTypedCharactersInEachSet) {
  Latin1Locale latin1;
  ASSERT_TRUE(latin1.Made()) << "localedef could not make en_US.ISO-8859-1 (package locales)";
  const CharsetCase cases[] = {
      {"UTF-8", {{"LC_ALL", "C.UTF-8"}}, "", "Stra\xc3\x9f" "e 5"},
      // ASCII has no ß: what a UTF-8 keyboard sends is no key there.
      {"C", {{"LC_ALL", "C"}}, "", "Stra\xc3\x9f" "e 5"},
      {"ISO-8859-1",
       {{"LC_ALL", "en_US.ISO-8859-1"}, {"LOCPATH", latin1.Path().string()}},
       "ISO-8859-1",
       "Stra\xdf" "e 5"},
      {"NETMERIDIAN_CHARSET=CP437",
       {{"LC_ALL", "C.UTF-8"}, {"NETMERIDIAN_CHARSET", "CP437"}},
       "CP437",
       "Stra\xe1" "e 5"},
  };
  std::optional<StartScreen> utf8Start;
  for (const CharsetCase& charset : cases) {
    SCOPED_TRACE(charset.name);
    ProgramOptions options;
    options.environment = charset.environment;
    options.screenCharset = charset.screenCharset;
    ProgramSession session(options);
    StartScreen start;
    ASSERT_TRUE(ReadStartScreen(session, start));
    EXPECT_EQ(start.rows[13].substr(14, kCompanyName.size()), kCompanyName);
    EXPECT_EQ(StrayControls(start.bytes), "");

    const std::string name = charset.name;
    if (name == "UTF-8") {
      EXPECT_NE(start.bytes.find("\u2588"), std::string::npos);
      utf8Start = start;
    } else if (name == "C") {
      for (int byte = 0x80; byte <= 0xff; ++byte) EXPECT_FALSE(Has(start.bytes, byte)) << byte;
    } else if (name == "ISO-8859-1") {
      // Not UTF-8, no C1 control; the blocks, which Latin-1 lacks, as
      // their stand-in.
      EXPECT_FALSE(Has(start.bytes, 0xe2));
      for (int byte = 0x80; byte <= 0x9f; ++byte) EXPECT_FALSE(Has(start.bytes, byte)) << byte;
      EXPECT_EQ(start.rows[1].substr(3, 2), "##");
    } else {
      // Code page 437 on the wire: the full block as 0xDB, no UTF-8, and
      // read in code page 437 the very screen of the UTF-8 run.
      EXPECT_TRUE(Has(start.bytes, 0xdb));
      EXPECT_FALSE(Has(start.bytes, 0xe2));
      ASSERT_TRUE(utf8Start);
      EXPECT_EQ(start.rows, utf8Start->rows);
    }

    // Through the signup with the street typed in the set: the record
    // holds "STRAE 5", the ß having typed nothing, as any code above 126.
    signup::Applicant applicant = CardApplicant();
    applicant.streetAddress = charset.street;
    ASSERT_TRUE(signup::SignUp(session, applicant, signup::Account::kLeisureTime));
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(0)));
    EXPECT_NE(session.PrinterOutput().find("STRAE 5\r\n"), std::string::npos)
        << session.PrinterOutput().substr(0, 400);
    EXPECT_EQ(StrayControls(session.Output()), "");
  }
}

// A locale that the host has not installed, whose name says UTF-8 however
// it is spelt, gives the UTF-8 screen: macOS sends LC_CTYPE=UTF-8 over SSH,
// others a bare or oddly cased code set. The first of LC_ALL, LC_CTYPE and
// LANG that is set decides.
TEST(CallersCharacterSetTest, UninstalledLocalesNamingUtf8GiveTheUtf8Screen) {
  const std::map<std::string, std::optional<std::string>> cases[] = {
      {{"LC_ALL", std::nullopt}, {"LC_CTYPE", "UTF-8"}, {"LANG", std::nullopt}},
      {{"LC_ALL", std::nullopt}, {"LC_CTYPE", "utf8"}, {"LANG", "C"}},
      {{"LC_ALL", std::nullopt}, {"LC_CTYPE", std::nullopt}, {"LANG", "en_US.Utf-8"}},
  };
  for (const auto& environment : cases) {
    SCOPED_TRACE(environment.count("LC_CTYPE") && environment.at("LC_CTYPE")
                     ? "LC_CTYPE=" + *environment.at("LC_CTYPE")
                     : "LANG=" + environment.at("LANG").value_or(""));
    ProgramOptions options;
    options.environment = environment;
    ProgramSession session(options);
    StartScreen start;
    ASSERT_TRUE(ReadStartScreen(session, start));
    EXPECT_NE(start.bytes.find("\u2588"), std::string::npos);
    EXPECT_NE(start.bytes.find("\u2554"), std::string::npos);
    EXPECT_TRUE(session.Screen().HasTextAt(2, 4, "\u2588\u2588  \u2588\u2588")) << session.Screen().Dump();
  }
}

// A set that turns the screen's ASCII into other bytes, or into two or four
// bytes each, would fill the screen with garbage or NULs: the program does
// not start, and says which setting is at fault.
TEST(CallersCharacterSetTest, SetsThatChangeAsciiAreRefused) {
  for (const char* name : {"IBM037", "UTF-16", "UTF-32", "UCS-2"}) {
    SCOPED_TRACE(name);
    ProgramOptions options;
    options.environment = {{"LC_ALL", "C.UTF-8"}, {"NETMERIDIAN_CHARSET", name}};
    ProgramSession session(options);
    ASSERT_TRUE(session.ExitsWith(ExitStatus::Exited(2)));
    EXPECT_NE(session.Output().find("NETMERIDIAN_CHARSET=" + std::string(name) + " does not send"),
              std::string::npos)
        << session.Output();
    EXPECT_TRUE(HasNoEscapeSequence(session.Output()));
    EXPECT_EQ(session.Output().find('\0'), std::string::npos);
  }
}

}  // namespace
}  // namespace netmeridian::e2e
