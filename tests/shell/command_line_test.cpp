/*
 * Checks how ParseCommandLine turns an argument list into a CommandLineRequest: the action it
 * selects and the text or drop file path that goes with it. The cases go through Parse, which
 * supplies the program name, and then look only at the returned request. Help and refusal texts
 * are checked by the fragments they must hold, so the wording around those may change.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace netmeridian {
namespace {

using Action = CommandLineRequest::Action;

// Takes the list by value because it puts the program name in front, so callers pass only the real
// arguments: Parse({"--help"}) hands over a count of 2. No null pointer follows the last entry, so
// the parser has to go by the count.
CommandLineRequest Parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "netmeridian");
  return ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

TEST(CommandLineTest, NoArgumentsRuns) { EXPECT_EQ(Parse({}).action, Action::kRun); }

TEST(CommandLineTest, HelpNamesKeysEnvironmentAndExitStatuses) {
  const CommandLineRequest help = Parse({"--help"});
  ASSERT_EQ(help.action, Action::kShowHelp);
  for (const char* part : {"Usage: netmeridian", "Ctrl+C", "Ctrl+Break", "Backspace", "Insert",
                           "Escape", "NETMERIDIAN_PRINTER", "130", "129", "143", "--door",
                           "DOOR32.SYS", "DORINFOn.DEF", "NETMERIDIAN_IDLE", "%N"}) {
    EXPECT_NE(help.text.find(part), std::string::npos) << part;
  }
  const CommandLineRequest version = Parse({"--version"});
  ASSERT_EQ(version.action, Action::kShowVersion);
  // With position 0, rfind can match only at the very start, so this is a prefix check that leaves
  // the version itself open.
  EXPECT_EQ(version.text.rfind("netmeridian ", 0), 0u);
}

TEST(CommandLineTest, DoorTakesTheDropFilesPath) {
  for (const std::vector<const char*>& arguments :
       {std::vector<const char*>{"--door", "/bbs/node3/DOOR32.SYS"},
        std::vector<const char*>{"--door=/bbs/node3/DOOR32.SYS"}}) {
    const CommandLineRequest request = Parse(arguments);
    EXPECT_EQ(request.action, Action::kRunDoor);
    EXPECT_EQ(request.dropFile, "/bbs/node3/DOOR32.SYS");
  }
  // A path that looks like an option is still the path.
  EXPECT_EQ(Parse({"--door", "--help"}).dropFile, "--help");
  for (const std::vector<const char*>& arguments :
       {std::vector<const char*>{"--door"}, std::vector<const char*>{"--door="},
        std::vector<const char*>{"--door", ""}}) {
    const CommandLineRequest request = Parse(arguments);
    EXPECT_EQ(request.action, Action::kReject);
    EXPECT_NE(request.text.find("drop file"), std::string::npos) << request.text;
  }
  const CommandLineRequest extra = Parse({"--door", "DOOR.SYS", "more"});
  EXPECT_EQ(extra.action, Action::kReject);
  EXPECT_NE(extra.text.find("'more'"), std::string::npos) << extra.text;
}

TEST(CommandLineTest, AnyOtherArgumentIsRefusedOnOneLine) {
  struct Case {
    std::vector<const char*> arguments;
    const char* named;
  };
  const std::vector<Case> cases = {
      {{"--verbose"}, "'--verbose'"},
      {{"fonelist.txt"}, "'fonelist.txt'"},
      {{""}, "''"},
      {{"--help", "extra"}, "'extra'"},
      {{"bad\x1b[2Jname"}, "'bad?[2Jname'"},  // no control byte reaches the terminal
  };
  for (const Case& c : cases) {
    const CommandLineRequest request = Parse(c.arguments);
    EXPECT_EQ(request.action, Action::kReject) << c.named;
    EXPECT_NE(request.text.find(c.named), std::string::npos) << request.text;
    EXPECT_NE(request.text.find("--help"), std::string::npos) << request.text;
    // The first line end must also be the last character, which means exactly one line. An empty
    // text would pass here, since npos equals 0 - 1, but the searches above fail for it.
    EXPECT_EQ(request.text.find('\n'), request.text.size() - 1) << request.text;
  }
}

}  // namespace
}  // namespace netmeridian
