/*
 * Checks that the four kinds of drop file a BBS writes are recognized by name and parsed into the
 * same DoorSettings. Builder functions give a well-formed file for each kind as a list of lines;
 * the tests change or cut single lines, join them with a line end and parse the text in memory.
 * Parsed serves the cases that must succeed, while the malformed ones look at the DropFileError
 * and its line number. The last test goes through real files, where an error ends the program
 * instead of being returned.
 */
#include "door/drop_file.h"
#include "door/drop_file_reader.h"

#include <gtest/gtest.h>

#include <utility>
#include <string>
#include <vector>

#include "shell/program_exit.h"
#include "support/program_end.h"
#include "support/temp_folder.h"

namespace netmeridian {
namespace {

using std::chrono::seconds;

// `lines` joined with `end` after every line.
std::string Joined(const std::vector<std::string>& lines, const std::string& end) {
  // An empty list gives empty text, which is how the DOOR32.SYS case without lines becomes an
  // empty file.
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// The drop files a BBS writes for node 3 with 42 minutes left, line by line.
std::vector<std::string> Door32Sys(std::string type = "2", std::string handle = "7",
                                   std::string emulation = "1") {
  return {type, handle, "38400", "Mystic BBS 1.12", "14", "Jane Caller", "jcaller", "20", "42",
          emulation, "3"};
}

std::vector<std::string> DoorSys(std::string graphics = "GR") {
  std::vector<std::string> lines = {"COM1:", "38400", "8", "3", "38400", "Y", "Y", "Y", "Y",
                                    "Jane Caller", "Albuquerque, NM", "505 555-0101",
                                    "505 555-0102", "SECRET", "20", "15", "01/01/91", "2520",
                                    "42", graphics, "23", "Y"};
  // The 22 lines above are filled up with zeros to 52 lines.
  for (int more = 23; more <= 52; ++more) lines.push_back("0");
  return lines;
}

std::vector<std::string> DorinfoDef(std::string graphics = "1") {
  return {"Lighthouse BBS", "SYSOP", "", "COM1", "38400 BAUD,N,8,1", "0", "JANE", "CALLER",
          "Albuquerque, NM", graphics, "20", "42", "-1"};
}

// As WWIV writes it: the seconds padded and with a fraction; line 32 is the
// network's system number, not the node.
std::vector<std::string> ChainTxt(std::string ansi = "1", std::string secondsLeft = "    2520.00") {
  return {"14", "JCALLER", "Jane Caller", "", "33", "F", "      0.00", "01/01/91", "80", "25",
          "20", "0", "0", ansi, "1", secondsLeft, "/bbs/gfiles/", "/bbs/data/", "chain.log",
          "38400", "1", "Lighthouse BBS", "The Sysop", "0", "0", "0", "0", "0", "0", "8N1",
          "38400", "4000", "N", "N", "N", "0", "0"};
}

// `lines` with line `line` (from 1) replaced by `value`.
std::vector<std::string> WithLine(std::vector<std::string> lines, std::size_t line, std::string value) {
  // Line numbers start at 1 and the vector at 0. The line must exist: 1 up to the number of lines.
  lines[line - 1] = std::move(value);
  return lines;
}

// Parses text that is expected to be good. An error is recorded as a test failure with its line
// and reason, and default settings are returned, so a table loop goes on to its next case.
DoorSettings Parsed(const std::string& name, const std::string& content) {
  auto result = ParseDropFile(name, content);
  if (const auto* error = std::get_if<DropFileError>(&result)) {
    ADD_FAILURE() << name << ": line " << error->line << ": " << error->reason;
    return {};
  }
  return std::get<DoorSettings>(result);
}

TEST(DropFileTest, EachKindGivesNodeTimeAnsiAndConnectionWithEitherLineEnd) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    DropFileKind kind;
    DoorConnection connection;
    int socketHandle;
    std::string caller;
  };
  const std::vector<Case> cases = {
      {"DOOR32.SYS", Door32Sys(), DropFileKind::kDoor32Sys, DoorConnection::kTelnet, 7,
       "Jane Caller"},
      {"door32.sys", Door32Sys("0", "0"), DropFileKind::kDoor32Sys, DoorConnection::kLocal, -1,
       "Jane Caller"},
      {"Door32.Sys", Door32Sys("1", "3"), DropFileKind::kDoor32Sys, DoorConnection::kSerial, -1,
       "Jane Caller"},
      {"DOOR.SYS", DoorSys(), DropFileKind::kDoorSys, DoorConnection::kLocal, -1, "Jane Caller"},
      {"door.sys", DoorSys(), DropFileKind::kDoorSys, DoorConnection::kLocal, -1, "Jane Caller"},
      {"DORINFO3.DEF", DorinfoDef(), DropFileKind::kDorinfoDef, DoorConnection::kLocal, -1,
       "JANE CALLER"},
      {"dorinfo3.def", DorinfoDef(), DropFileKind::kDorinfoDef, DoorConnection::kLocal, -1,
       "JANE CALLER"},
      {"CHAIN.TXT", ChainTxt(), DropFileKind::kChainTxt, DoorConnection::kLocal, -1,
       "Jane Caller"},
      {"chain.txt", ChainTxt(), DropFileKind::kChainTxt, DoorConnection::kLocal, -1,
       "Jane Caller"},
  };
  for (const Case& c : cases) {
    for (const std::string end : {"\n", "\r\n"}) {
      SCOPED_TRACE(c.name + (end == "\n" ? " LF" : " CR LF"));
      const DoorSettings door = Parsed(c.name, Joined(c.lines, end));
      EXPECT_EQ(door.kind, c.kind);
      // ChainTxt describes node 1, the other builders node 3.
      EXPECT_EQ(door.node, c.kind == DropFileKind::kChainTxt ? 1 : 3);
      EXPECT_EQ(door.timeLeft, seconds(42 * 60));
      EXPECT_TRUE(door.ansi);
      EXPECT_EQ(door.connection, c.connection);
      EXPECT_EQ(door.socketHandle, c.socketHandle);
      EXPECT_EQ(door.callerName, c.caller);
    }
  }
}

TEST(DropFileTest, CallersWithoutAnsi) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    bool ansi;
  };
  // Emulation 0 in DOOR32.SYS means no ANSI, while 1, 2 and 3 all mean ANSI. In DOOR.SYS only GR,
  // in either case, counts as ANSI; 7E is accepted as a valid value but gives none.
  const std::vector<Case> cases = {
      {"DOOR32.SYS", Door32Sys("2", "7", "0"), false},
      {"DOOR32.SYS", Door32Sys("2", "7", "2"), true},
      {"DOOR32.SYS", Door32Sys("2", "7", "3"), true},
      {"DOOR.SYS", DoorSys("NG"), false},
      {"DOOR.SYS", DoorSys("ng"), false},
      {"DOOR.SYS", DoorSys("7E"), false},
      {"DOOR.SYS", DoorSys("gr"), true},
      {"DORINFO3.DEF", DorinfoDef("0"), false},
      {"DORINFO3.DEF", DorinfoDef("2"), true},
      {"CHAIN.TXT", ChainTxt("0"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Parsed(c.name, Joined(c.lines, "\r\n")).ansi, c.ansi)
        << c.name << " " << Joined(c.lines, "|");
  }
}

TEST(DropFileTest, NodeOfADorinfoFileIsItsNumberAndValuesAsBbsesWriteThem) {
  // One character names the node: 1 to 9, then 0 for node 10 and a letter,
  // in either case, for nodes 11 to 36; a longer number is the node.
  const std::pair<const char*, int> dorinfoNodes[] = {
      {"DORINFO1.DEF", 1},  {"DORINFO9.DEF", 9},  {"DORINFO0.DEF", 10}, {"dorinfo0.def", 10},
      {"DORINFOA.DEF", 11}, {"DORINFOa.DEF", 11}, {"DORINFOb.DEF", 12}, {"DORINFOZ.DEF", 36},
      {"dorinfoz.def", 36}, {"DORINFO12.DEF", 12},
  };
  // The content is the same for each name, so a differing node can come only from the name.
  // Letters count on from 11: B is 12 and Z is 11 + 25 = 36.
  for (const auto& [name, node] : dorinfoNodes) {
    EXPECT_EQ(DropFileKindOf(name), DropFileKind::kDorinfoDef) << name;
    EXPECT_EQ(Parsed(name, Joined(DorinfoDef(), "\n")).node, node) << name;
  }
  // WWIV writes "COM0" without the colon.
  std::vector<std::string> wwivDoorSys = DoorSys();
  wwivDoorSys[0] = "COM0";
  EXPECT_EQ(Parsed("DOOR.SYS", Joined(wwivDoorSys, "\n")).node, 3);
  // Seconds as a whole number, or with a fraction that is dropped.
  EXPECT_EQ(Parsed("CHAIN.TXT", Joined(ChainTxt("1", "60"), "\n")).timeLeft, seconds(60));
  EXPECT_EQ(Parsed("CHAIN.TXT", Joined(ChainTxt("1", "59.9"), "\n")).timeLeft, seconds(59));
  // Blanks around a value, as some BBSes pad them, are not part of it.
  std::vector<std::string> padded = Door32Sys();
  padded[8] = " 42 ";
  padded[10] = "3 ";
  const DoorSettings door = Parsed("DOOR32.SYS", Joined(padded, "\r\n"));
  EXPECT_EQ(door.node, 3);
  EXPECT_EQ(door.timeLeft, seconds(42 * 60));
}

// BBSes write the largest number they have for a caller without a limit;
// a time that long is no limit, not a number that overflows to none left.
TEST(DropFileTest, ATimeLeftTooLargeToCountIsNoLimit) {
  // The longest time still counted: 100 years of 366 days, 3162240000 seconds. That is more than a
  // 32-bit signed number holds, so the product starts with a long.
  constexpr long kHundredYears = 24L * 366 * 100 * 60 * 60;
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    std::optional<seconds> timeLeft;
  };
  // The limit applies after minutes are turned into seconds: 200000000 minutes are 12000000000
  // seconds, above the limit, while 32767 minutes are 1966020 seconds and are kept. Text with more
  // digits than a 64-bit number can hold is also no limit and not an error. Zero is different from
  // no limit: "0" and ".5" give a time of 0 seconds, not an empty value.
  const std::vector<Case> cases = {
      {"DOOR32.SYS", WithLine(Door32Sys(), 9, "200000000"), std::nullopt},
      {"DOOR32.SYS", WithLine(Door32Sys(), 9, "2147483647"), std::nullopt},
      {"DOOR32.SYS", WithLine(Door32Sys(), 9, "99999999999999999999999999"), std::nullopt},
      {"DOOR.SYS", WithLine(DoorSys(), 19, "2147483647"), std::nullopt},
      {"DORINFO3.DEF", WithLine(DorinfoDef(), 12, "32767"), seconds(32767 * 60)},
      {"DORINFO3.DEF", WithLine(DorinfoDef(), 12, "4294967295"), std::nullopt},
      {"CHAIN.TXT", WithLine(ChainTxt(), 16, "9223372036854775807"), std::nullopt},
      {"CHAIN.TXT", WithLine(ChainTxt(), 16, "9223372036854775808.00"), std::nullopt},
      // The longest time counted, and one second more.
      {"CHAIN.TXT", WithLine(ChainTxt(), 16, std::to_string(kHundredYears)), seconds(kHundredYears)},
      {"CHAIN.TXT", WithLine(ChainTxt(), 16, std::to_string(kHundredYears + 1)), std::nullopt},
      {"CHAIN.TXT", WithLine(ChainTxt(), 16, "0"), seconds(0)},
      {"CHAIN.TXT", WithLine(ChainTxt(), 16, ".5"), seconds(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + Joined(c.lines, "|"));
    EXPECT_EQ(Parsed(c.name, Joined(c.lines, "\r\n")).timeLeft, c.timeLeft);
  }
}

TEST(DropFileTest, NamesThatAreNoDropFile) {
  for (const char* name : {"DOOR32.TXT", "DORINFO.DEF", "DORINFO!.DEF", "DORINFO_.DEF", "DORINFO-1.DEF",
                           "DORINFO1.DEFX", "CHAIN", "PCBOARD.SYS", "", "DOOR32.SYS.bak"}) {
    EXPECT_FALSE(DropFileKindOf(name).has_value()) << name;
    const auto result = ParseDropFile(name, Joined(Door32Sys(), "\n"));
    ASSERT_TRUE(std::holds_alternative<DropFileError>(result)) << name;
    EXPECT_EQ(std::get<DropFileError>(result).line, 0) << name;
  }
}

TEST(DropFileTest, MalformedFilesNameTheLine) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    int line;
  };
  // Keeps the first `keep` lines. With a number above the size, resize would add empty lines
  // instead of cutting.
  const auto shortened = [](std::vector<std::string> lines, std::size_t keep) {
    lines.resize(keep);
    return lines;
  };
  const std::vector<Case> cases = {
      {"DOOR32.SYS", WithLine(Door32Sys(), 1, "3"), 1},
      {"DOOR32.SYS", WithLine(Door32Sys(), 1, ""), 1},
      {"DOOR32.SYS", WithLine(Door32Sys(), 2, "socket"), 2},
      {"DOOR32.SYS", WithLine(Door32Sys(), 9, "forty"), 9},
      {"DOOR32.SYS", WithLine(Door32Sys(), 9, "-5"), 9},
      {"DOOR32.SYS", WithLine(Door32Sys(), 10, "5"), 10},
      {"DOOR32.SYS", WithLine(Door32Sys(), 11, "3a"), 11},
      {"DOOR32.SYS", shortened(Door32Sys(), 10), 11},
      {"DOOR32.SYS", {}, 1},
      {"DOOR.SYS", WithLine(DoorSys(), 1, "LPT1:"), 1},
      {"DOOR.SYS", WithLine(DoorSys(), 4, "node"), 4},
      {"DOOR.SYS", WithLine(DoorSys(), 19, ""), 19},
      {"DOOR.SYS", WithLine(DoorSys(), 20, "YES"), 20},
      {"DOOR.SYS", shortened(DoorSys(), 19), 20},
      {"DORINFO3.DEF", WithLine(DorinfoDef(), 10, "3"), 10},
      {"DORINFO3.DEF", WithLine(DorinfoDef(), 12, "1.5"), 12},
      {"DORINFO3.DEF", shortened(DorinfoDef(), 11), 12},
      {"CHAIN.TXT", WithLine(ChainTxt(), 14, "Y"), 14},
      {"CHAIN.TXT", WithLine(ChainTxt(), 16, "a lot"), 16},
      {"CHAIN.TXT", WithLine(ChainTxt(), 16, "-1"), 16},
      {"CHAIN.TXT", WithLine(ChainTxt(), 16, "-9223372036854775808"), 16},
      {"CHAIN.TXT", WithLine(ChainTxt(), 16, "."), 16},
      {"CHAIN.TXT", WithLine(ChainTxt(), 16, "1e9"), 16},
      {"DOOR32.SYS", WithLine(Door32Sys(), 9, "-2147483648"), 9},
      {"DOOR32.SYS", WithLine(Door32Sys(), 9, "+5"), 9},
      {"DORINFO3.DEF", WithLine(DorinfoDef(), 12, "-1"), 12},
      {"DOOR.SYS", WithLine(DoorSys(), 1, "COM:"), 1},
      {"DOOR.SYS", WithLine(DoorSys(), 1, "COM-1:"), 1},
      {"CHAIN.TXT", shortened(ChainTxt(), 15), 16},
  };
  for (const Case& c : cases) {
    const auto result = ParseDropFile(c.name, Joined(c.lines, "\r\n"));
    ASSERT_TRUE(std::holds_alternative<DropFileError>(result))
        << c.name << " " << Joined(c.lines, "|");
    // The reason goes into the failure text, since a wrong line number often means that another
    // check refused the file first.
    const DropFileError& error = std::get<DropFileError>(result);
    EXPECT_EQ(error.line, c.line) << c.name << ": " << error.reason;
    EXPECT_FALSE(error.reason.empty());
  }
}

TEST(DropFileTest, ReadingEndsWithStatusTwoNamingFileAndLine) {
  test_support::TempFolder folder;
  const std::string good = folder.Write("DOOR32.SYS", Joined(Door32Sys("0", "0"), "\r\n"));
  EXPECT_EQ(ReadDropFile(good).node, 3);

  std::vector<std::string> bad = Door32Sys();
  bad[8] = "soon";
  const std::string badPath = folder.Write("door32.sys", Joined(bad, "\n"));
  // This file is never written, so opening it fails.
  const std::string missing = (folder.Path() / "DOOR.SYS").string();
  struct Case {
    std::string path;
    std::vector<std::string> parts;
  };
  const std::vector<Case> cases = {
      {badPath, {badPath, "line 9", "minutes left", "\"soon\""}},
      {missing, {missing, "No such file"}},
      {folder.Path().string(), {folder.Path().string()}},  // a folder is no drop file
  };
  for (const Case& c : cases) {
    // ReadDropFile reports failure by ending the program, not through its result, so each call
    // runs inside EndOf; an empty `end` means that the file was read.
    const std::optional<ProgramExit> end = test_support::EndOf([&] { ReadDropFile(c.path); });
    ASSERT_TRUE(end.has_value()) << c.path << " was read";
    EXPECT_EQ(end->status, kExitUsage);
    for (const std::string& part : c.parts) {
      EXPECT_NE(end->message.find(part), std::string::npos) << end->message;
    }
    // The message has to stay on one line, whichever step failed.
    EXPECT_EQ(end->message.find('\n'), std::string::npos) << end->message;
  }
}

}  // namespace
}  // namespace netmeridian
