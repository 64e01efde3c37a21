// The key decoder with a terminal's own key strings and a character set
// other than UTF-8: any bytes, split anywhere, never crash or hang, decode
// alike whatever the split (but for a CR LF parted by it), and give only
// well-formed key texts (one character of a non-zero code, or code 0 and a
// scan code). The first byte
// chooses the character set: UTF-8, single bytes (code page 437 as it
// is), or a two-byte set in the manner of EUC.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "keys_in_pieces.h"
#include "vt/key_decoder.h"

namespace {

using netmeridian::CharacterSet;
using netmeridian::KeyDecoder;
using netmeridian::KeyString;

using fuzz_support::Check;

CharacterSet Chosen(std::uint8_t choice) {
  CharacterSet set = netmeridian::Utf8CharacterSet();
  switch (choice % 3) {
    case 1:
      set.input = CharacterSet::Input::kSingleByte;
      for (int byte = 128; byte < 256; ++byte) {
        set.highBytes[static_cast<std::size_t>(byte - 128)] = static_cast<std::uint8_t>(byte);
      }
      break;
    case 2:
      set.input = CharacterSet::Input::kSequences;
      for (int byte = 0xa1; byte <= 0xfe; ++byte) set.characterLengths[byte - 128] = 2;
      set.characterLengths[0x8f - 128] = 3;
      set.sequences = {{"\xa1\xeb", 248}, {"\xa6\xc1", 224}, {"\xa6\xc2", 225},
                       {"\xa8\xa1", 196}, {"\x8f\xa2\xb7", 126}};
      break;
    default:
      break;
  }
  return set;
}

std::vector<std::string> Decode(const CharacterSet& set, const std::string& bytes,
                                const std::uint8_t* splits, std::size_t splitCount) {
  KeyDecoder decoder(KeyDecoder::DeleteByte::kBackspace, set.input == CharacterSet::Input::kUtf8);
  decoder.UseCharacterSet(set);
  std::vector<KeyString> keys = netmeridian::ApplicationKeypadKeys();
  keys.push_back({"\x1b[G", netmeridian::keys::Extended(81)});
  keys.push_back({"\x1b[I", netmeridian::keys::Extended(73)});
  keys.push_back({"\x1b[L", netmeridian::keys::Extended(82)});
  keys.push_back({"\x1b[1;2P", netmeridian::keys::Extended(84)});
  keys.push_back({"\x08", netmeridian::keys::Ordinary(8)});
  keys.push_back({"\n", netmeridian::keys::Extended(80)});  // must be ignored
  decoder.AddKeyStrings(keys);
  return fuzz_support::DecodeInPieces(decoder, bytes, splits, splitCount);
}

// Telnet's CR LF is one Enter only when both bytes come in one read: where
// a split falls between them the LF is a key of its own. Dropping an LF key
// that follows an Enter makes the two decodings comparable in all else.
std::vector<std::string> WithoutLineFeedsAfterEnter(const std::vector<std::string>& keys) {
  std::vector<std::string> kept;
  for (const std::string& key : keys) {
    if (key == "\n" && !kept.empty() && kept.back() == "\r") continue;
    kept.push_back(key);
  }
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const CharacterSet set = Chosen(data[0]);
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<std::string> whole = Decode(set, bytes, nullptr, 0);
  const std::vector<std::string> pieces = Decode(set, bytes, data + 1, size - 1);
  // A split can only end a sequence early where a timeout came between
  // its bytes, which Decode never lets happen: the keys are the same, but
  // for the LF of a CR LF that the split parted.
  Check(WithoutLineFeedsAfterEnter(whole) == WithoutLineFeedsAfterEnter(pieces));
  return 0;
}
