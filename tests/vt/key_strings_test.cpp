// The terminal's own key strings beside the built-in sequences.
#include "vt/key_strings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vt/key_decoder.h"

namespace netmeridian {
namespace {

using Keys = std::vector<std::string>;

std::string Ext(unsigned char scanCode) { return keys::Extended(scanCode); }

// Key strings as the pc3 entry names them (which no built-in table knows),
// a Down key that is a line feed, and the keypad in transmit mode.
std::vector<KeyString> EntryKeys() {
  std::vector<KeyString> entry = {
      {"\x1b[G", Ext(keys::kScanPageDown)},
      {"\x1b[I", Ext(keys::kScanPageUp)},
      {"\x1b[L", Ext(keys::kScanInsert)},
      {"\x1b[H", Ext(keys::kScanHome)},
      {"\x08", keys::Ordinary(keys::kBackspace)},
      {"\n", Ext(keys::kScanDown)},
  };
  for (KeyString& key : ApplicationKeypadKeys()) entry.push_back(std::move(key));
  return entry;
}

Keys Decode(std::string_view bytes, bool byteByByte) {
  KeyDecoder decoder;
  decoder.AddKeyStrings(EntryKeys());
  Keys keys;
  const auto drain = [&] {
    while (std::optional<KeyEvent> event = decoder.Next()) {
      keys.push_back(event->kind == KeyEvent::Kind::kBreak ? "<break>" : event->text);
    }
  };
  if (byteByByte) {
    for (const char byte : bytes) {
      decoder.Feed(std::string_view(&byte, 1));
      drain();
    }
  } else {
    decoder.Feed(bytes);
  }
  if (decoder.HasPartialSequence()) decoder.TimeoutExpired();
  drain();
  return keys;
}

TEST(KeyStringsTest, EntryStringsJoinTheBuiltInSequences) {
  struct Case {
    std::string bytes;
    Keys keys;
  };
  const Case cases[] = {
      {"\x1b[G", {Ext(keys::kScanPageDown)}},
      {"\x1b[I\x1b[L", {Ext(keys::kScanPageUp), Ext(keys::kScanInsert)}},
      // The built-in sequences stay for what the entry does not name.
      {"\x1b[A\x1b[G\x1b[3~",
       {Ext(keys::kScanUp), Ext(keys::kScanPageDown), Ext(keys::kScanDelete)}},
      {"a\x1b[Hb", {"a", Ext(keys::kScanHome), "b"}},
      // The keypad's digits, point and Enter in transmit mode.
      {"\x1bOq\x1bOw\x1bOp\x1bOn\x1bOM", {"1", "7", "0", ".", "\r"}},
      // The entry's Backspace; a line feed stays a line feed.
      {"1\x08", {"1", keys::Ordinary(keys::kBackspace)}},
      {"\n", {"\n"}},
      // A lone Escape after the wait, and ESC [ with nothing after it is
      // dropped, as ever.
      {"\x1b", {keys::Ordinary(keys::kEscape)}},
      {"\x1b[", {}},
      {"\x03", {"<break>"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(::testing::PrintToString(test.bytes));
    EXPECT_EQ(Decode(test.bytes, false), test.keys);
    EXPECT_EQ(Decode(test.bytes, true), test.keys);
  }
}

TEST(KeyStringsTest, TheLongestStringWinsAndAPrefixWaits) {
  const KeyStringTable table({{"\x1b[1", "short"}, {"\x1b[1~", "long"}});
  using Status = KeyStringTable::Match::Status;
  EXPECT_EQ(table.Find("\x1b[1~x", false).key, "long");
  EXPECT_EQ(table.Find("\x1b[1", false).status, Status::kIncomplete);
  // Nothing more will come: the shorter one it is.
  EXPECT_EQ(table.Find("\x1b[1", true).key, "short");
  EXPECT_EQ(table.Find("\x1b[2", false).status, Status::kNone);
  EXPECT_EQ(table.Find("x", false).status, Status::kNone);
}

}  // namespace
}  // namespace netmeridian
