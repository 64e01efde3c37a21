/*
 * Checks the escape timeout and the meaning of the DEL byte that KeyboardSettingsFor derives from
 * environment variables, the terminal type and the door flag. Both tests go through SettingsFor,
 * which answers lookups from a map, so the process's real environment plays no part. Each
 * expectation builds its settings afresh and looks at one field.
 */
#include "vt/keyboard_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace netmeridian {
namespace {

using Environment = std::map<std::string, std::string>;
using DeleteByte = KeyDecoder::DeleteByte;

// The terminal type is TERM's value here.
KeyboardSettings SettingsFor(const Environment& environment, bool door = false) {
  // A missing name gives nullopt but an empty value gives an empty string, so the cases can tell
  // unset from empty.
  const auto variable = [&](std::string_view name) -> std::optional<std::string> {
    const auto found = environment.find(std::string(name));
    if (found == environment.end()) return std::nullopt;
    return found->second;
  };
  return KeyboardSettingsFor(variable, variable("TERM"), door);
}

TEST(KeyboardSettingsTest, EscapeTimeoutForTheSession) {
  struct Case {
    const char* name;
    Environment environment;
    int milliseconds;
  };
  // A rejected ESCDELAY falls back to the session's own default: "-5" with REMOTEHOST gives 150,
  // while "40ms" with no remote variable gives 25.
  const Case cases[] = {
      {"local", {{"TERM", "xterm-256color"}}, 25},
      {"ssh", {{"SSH_CONNECTION", "10.0.0.2 50022 10.0.0.1 22"}}, 150},
      {"telnet login", {{"REMOTEHOST", "caller.example"}}, 150},
      {"empty values count as unset", {{"SSH_CONNECTION", ""}, {"REMOTEHOST", ""}}, 25},
      // ESCDELAY as ncurses reads it: whole milliseconds in C notation, the
      // whole text, not negative; anything else leaves the default.
      {"ESCDELAY", {{"ESCDELAY", "60"}}, 60},
      {"ESCDELAY over ssh", {{"ESCDELAY", "10"}, {"SSH_CONNECTION", "a b c d"}}, 10},
      {"ESCDELAY zero", {{"ESCDELAY", "0"}}, 0},
      {"ESCDELAY hexadecimal", {{"ESCDELAY", "0x20"}}, 32},
      {"ESCDELAY octal", {{"ESCDELAY", "010"}}, 8},
      {"ESCDELAY leading blank", {{"ESCDELAY", " 40"}}, 40},
      {"ESCDELAY with a unit", {{"ESCDELAY", "40ms"}}, 25},
      {"ESCDELAY negative", {{"ESCDELAY", "-5"}, {"REMOTEHOST", "h"}}, 150},
      {"ESCDELAY empty", {{"ESCDELAY", ""}}, 25},
      {"ESCDELAY too large", {{"ESCDELAY", "99999999999"}}, 25},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SettingsFor(c.environment).escapeTimeoutMilliseconds, c.milliseconds) << c.name;
  }
  // The door flag alone selects the remote timeout, with no variable set; ESCDELAY still overrides
  // it.
  EXPECT_EQ(SettingsFor({}, true).escapeTimeoutMilliseconds, kRemoteEscapeTimeoutMilliseconds);
  EXPECT_EQ(SettingsFor({{"ESCDELAY", "70"}}, true).escapeTimeoutMilliseconds, 70);
}

TEST(KeyboardSettingsTest, DelIsDeleteOnlyForAnsiBbsClientsAndDoors) {
  for (const char* term : {"ansi", "pc3", "ansi-bbs", "syncterm"}) {
    EXPECT_EQ(SettingsFor({{"TERM", term}}).deleteByte, DeleteByte::kDelete) << term;
  }
  // Names must match whole: "ansi.sys" and "pc3-bold" begin with accepted names yet keep DEL as
  // Backspace.
  for (const char* term : {"xterm-256color", "linux", "vt100", "st-256color", "ansi.sys",
                           "pc3-bold", "putty", ""}) {
    EXPECT_EQ(SettingsFor({{"TERM", term}}).deleteByte, DeleteByte::kBackspace) << term;
  }
  EXPECT_EQ(SettingsFor({}).deleteByte, DeleteByte::kBackspace);
  // The door flag outweighs the terminal type, as xterm without it gets Backspace.
  EXPECT_EQ(SettingsFor({{"TERM", "xterm"}}, true).deleteByte, DeleteByte::kDelete);
}

}  // namespace
}  // namespace netmeridian
