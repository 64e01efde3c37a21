// Two checks on the key decoder. Raw mode: any bytes, split anywhere, never
// crash or hang, and every event is a well-formed key text (one character
// of a non-zero code, or code 0 and a scan code). Token mode: the input is
// read as a list of tokens, each a printable key or a complete key or
// report sequence from the table below; the decoded keys must be exactly
// the tokens' keys, in order: nothing of a sequence is ever typed, and no
// printable key after a sequence is lost.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "keys_in_pieces.h"
#include "vt/key_decoder.h"

namespace {

using netmeridian::KeyDecoder;

using fuzz_support::Check;

struct Token {
  const char* bytes;
  const char* key;  // the expected key text; empty when swallowed
  std::size_t keyLength;
};

const Token kSequences[] = {
    {"\x1b[A", "\0H", 2},      {"\x1bOB", "\0P", 2},      {"\x1b[1;5C", "\0M", 2},
    {"\x1b[5~", "\0I", 2},     {"\x1b[6;2~", "\0Q", 2},   {"\x1b[1~", "\0G", 2},
    {"\x1b[4~", "\0O", 2},     {"\x1b[7~", "\0G", 2},     {"\x1b[8~", "\0O", 2},
    {"\x1b[H", "\0G", 2},      {"\x1bOF", "\0O", 2},      {"\x1b[2~", "\0R", 2},
    {"\x1b[3~", "\0S", 2},     {"\x1b[11~", "\0;", 2},    {"\x1b[[A", "\0;", 2},
    {"\x1b[[E", "\0?", 2},     {"\x1bOP", "\0;", 2},      {"\x1b[21~", "\0D", 2},
    {"\x1b[2^", "\0R", 2},     {"\x1b[5$", "\0I", 2},     {"\x1bOa", "\0H", 2},
    {"\x1b[200~", "", 0},      {"\x1b[201~", "", 0},      {"\x1b[12;40R", "", 0},
    {"\x1b[I", "", 0},         {"\x1b[O", "", 0},         {"\x1b[<0;10;5M", "", 0},
    {"\x1b[M !!", "", 0},      {"\x1bOM", "", 0},         {"\x7f", "\x08", 1},
    {"\r", "\r", 1},           {"\t", "\t", 1},           {"\x05", "\x05", 1},
    // The BBS clients' keys and st's without keypad mode; ^H is Backspace.
    {"\x1b[K", "\0O", 2},      {"\x1b[V", "\0I", 2},      {"\x1b[U", "\0Q", 2},
    {"\x1b[@", "\0R", 2},      {"\x1b[P", "\0S", 2},      {"\x1b[4h", "\0R", 2},
    {"\x08", "\x08", 1},
};

std::vector<std::string> Decode(const std::string& bytes, const std::uint8_t* splits,
                                std::size_t splitCount) {
  KeyDecoder decoder(KeyDecoder::DeleteByte::kBackspace, true);
  return fuzz_support::DecodeInPieces(decoder, bytes, splits, splitCount);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t mode = data[0];
  const std::uint8_t* rest = data + 1;
  const std::size_t restSize = size - 1;

  if (mode & 1) {
    // Raw bytes; the same bytes also drive the split lengths.
    Decode(std::string(reinterpret_cast<const char*>(rest), restSize), rest, restSize);
    return 0;
  }

  std::string bytes;
  std::vector<std::string> expected;
  for (std::size_t index = 0; index < restSize; ++index) {
    const std::uint8_t byte = rest[index];
    if (byte >= 0x20 && byte < 0x7f) {
      // A printable key right after an Escape would read as Alt+key; the
      // table's tokens all end their sequences, so any printable is safe.
      bytes.push_back(static_cast<char>(byte));
      expected.emplace_back(1, static_cast<char>(byte));
    } else {
      const Token& token = kSequences[byte % (sizeof(kSequences) / sizeof(kSequences[0]))];
      bytes += token.bytes;
      if (token.keyLength > 0) expected.emplace_back(token.key, token.keyLength);
    }
  }
  const std::vector<std::string> whole = Decode(bytes, nullptr, 0);
  Check(whole == expected);
  const std::vector<std::string> pieces = Decode(bytes, rest, restSize);
  Check(pieces == expected);
  return 0;
}
