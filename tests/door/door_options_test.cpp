/*
 * Checks two door settings as plain string conversions: the idle limit read from its text, and the
 * node number put into the printer destination. Accepted inputs sit in tables of input and
 * expected result, while rejected idle limits must end the program with a usage error.
 */
#include "door/door_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/program_exit.h"
#include "support/program_end.h"

namespace netmeridian {
namespace {

using std::chrono::seconds;

TEST(DoorOptionsTest, IdleLimit) {
  struct Case {
    std::optional<std::string_view> value;
    bool door;
    std::optional<seconds> limit;
  };
  // Unset and empty give the same result, and only there does the door flag matter: 300 seconds
  // for a door, no limit otherwise. "0" lifts the limit even for a door.
  const Case cases[] = {
      {std::nullopt, true, seconds(300)}, {std::nullopt, false, std::nullopt},
      {"", true, seconds(300)},           {"", false, std::nullopt},
      {"3", true, seconds(3)},            {"3", false, seconds(3)},
      {"0", true, std::nullopt},          {"0", false, std::nullopt},
      {"86400", true, seconds(86400)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IdleLimitFrom(c.value, c.door), c.limit)
        << (c.value ? std::string(*c.value) : "(unset)") << " door " << c.door;
  }
  // 86401 is one past the largest accepted value, and the twenty digits overflow a 64-bit integer.
  for (const char* bad : {"-1", "5m", "2.5", " 3", "86401", "99999999999999999999", "\x1b[2J"}) {
    const std::optional<ProgramExit> end = test_support::EndOf([&] { IdleLimitFrom(bad, true); });
    // Stops the test here if the value was accepted, since the lines below dereference `end`.
    ASSERT_TRUE(end.has_value()) << bad;
    EXPECT_EQ(end->status, kExitUsage);
    EXPECT_EQ(end->reason, ExitReason::kBadSetting);
    // The printer timeout's words: one parser, one message.
    EXPECT_TRUE(end->message.starts_with("NETMERIDIAN_IDLE=")) << end->message;
    EXPECT_TRUE(end->message.ends_with(": not a whole number of seconds from 0 (no limit) to 86400"))
        << end->message;
    // A raw ESC from the last value would let the message clear the terminal it is printed on.
    EXPECT_EQ(end->message.find('\x1b'), std::string::npos);
  }
}

TEST(DoorOptionsTest, NodeNumberInThePrinterDestination) {
  struct Case {
    const char* destination;
    const char* expected;
  };
  // "%%" becomes one percent sign, so "100%%-%N" gives "100%-3"; a lowercase "%n" or a trailing
  // "%" stays as written.
  const Case cases[] = {
      {"/var/spool/bbs/node%N.txt", "/var/spool/bbs/node3.txt"},
      {"%N/%N.pdf", "3/3.pdf"},
      {"|lp -d node%N -o raw", "|lp -d node3 -o raw"},
      {"printer.txt", "printer.txt"},
      {"100%%-%N", "100%-3"},
      {"%n stays", "%n stays"},
      {"ends in %", "ends in %"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithNodeNumber(c.destination, 3), c.expected);
  EXPECT_EQ(WithNodeNumber("node%N", 12), "node12");
}

}  // namespace
}  // namespace netmeridian
