/*
 * Checks how argument lists become a request to run, show help or the version, run as a door, or
 * reject. The tests go through Parse and compare the action with the fields or text that belong to
 * it. Refusals are tables of arguments and a piece of text the message must contain, so the
 * wording around that piece is free.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace netmeridian {
namespace {

using Action = CommandLineRequest::Action;

// Puts the program name in front, so the cases list just the real arguments. The vector is a copy,
// which leaves a case's own table unchanged. No null pointer follows the last entry, as one does
// in main's argv, so parsing has to go by the count.
CommandLineRequest Parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "netmeridian");
  return ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

TEST(CommandLineTest, NoArgumentsRuns) { EXPECT_EQ(Parse({}).action, Action::kRun); }

TEST(CommandLineTest, HelpNamesKeysEnvironmentAndExitStatuses) {
  const CommandLineRequest help = Parse({"--help"});
  ASSERT_EQ(help.action, Action::kShowHelp);
  // Presence is what counts here, not order or layout: the help may be rearranged as long as these
  // strings stay in it.
  for (const char* part : {"Usage: netmeridian", "Ctrl+C", "Ctrl+Break", "Backspace", "Insert",
                           "Escape", "NETMERIDIAN_PRINTER", "\"terminal:\"", "\"zmodem:NAME\"",
                           "NETMERIDIAN_PRINTER_TIMEOUT", "Device timeout", "NETMERIDIAN_LOG",
                           "ESCDELAY", "TERM", "NO_COLOR", "NETMERIDIAN_CHARSET", "CP437", "130",
                           "129", "143", "--door", "DOOR32.SYS", "DORINFOn.DEF", "NETMERIDIAN_IDLE",
                           "%N", "--node"}) {
    EXPECT_NE(help.text.find(part), std::string::npos) << part;
  }
  const CommandLineRequest version = Parse({"--version"});
  ASSERT_EQ(version.action, Action::kShowVersion);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(version.text.rfind("netmeridian ", 0), 0u);
}

TEST(CommandLineTest, DoorTakesTheDropFilesPathAndANode) {
  struct Case {
    std::vector<const char*> arguments;
    std::string dropFile;
    std::optional<int> node;
  };
  const std::vector<Case> cases = {
      {{"--door", "/bbs/node3/DOOR32.SYS"}, "/bbs/node3/DOOR32.SYS", std::nullopt},
      {{"--door=/bbs/node3/DOOR32.SYS"}, "/bbs/node3/DOOR32.SYS", std::nullopt},
      {{"--door", "CHAIN.TXT", "--node", "3"}, "CHAIN.TXT", 3},
      {{"--node=12", "--door=CHAIN.TXT"}, "CHAIN.TXT", 12},
      // A path that looks like an option is still the path.
      {{"--door", "--help"}, "--help", std::nullopt},
  };
  for (const Case& c : cases) {
    const CommandLineRequest request = Parse(c.arguments);
    EXPECT_EQ(request.action, Action::kRunDoor) << request.text;
    EXPECT_EQ(request.dropFile, c.dropFile);
    EXPECT_EQ(request.node, c.node);
  }
  struct Refused {
    std::vector<const char*> arguments;
    const char* named;
  };
  // An empty path counts as a missing one, a second --door is refused rather than replacing the
  // first, and --node is refused without --door.
  const std::vector<Refused> refused = {
      {{"--door"}, "drop file"},
      {{"--door="}, "drop file"},
      {{"--door", ""}, "drop file"},
      {{"--door", "DOOR.SYS", "more"}, "'more'"},
      {{"--door", "DOOR.SYS", "--door", "DOOR32.SYS"}, "'--door'"},
      {{"--door", "CHAIN.TXT", "--node"}, "node number"},
      {{"--door", "CHAIN.TXT", "--node", "three"}, "'three'"},
      {{"--door", "CHAIN.TXT", "--node=-1"}, "'-1'"},
      {{"--node", "3"}, "--door"},
  };
  for (const Refused& r : refused) {
    const CommandLineRequest request = Parse(r.arguments);
    EXPECT_EQ(request.action, Action::kReject) << r.named;
    EXPECT_NE(request.text.find(r.named), std::string::npos) << request.text;
    // The first newline must also be the last character. A text without one fails, because npos is
    // not size - 1; an empty text, where the two would be equal, already fails the search above.
    EXPECT_EQ(request.text.find('\n'), request.text.size() - 1) << request.text;
  }
}

TEST(CommandLineTest, AnyOtherArgumentIsRefusedOnOneLine) {
  struct Case {
    std::vector<const char*> arguments;
    const char* named;
  };
  // Help followed by another argument is refused, not shown, and the empty argument is still
  // named, as a pair of quotes.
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
    EXPECT_EQ(request.text.find('\n'), request.text.size() - 1) << request.text;
  }
}

}  // namespace
}  // namespace netmeridian
