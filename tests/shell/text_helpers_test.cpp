#include "shell/text_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace netmeridian {
namespace {

TEST(TextHelpersTest, ControlCharactersOfEveryKindAreReplaced) {
  struct Case {
    std::string text;
    std::string clean;
  };
  const Case cases[] = {
      {"plain /srv/bbs door32.sys", "plain /srv/bbs door32.sys"},
      {"a\x1b[2Jb\r\n\x7f", "a?[2Jb???"},
      {std::string("nul\0x", 5), "nul?x"},
      // The 8-bit controls as raw bytes: CSI, the first and the last.
      {"a\x9b" "2Jb", "a?2Jb"},
      {"\x80\x9f", "??"},
      // And in UTF-8: one mark for the pair.
      {"a\xc2\x9b" "2Jb", "a?2Jb"},
      {"\xc2\x80\xc2\x9f", "??"},
      // Characters whose bytes hold 0x80 to 0x9F but are none: no-break
      // space, é, €, ş, an emoji.
      {"\xc2\xa0\xc3\xa9\xe2\x82\xac\xc5\x9f\xf0\x9f\x98\x80", "\xc2\xa0\xc3\xa9\xe2\x82\xac\xc5\x9f\xf0\x9f\x98\x80"},
      // A Latin-1 letter is kept; a cut or overlong UTF-8 form is no
      // character, so its 8-bit controls go.
      {"caf\xe9", "caf\xe9"},
      {"\xe2\x82", "\xe2?"},
      {"\xe0\x80\x9b", "\xe0??"},
      {"\xc2", "\xc2"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithoutControlCharacters(c.text, '?'), c.clean) << c.text;
}

}  // namespace
}  // namespace netmeridian
