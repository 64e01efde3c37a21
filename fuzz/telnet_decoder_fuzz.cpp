// The telnet decoder reads what arrives from the network. Any bytes, split
// anywhere, decode the same as in one piece, and never crash; a window size
// it reports has both values above 0. What the encoder makes of any data,
// the decoder gives back, but for the NUL or LF after a carriage return
// that stands for Enter.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "door/telnet_codec.h"

namespace {

using netmeridian::TelnetDecoder;

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string Decode(const std::string& bytes, const std::uint8_t* splits, std::size_t splitCount,
                   TelnetDecoder& decoder) {
  std::string data;
  std::size_t position = 0;
  std::size_t split = 0;
  while (position < bytes.size()) {
    const std::size_t length = splitCount ? 1 + splits[split++ % splitCount] % 9 : bytes.size();
    decoder.Feed(std::string_view(bytes).substr(position, length), data);
    position += length;
  }
  if (const auto size = decoder.Size()) Check(size->columns > 0 && size->rows > 0);
  return data;
}

// `data` as a client in NVT mode would mean it: a NUL or LF right after a
// carriage return is part of the Enter.
std::string AsEnter(const std::string& data) {
  std::string out;
  bool afterCarriageReturn = false;
  for (const char byte : data) {
    if (afterCarriageReturn && (byte == '\0' || byte == '\n')) {
      afterCarriageReturn = false;
      continue;
    }
    afterCarriageReturn = byte == '\r';
    out.push_back(byte);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  TelnetDecoder whole;
  TelnetDecoder pieces;
  const std::string inOne = Decode(bytes, nullptr, 0, whole);
  const std::string split = Decode(bytes, data, size, pieces);
  Check(inOne == split);
  Check(whole.Size() == pieces.Size());

  TelnetDecoder roundTrip;
  const std::string encoded = netmeridian::TelnetEncode(bytes);
  Check(Decode(encoded, data, size, roundTrip) == AsEnter(bytes));
  Check(!roundTrip.Size().has_value());
  return 0;
}
