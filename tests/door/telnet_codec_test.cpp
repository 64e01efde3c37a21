/*
 * Checks the telnet layer between a door and its caller: the decoder separates keys from commands
 * and picks up the window size, and the encoder doubles byte 255. Each decoding case runs twice,
 * with all bytes in one Feed and with one byte per Feed, and must give the same result. The last
 * test sends every byte value through both directions.
 */
#include "door/telnet_codec.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace netmeridian {
namespace {

using Size = TelnetDecoder::WindowSize;

using namespace std::string_literals;

// Window size 80x25 as a client reports it; the zero bytes are part of it.
const std::string kNaws80x25 = "\xff\xfa\x1f\x00\x50\x00\x19\xff\xf0"s;

// The size stays empty until a usable window size has been decoded.
struct Decoded {
  std::string data;
  std::optional<Size> size;
};

Decoded DecodeInOne(const std::string& bytes) {
  TelnetDecoder decoder;
  Decoded out;
  decoder.Feed(bytes, out.data);
  out.size = decoder.Size();
  return out;
}

// The same bytes one at a time: a command split by the network decodes the
// same.
Decoded DecodeByteByByte(const std::string& bytes) {
  // One decoder serves all the calls, because a command begun in one Feed is finished in a later
  // one.
  TelnetDecoder decoder;
  Decoded out;
  for (char byte : bytes) decoder.Feed(std::string(1, byte), out.data);
  out.size = decoder.Size();
  return out;
}

TEST(TelnetCodecTest, CommandsAndNegotiationAreConsumedNeverKeys) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string data;
    std::optional<Size> size;
  };
  // Sizes are high byte times 256 plus low byte: 0x01 0x2c is 256 + 44 = 300 columns. A doubled
  // 255 inside the report counts once, so 00 ff ff 00 30 is 255 by 48. After CR, a NUL or LF is
  // dropped, but a second CR is a key of its own.
  const std::vector<Case> cases = {
      {"plain keys", "1\r", "1\r", {}},
      {"doubled IAC is the byte 255", "a\xff\xff" "b", "a\xff" "b", {}},
      {"negotiation", "\xff\xfb\x01\xff\xfd\x03\xff\xfc\x22\xff\xfe\x18" "5", "5", {}},
      {"NOP, AYT, IP, GA", "\xff\xf1" "a\xff\xf6" "b\xff\xf4\xff\xf9", "ab", {}},
      {"NAWS", "x" + kNaws80x25 + "y", "xy", Size{80, 25}},
      {"NAWS with 255 doubled inside", "\xff\xfa\x1f\x00\xff\xff\x00\x30\xff\xf0"s, "",
       Size{255, 48}},
      {"NAWS of a wide terminal", "\xff\xfa\x1f\x01\x2c\x00\x32\xff\xf0"s, "", Size{300, 50}},
      {"NAWS with an unknown height is not used", "\xff\xfa\x1f\x00\x50\x00\x00\xff\xf0"s, "", {}},
      {"terminal type subnegotiation", "\xff\xfa\x18\x00" "ANSI\xff\xf0" "k"s, "k", {}},
      {"a long subnegotiation is skipped whole",
       "\xff\xfa\x27\x00" + std::string(200, 'v') + "\xff\xf0" "k", "k", {}},
      {"a subnegotiation broken off by a negotiation",
       "\xff\xfa\x1f\x00\xff\xfb\x01" "a"s, "a", {}},
      {"CR NUL and CR LF are Enter", "a\r\0b\r\nc\r"s, "a\rb\rc\r", {}},
      {"LF alone stays", "\n", "\n", {}},
      {"CR CR", "\r\r\n", "\r\r", {}},
  };
  for (const Case& c : cases) {
    for (const auto decode : {DecodeInOne, DecodeByteByByte}) {
      const Decoded decoded = decode(c.bytes);
      EXPECT_EQ(decoded.data, c.data) << c.what;
      EXPECT_EQ(decoded.size, c.size) << c.what;
    }
  }
}

TEST(TelnetCodecTest, SizeChangesAreReportedOnce) {
  TelnetDecoder decoder;
  std::string data;
  // Asking also clears the flag, so the next call is false until a different size arrives.
  EXPECT_FALSE(decoder.TakeSizeChanged());
  decoder.Feed(kNaws80x25, data);
  EXPECT_TRUE(decoder.TakeSizeChanged());
  EXPECT_FALSE(decoder.TakeSizeChanged());
  decoder.Feed(kNaws80x25, data);  // the same size again: no change
  EXPECT_FALSE(decoder.TakeSizeChanged());
  decoder.Feed("\xff\xfa\x1f\x00\x84\x00\x2b\xff\xf0"s, data);
  EXPECT_TRUE(decoder.TakeSizeChanged());
  EXPECT_EQ(decoder.Size(), (Size{132, 43}));
  EXPECT_EQ(data, "");
}

TEST(TelnetCodecTest, EncodingDoublesEvery255AndNothingElse) {
  EXPECT_EQ(TelnetEncode("\x1b[0m\xc9\xcd\xbb"), "\x1b[0m\xc9\xcd\xbb");
  EXPECT_EQ(TelnetEncode("\xff"), "\xff\xff");
  EXPECT_EQ(TelnetEncode("a\xff\xff" "b"), "a\xff\xff\xff\xff" "b");
  EXPECT_EQ(TelnetEncode(""), "");
  // What the encoder sends, the decoder gives back.
  std::string all;
  // In rising order CR is followed by 14, not by NUL or LF, so the decoder's Enter rule removes
  // nothing and the round trip is exact.
  for (int code = 0; code < 256; ++code) all.push_back(static_cast<char>(code));
  EXPECT_EQ(DecodeInOne(TelnetEncode(all)).data, all);
}

}  // namespace
}  // namespace netmeridian
