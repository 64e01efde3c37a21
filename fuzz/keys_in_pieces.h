#pragma once

// What the key decoder fuzzers share: feeding bytes whole or in pieces and
// checking every event as it comes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "vt/key_decoder.h"

namespace fuzz_support {

inline void Check(bool condition) {
  if (!condition) std::abort();
}

// Feeds `bytes` to `decoder` whole (no `splits`) or in pieces of 1 to 7
// bytes as `splits` says, then lets the escape timeout pass once. Returns
// the keys in order ("<break>" for a Break), each checked to be a
// well-formed key text: one character of a non-zero code, or code 0 and a
// scan code. Nothing may be left waiting at the end.
inline std::vector<std::string> DecodeInPieces(netmeridian::KeyDecoder& decoder,
                                               const std::string& bytes,
                                               const std::uint8_t* splits,
                                               std::size_t splitCount) {
  std::vector<std::string> keys;
  auto drain = [&] {
    while (auto event = decoder.Next()) {
      if (event->kind == netmeridian::KeyEvent::Kind::kBreak) {
        keys.push_back("<break>");
        continue;
      }
      const std::string& text = event->text;
      Check(text.size() == 1 || text.size() == 2);
      if (text.size() == 2) Check(text[0] == '\0' && text[1] != '\0');
      if (text.size() == 1) Check(text[0] != '\0');
      keys.push_back(text);
    }
  };
  std::size_t position = 0;
  std::size_t split = 0;
  while (position < bytes.size()) {
    const std::size_t length = splitCount ? 1 + splits[split++ % splitCount] % 7 : bytes.size();
    decoder.Feed(std::string_view(bytes).substr(position, length));
    position += length;
    drain();
  }
  if (decoder.HasPartialSequence()) decoder.TimeoutExpired();
  drain();
  Check(!decoder.HasPartialSequence());
  return keys;
}

}  // namespace fuzz_support
